/*
 * Reads the departments of BUMON into Department values, one query per call and nothing kept
 * between calls. Every read selects all columns and maps them by name in departmentFrom, so a
 * column a folder lacks reads as 0 (or an empty name). department() is the base that
 * departmentName and isInput build on, all() lists the rows in code order, and highestCode asks
 * the table directly.
 */
#include "core/deptsel/DepartmentReader.h"

#include "platform/db/Database.h"

namespace pel::core {

namespace {

// Every column, read by name: a folder of an older layout may lack some flags (they read 0).
const QString kColumns = QStringLiteral("SELECT * FROM BUMON");

// Each field is looked up by column name rather than position, because SELECT * gives columns in
// the folder's own layout.
Department departmentFrom(const db::Query& q) {
    auto number = [&q](const char* name) {
        const int i = q.columnIndex(QLatin1String(name));
        // A missing column gives -1 from columnIndex, so the flag reads 0 instead of failing.
        return i < 0 ? 0 : int(q.toInt(i));
    };
    Department d;
    d.code = number("code");
    const int name = q.columnIndex(QLatin1String("Bumonmei"));
    if (name >= 0) d.name = q.toString(name);
    d.F1 = number("F1");
    d.F4 = number("F4");
    d.F15 = number("F15");
    return d;
}

}  // namespace

std::optional<Department> DepartmentReader::department(int code) const {
    // The code is bound as a parameter; no row gives an empty result, which the callers below turn
    // into "" or false.
    db::Query q = db_->query(kColumns + QStringLiteral(" WHERE code = ?"), {code});
    if (!q.next()) return std::nullopt;
    return departmentFrom(q);
}

QString DepartmentReader::departmentName(int code) const {
    const std::optional<Department> d = department(code);
    return d ? d->name : QString();
}

bool DepartmentReader::isInput(int code) const {
    const std::optional<Department> d = department(code);
    return d && d->isInput();
}

QList<Department> DepartmentReader::all() const {
    QList<Department> out;
    db::Query q = db_->query(kColumns + QStringLiteral(" ORDER BY code"));
    while (q.next()) out.append(departmentFrom(q));
    return out;
}

int DepartmentReader::highestCode() const {
    // COALESCE turns the NULL that MAX gives on an empty table into 0.
    return db_->scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) FROM BUMON")).toInt();
}

}  // namespace pel::core

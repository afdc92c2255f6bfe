/*
 * Builds a temporary data folder and work folder as two databases with the program's tables, and
 * gives tests helpers to insert departments into BUMON and read values back. The constructor
 * creates the tables, so a Folders must exist before addBumon, bumonDump, bumon or workHead run
 * against them. sampleTree supplies the department list the tests insert.
 */
#include "DeptselFixture.h"

#include "core/schema/MakeTable.h"

namespace depttest {

Folders::Folders() {
    aaa.open(tmp.sub(QStringLiteral("data"), true));
    www.open(tmp.sub(QStringLiteral("WKData"), true));
    // The tables must exist before addBumon inserts into BUMON or workHead reads head.
    pel::schema::TMakeTable::MakeTableA(aaa);
    pel::schema::TMakeTable::MakeTableW(www);
}

void Folders::addBumon(const QList<Dept>& depts) {
    // An F1 or F12 without a value is bound as an empty QVariant, so the column stays NULL instead
    // of 0.
    for (const Dept& d : depts)
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES (?, ?, ?, ?, ?)"),
                 {d.code, d.name, d.F1 ? QVariant(*d.F1) : QVariant(), d.F4,
                  d.F12 ? QVariant(*d.F12) : QVariant()});
}

QStringList Folders::bumonDump() {
    QStringList out;
    auto q = aaa.query(QStringLiteral("SELECT * FROM BUMON ORDER BY code"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QVariant Folders::bumon(int code, const QString& field) {
    // Only the code is bound; the field name is spliced into the SQL text, so it goes through
    // quoteIdent.
    return aaa.scalar(QStringLiteral("SELECT %1 FROM BUMON WHERE code = ?").arg(pel::db::Database::quoteIdent(field)),
                      {code});
}

QVariant Folders::workHead(const QString& field) {
    return www.scalar(QStringLiteral("SELECT %1 FROM head LIMIT 1").arg(pel::db::Database::quoteIdent(field)));
}

QList<Dept> sampleTree() {
    // Each entry is {code, name, F1, F4 level, F12}; 23, for example, is an input department (F1 =
    // 1) that is not included in totals (F12 NULL).
    return {
        {0, QStringLiteral("法人全体"), std::nullopt, 0, std::nullopt},
        {10, QStringLiteral("学校法人本部計"), std::nullopt, 1, 1},
        {20, QStringLiteral("高等学校計"), std::nullopt, 2, 1},
        {21, QStringLiteral("高校　普通科"), 1, 3, 1},
        {22, QStringLiteral("高校商業科"), 1, 3, 1},
        {23, QStringLiteral("高校寮"), 1, 3, std::nullopt},
        {30, QStringLiteral("中学校計"), std::nullopt, 2, std::nullopt},
        {31, QStringLiteral("中学校"), 1, 3, 1},
        {40, QStringLiteral("幼稚園"), 1, 1, 1},
        {50, QStringLiteral("別科計"), std::nullopt, 1, std::nullopt},
        {51, QStringLiteral("別科"), 1, 2, std::nullopt},
    };
}

}  // namespace depttest

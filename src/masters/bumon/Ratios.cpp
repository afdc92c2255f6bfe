/*
 * Keeps the per-account apportionment table in step with the chart and the departments, and
 * carries the chart's selection marks to and from CSV. ratioColumns reads the table's own "bumon"k
 * fields and pairs them with the department list. The total, copy and rebuild steps build their
 * SQL from that list, so they follow whatever ratio columns the table holds. syncRatioRows inserts
 * or updates rows from kamoku, and rebuildRatioTable drops and recreates the table before
 * refilling it through syncRatioRows. readMarksCsv stages the file in a scratch table, refuses it
 * on an unknown code, and only then writes the marks onto kamoku.
 */
#include "masters/bumon/Ratios.h"

#include "core/deptsel/DepartmentReader.h"
#include "masters/bumon/Departments.h"
#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

#include <QHash>

#include <algorithm>

namespace pel::masters {

namespace {

using db::Database;
using db::Params;

const QString kRatios = QStringLiteral("anbunwari");

// The decimal form of an account code's number, as the ratio table keeps it.
QString ratioCode(const QString& code) {
    // A code that parses as an integer becomes its plain decimal text, so " 00123 " gives "123";
    // anything else is kept as its trimmed text.
    bool ok = false;
    const qlonglong n = code.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : code.trimmed();
}

}  // namespace

QList<RatioColumn> ratioColumns(Database& aaa) {
    QHash<int, std::pair<QString, bool>> departments;
    // Only departments with a positive code are mapped; the flag stored with each name is true for
    // a department that takes no input, which makes its column read-only.
    for (const core::Department& d : core::DepartmentReader(aaa).all())
        if (d.code > 0) departments.insert(d.code, {d.name, !d.isInput()});
    QList<RatioColumn> out;
    for (const db::FieldDef& f : aaa.fields(kRatios)) {
        // Only fields named "bumon" (any case) followed by an integer become columns: "BUMON12"
        // gives department 12, while "bumonX" is skipped because mid(5) does not parse.
        if (!f.name.startsWith(QStringLiteral("bumon"), Qt::CaseInsensitive)) continue;
        bool ok = false;
        const int k = f.name.mid(5).toInt(&ok);
        if (!ok) continue;
        RatioColumn c;
        c.department = k;
        c.field = f.name;
        // A column whose number matches no department gets an empty caption and is read-only.
        const auto d = departments.value(k, {QString(), true});
        c.caption = text::TrimSpaces(d.first);
        c.readOnly = d.second;
        out.append(c);
    }
    // Sorting by number puts bumon2 before bumon10, whatever order the table lists its fields in.
    std::sort(out.begin(), out.end(), [](const RatioColumn& a, const RatioColumn& b) {
        return a.department < b.department;
    });
    return out;
}

int syncRatioRows(Database& aaa) {
    db::Transaction tx(aaa);
    const QList<QVariantList> accounts = aaa.rows(QStringLiteral(
        "SELECT code, 科目名, FlgA FROM kamoku WHERE FlgB = 2 OR FlgB = 3 OR FlgB = 4 ORDER BY code"));
    int written = 0;
    for (const QVariantList& a : accounts) {
        const QString code = ratioCode(a[0].toString());
        // The parameters follow the order 科目名, FlgA, code, and the SELECT, INSERT and UPDATE below
        // are all written to take them in that order.
        const Params p{a[1], a[2], code};
        // IS treats NULLs as equal and yields 1 or 0. A NULL result therefore means no row has
        // this code, 0 means the row differs, and 1 means it is already in step and is not
        // written.
        const QVariant stored = aaa.scalar(QStringLiteral("SELECT 科目名 IS ? AND FlgA IS ? FROM anbunwari WHERE code = ?"), p);
        if (stored.isNull()) {
            aaa.exec(QStringLiteral("INSERT INTO anbunwari (科目名, FlgA, code) VALUES (?, ?, ?)"), p);
            ++written;
        } else if (stored.toInt() == 0) {
            aaa.exec(QStringLiteral("UPDATE anbunwari SET 科目名 = ?, FlgA = ? WHERE code = ?"), p);
            ++written;
        }
    }
    tx.commit();
    return written;
}

void rebuildRatioTable(Database& aaa) {
    db::Transaction tx(aaa);
    // Dropping removes every ratio; the rows come back from syncRatioRows, which opens its own
    // transaction inside this one.
    aaa.dropTable(kRatios);
    CreateAnbunwariTable(aaa);
    syncRatioRows(aaa);
    tx.commit();
}

void recalcRatioTotals(Database& aaa, EmptyTotal empty) {
    QStringList terms;
    // With columns bumon1 and bumon2, each quoted by quoteIdent, the sum reads COALESCE(bumon1, 0)
    // + COALESCE(bumon2, 0); with no columns it is the literal 0.
    for (const RatioColumn& c : ratioColumns(aaa))
        terms.append(QStringLiteral("COALESCE(%1, 0)").arg(Database::quoteIdent(c.field)));
    const QString sum = terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
    // With MadeZero, an empty 合計 whose ratios sum to 0 differs (NULL IS NOT 0 is true) and is set
    // to 0. With LeftEmpty, the COALESCE makes the two equal and the row is not written.
    const QString stored = empty == EmptyTotal::MadeZero ? QStringLiteral("合計") : QStringLiteral("COALESCE(合計, 0)");
    // Only rows with FlgA 0 or NULL are compared and written.
    const QString differs = QStringLiteral("COALESCE(FlgA, 0) = 0 AND %2 IS NOT (%1)").arg(sum, stored);
    // A statement that writes renews the year's change mark even when it changes no row: asked first.
    if (!aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM anbunwari WHERE %1)").arg(differs)).toBool()) return;
    aaa.exec(QStringLiteral("UPDATE anbunwari SET 合計 = %1 WHERE %2").arg(sum, differs));
}

void copyRatiosDown(Database& aaa, const QString& code) {
    QStringList sets;
    for (const RatioColumn& c : ratioColumns(aaa)) {
        // Read-only columns are left out, so a total department's figures stay as they are in
        // every target row.
        if (c.readOnly) continue;
        const QString f = Database::quoteIdent(c.field);
        sets.append(QStringLiteral("%1 = (SELECT %1 FROM anbunwari WHERE code = :code)").arg(f));
    }
    db::Transaction tx(aaa);
    // Each target row takes the source row's value through its own subquery. The filter compares
    // code as text, so the source row itself is never written. When no column is writable nothing
    // is copied, but the totals are still recalculated.
    if (!sets.isEmpty())
        aaa.exec(QStringLiteral("UPDATE anbunwari SET %1 WHERE COALESCE(FlgA, 0) = 0 AND code > :code")
                     .arg(sets.join(QStringLiteral(", "))),
                 Params::named({{QStringLiteral("code"), code}}));
    // The totals are recalculated inside the same transaction, so the copied ratios and the new 合計
    // values are committed together.
    recalcRatioTotals(aaa);
    tx.commit();
}

QString firstUnbalancedRow(Database& aaa) {
    // An empty 合計 reads as 0 and passes. Ordering by code makes the reported row the lowest code
    // out of balance.
    const QVariant code = aaa.scalar(QStringLiteral(
        "SELECT code FROM anbunwari WHERE COALESCE(FlgA, 0) = 0 AND COALESCE(合計, 0) NOT IN (0, 1000) "
        "ORDER BY code LIMIT 1"));
    return code.isNull() ? QString() : code.toString();
}

QString unbalancedMessage(const QString& code) {
    return code + QStringLiteral("は按分合計が1000になっていませんので、再設定してください。");
}

QStringList markColumns() {
    QStringList c = {QStringLiteral("code"), QStringLiteral("科目名")};
    // Adds A00 to A20 as two digits with a leading zero, making 23 columns in all with code and
    // 科目名.
    for (int k = 0; k <= 20; ++k) c.append(QStringLiteral("A%1").arg(k, 2, 10, QLatin1Char('0')));
    return c;
}

bool writeMarksCsv(Database& aaa, const QString& fileName, ui::Messages& shown, QString* error) {
    QStringList quoted;
    for (const QString& c : markColumns()) quoted.append(Database::quoteIdent(c));
    const core::CsvWriteResult r = core::QueryToCsv(
        aaa, QStringLiteral("SELECT %1 FROM kamoku ORDER BY code").arg(quoted.join(QLatin1Char(','))), {},
        fileName, markColumns());
    shown += r.messages;
    // The error text is written only when a pointer is given; the return value tells whether the
    // file was written.
    if (error) *error = r.error;
    return r.written;
}

int readMarksCsv(Database& aaa, const QString& fileName, ui::Messages& shown) {
    // The file goes into a scratch table of the marks' layout first, then onto the chart, all in
    // one transaction.
    const QString scratch = QStringLiteral("TMPMARKS");
    db::TableDef def;
    def.name = scratch;
    const db::TableDef chart = aaa.tableDef(QStringLiteral("kamoku"));
    // The scratch table copies kamoku's own definitions of the mark columns, and a mark column the
    // chart lacks is left out of it.
    for (const QString& c : markColumns())
        if (const db::FieldDef* f = chart.field(c)) def.fields.append(*f);
    def.key = {QStringLiteral("code")};
    db::Transaction tx(aaa);
    // Dropping first clears a scratch table left behind by an earlier run.
    aaa.dropTable(scratch);
    aaa.createTable(def);
    core::CsvReadOptions options;
    // keepLines fills r.dataLines with a file line for each stored row, which gives the line
    // number in the refusal below.
    options.keepLines = true;
    const core::CsvReadResult r = core::CsvToTable(fileName, aaa, scratch, 0, options);
    // The file sets the ratios of the chart's accounts: a code the chart lacks is no account to
    // set (it is never added), and the 科目名 column is there for the reader of the file (the
    // chart's names stay as they are). A repeated code was refused by the scratch table's key.
    const QVariantList missing =
        aaa.rows(QStringLiteral("SELECT rowid, code FROM %1 WHERE code IS NULL OR code NOT IN (SELECT code FROM kamoku WHERE code IS NOT NULL) "
                                "ORDER BY rowid LIMIT 1")
                     .arg(scratch))
            .value(0);
    if (!missing.isEmpty()) {
        const qsizetype at = missing[0].toLongLong() - 1;
        // Throwing here leaves the transaction uncommitted and skips adding the read messages to
        // shown.
        throw db::DbError(QStringLiteral("%1 行目：コード「%2」は科目表にありませんので、読み込みを中止しました。")
                              .arg(at >= 0 && at < r.dataLines.size() ? r.dataLines[at] : 0)
                              .arg(missing[1].toString()),
                          db::DbError::Kind::Conversion);
    }
    shown += r.messages;
    QStringList sets;
    // Every staged column except code and 科目名 is set from the scratch row with the same code.
    for (const db::FieldDef& f : def.fields) {
        if (f.name != QStringLiteral("code") && f.name != QStringLiteral("科目名"))
            sets.append(QStringLiteral("%1 = (SELECT t.%1 FROM %2 t WHERE t.code = kamoku.code)")
                            .arg(Database::quoteIdent(f.name), scratch));
    }
    // Only accounts present in the file are updated; the others keep their marks.
    aaa.exec(QStringLiteral("UPDATE kamoku SET %1 WHERE code IN (SELECT code FROM %2)")
                 .arg(sets.join(QStringLiteral(", ")), scratch));
    aaa.dropTable(scratch);
    tx.commit();
    // Returns r.lines as the count of lines read.
    return r.lines;
}

}  // namespace pel::masters

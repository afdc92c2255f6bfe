/*
 * Builds, from one description per table pair (master, copy, key columns, copied fields), an
 * UPDATE that rewrites only the copied fields that differ and an INSERT that appends the master
 * rows a department lacks, both bound to the department as :b. PushChartToDepartments runs the
 * statements for every value of copyDepartments inside one transaction and then deletes orphaned
 * copies. CopyChartToDepartment runs only the inserts, for one department.
 * departmentCopiesComplete uses the same keys to check whether a push would add or delete
 * anything.
 */
#include "masters/editor/ChartPush.h"

#include "platform/db/Database.h"
#include "platform/text/Progress.h"

#include <QStringList>

namespace pel::chart {

namespace {

// The chart fields a copy takes from its master row, after the copy's own key B_ID.
const QStringList kFlags = {QStringLiteral("FlgA"), QStringLiteral("FlgB"), QStringLiteral("FlgC"),
                            QStringLiteral("FlgD"), QStringLiteral("FlgE"), QStringLiteral("FlgF"),
                            QStringLiteral("FlgG"), QStringLiteral("FlgH"), QStringLiteral("FlgI"),
                            QStringLiteral("FlgJ")};

struct CopySpec {
    QString master;
    QString copy;
    QStringList keys;    // the master's key, found in the copy beside B_ID
    QStringList fields;  // written over an existing copy row
};

// Quotes each name and puts prefix in front; for example, prefix "m." gives the master-side column
// list of the insert's SELECT.
QStringList quoted(const QStringList& names, const QString& prefix = {}) {
    QStringList out;
    for (const QString& n : names) out.append(prefix + db::Database::quoteIdent(n));
    return out;
}

// Update of the chart fields of one department's copies that differ from their master, and the
// rows the department lacks appended; both bind the department as :b.
struct CopyStatements {
    QString update;
    QString insert;
};

CopyStatements statementsFor(const CopySpec& s) {
    const QString m = db::Database::quoteIdent(s.master);
    const QString c = db::Database::quoteIdent(s.copy);
    QStringList assign;
    QStringList differs;
    for (const QString& f : s.fields) {
        const QString q = db::Database::quoteIdent(f);
        assign.append(QStringLiteral("%1 = m.%1").arg(q));
        // IS NOT treats two NULLs as equal and a NULL against a value as different, so a copy
        // whose field is NULL where the master's is also NULL is left alone.
        differs.append(QStringLiteral("%1.%2 IS NOT m.%2").arg(c, q));
    }
    QStringList join;
    QStringList lookup;
    for (const QString& k : s.keys) {
        const QString q = db::Database::quoteIdent(k);
        join.append(QStringLiteral("%1.%2 = m.%2").arg(c, q));
        lookup.append(QStringLiteral("x.%1 = m.%1").arg(q));
    }
    CopyStatements out;
    // UPDATE … FROM joins each copy row of department :b to its master row by the key; the OR of
    // differences keeps rows already equal to the master from being written.
    out.update = QStringLiteral("UPDATE %1 SET %2 FROM %3 AS m WHERE %1.B_ID = :b AND %4 AND (%5)")
                     .arg(c, assign.join(QStringLiteral(", ")), m, join.join(QStringLiteral(" AND ")),
                          differs.join(QStringLiteral(" OR ")));
    const QStringList all = s.keys + s.fields;
    // Selects every master row and writes it with B_ID :b unless the department already has a row
    // with the same key; the key columns come first in the column list, then the fields.
    out.insert = QStringLiteral("INSERT INTO %1 (B_ID, %2) SELECT :b, %3 FROM %4 AS m"
                                " WHERE NOT EXISTS (SELECT 1 FROM %1 AS x WHERE x.B_ID = :b AND %5)")
                     .arg(c, quoted(all).join(QStringLiteral(", ")), quoted(all, QStringLiteral("m.")).join(QStringLiteral(", ")),
                          m, lookup.join(QStringLiteral(" AND ")));
    return out;
}

const CopySpec& accountsSpec() {
    static const CopySpec s{QStringLiteral("kamoku"), QStringLiteral("Mkamoku"), {QStringLiteral("code")},
                            QStringList{QStringLiteral("科目名")} + kFlags};
    return s;
}

// A fund line's tie to the activity-section statement (FlgM) is the chart's, not the department's:
// the statement of a department or of the total reads the tie from that department's copies.
const CopySpec& fundLinesSpec() {
    static const CopySpec s{QStringLiteral("kamoku2"), QStringLiteral("Mkamoku2"), {QStringLiteral("SNo")},
                            QStringList{QStringLiteral("code"), QStringLiteral("科目名")} + kFlags +
                                QStringList{QStringLiteral("FlgM")}};
    return s;
}

const CopySpec& subAccountsSpec() {
    static const CopySpec s{QStringLiteral("hojokamoku"), QStringLiteral("Mhojokamoku"),
                            {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")}, {QStringLiteral("補助科目名")}};
    return s;
}

}  // namespace

QList<int> copyDepartments(db::Database& aaa) {
    QList<int> out;
    for (const QVariantList& row : aaa.rows(QStringLiteral("SELECT code FROM BUMON WHERE code IS NOT NULL ORDER BY code")))
        out.append(row.value(0).toInt());
    // The two extra values follow the BUMON codes, so a data folder without departments still gets
    // copies for 999 and 1000.
    out.append(999);
    out.append(1000);
    return out;
}

QString pushFailedMessage() { return QStringLiteral("部門別の科目に反映できませんでした。"); }

void PushChartToDepartments(db::Database& aaa, DepartmentNames names, Progress* progress) {
    const QList<int> departments = copyDepartments(aaa);
    // With 3 BUMON rows the list holds 5 values and steps is 4; the fifth step's count of 5 is
    // clamped to 4 in the loop.
    const qint64 steps = departments.size() - 1;  // N + 1: the BUMON rows, 999 and 1000 as N + 2 values
    db::Transaction tx(aaa);
    ProgressScope scope(progress, QStringLiteral("部門別の科目に反映しています"), steps);

    // Sub-accounts of accounts that no longer carry FlgD 1 leave the master before the copies are
    // written, so that their copies go in this push and no copy outlives its master.
    aaa.exec(QStringLiteral("DELETE FROM hojokamoku WHERE kamoku_CD NOT IN"
                            " (SELECT code FROM kamoku WHERE FlgD = 1 AND code IS NOT NULL)"));

    const CopyStatements accounts = statementsFor(accountsSpec());
    const CopyStatements lines = statementsFor(fundLinesSpec());
    const CopyStatements subs = statementsFor(subAccountsSpec());
    // A department's own sub-account name below "900" stays while 部門別の名称 is する; an empty
    // name stands for the common one and takes the master's. 999 and 1000 always follow the master.
    const QString keepOwn = QStringLiteral(
        " AND NOT (:keep = 1 AND :b < 999 AND COALESCE(Mhojokamoku.補助科目名, '') <> ''"
        " AND Mhojokamoku.hojo_CD < '900')");
    db::Statement updAccounts = aaa.prepare(accounts.update);
    db::Statement insAccounts = aaa.prepare(accounts.insert);
    db::Statement updLines = aaa.prepare(lines.update);
    db::Statement insLines = aaa.prepare(lines.insert);
    // keepOwn extends the WHERE of the sub-account update. With Keep, department 5's own name for
    // "001" stays, its name for "950" is overwritten, and its empty name takes the master's; 999
    // and 1000 are overwritten either way.
    db::Statement updSubs = aaa.prepare(subs.update + keepOwn);
    db::Statement insSubs = aaa.prepare(subs.insert);
    const int keep = names == DepartmentNames::Keep ? 1 : 0;

    qint64 done = 0;
    for (int b : departments) {
        const db::Params p = db::Params::named({{QStringLiteral("b"), b}});
        updAccounts.bindAll(p).exec();
        insAccounts.bindAll(p).exec();
        updLines.bindAll(p).exec();
        insLines.bindAll(p).exec();
        updSubs.bindAll(db::Params::named({{QStringLiteral("b"), b}, {QStringLiteral("keep"), keep}})).exec();
        insSubs.bindAll(p).exec();
        scope.step(++done > steps ? steps : done);
    }

    // Orphans are removed once after the loop, for all departments at once. The IS NOT NULL filter
    // matters because NOT IN against a list holding a NULL matches no row, which would keep every
    // copy.
    aaa.exec(QStringLiteral("DELETE FROM Mkamoku WHERE code NOT IN (SELECT code FROM kamoku WHERE code IS NOT NULL)"));
    aaa.exec(QStringLiteral("DELETE FROM Mkamoku2 WHERE SNo NOT IN (SELECT SNo FROM kamoku2 WHERE SNo IS NOT NULL)"));
    aaa.exec(QStringLiteral("DELETE FROM Mhojokamoku WHERE NOT EXISTS (SELECT 1 FROM hojokamoku h"
                            " WHERE h.kamoku_CD = Mhojokamoku.kamoku_CD AND h.hojo_CD = Mhojokamoku.hojo_CD)"));
    tx.commit();
}

void CopyChartToDepartment(db::Database& aaa, int b) {
    for (const CopySpec* s : {&accountsSpec(), &fundLinesSpec(), &subAccountsSpec()}) {
        // A pair with a missing table is skipped rather than failing, so a data folder without a
        // chart gets nothing.
        if (!aaa.tableExists(s->master) || !aaa.tableExists(s->copy)) continue;
        aaa.exec(statementsFor(*s).insert, db::Params::named({{QStringLiteral("b"), b}}));
    }
}

bool departmentLacksCopy(db::Database& aaa, int b) {
    // Without the tables there is no copy to miss, and an empty kamoku also answers false.
    if (!aaa.tableExists(QStringLiteral("kamoku")) || !aaa.tableExists(QStringLiteral("Mkamoku"))) return false;
    return aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM kamoku) AND NOT EXISTS (SELECT 1 FROM Mkamoku WHERE B_ID = ?)"),
                      db::Params{b})
        .toBool();
}

QList<QVariantList> chartAsStored(db::Database& aaa) {
    QList<QVariantList> out;
    // Each table's name goes in as a one-value row ahead of its rows, so rows cannot shift from
    // one table to the next unnoticed, and a missing table still leaves its marker.
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "kamoku3"}) {
        const QString table = QString::fromLatin1(t);
        out.append(QVariantList{table});
        if (aaa.tableExists(table))
            out.append(aaa.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::Database::quoteIdent(table))));
    }
    return out;
}

bool departmentCopiesComplete(db::Database& aaa) {
    for (const CopySpec* s : {&accountsSpec(), &fundLinesSpec(), &subAccountsSpec()}) {
        if (!aaa.tableExists(s->master) || !aaa.tableExists(s->copy)) return false;
        const QString m = db::Database::quoteIdent(s->master);
        const QString c = db::Database::quoteIdent(s->copy);
        QStringList join;
        for (const QString& k : s->keys) join.append(QStringLiteral("x.%1 = m.%1").arg(db::Database::quoteIdent(k)));
        const QString same = join.join(QStringLiteral(" AND "));
        for (int b : copyDepartments(aaa)) {
            // A master row with no copy in department b means the push would append one.
            if (aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 AS m WHERE NOT EXISTS "
                                          "(SELECT 1 FROM %2 AS x WHERE x.B_ID = ? AND %3))")
                               .arg(m, c, same),
                           db::Params{b})
                    .toBool())
                return false;
        }
        // A copy in any department whose key has no master row means the push would delete it.
        if (aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %2 AS x WHERE NOT EXISTS "
                                      "(SELECT 1 FROM %1 AS m WHERE %3))")
                           .arg(m, c, same))
                .toBool())
            return false;
    }
    // This mirrors the push's first delete: any sub-account whose account lacks FlgD 1 would be
    // removed.
    return !aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM hojokamoku WHERE kamoku_CD NOT IN"
                                      " (SELECT code FROM kamoku WHERE FlgD = 1 AND code IS NOT NULL))"))
                .toBool();
}

}  // namespace pel::chart

/*
 * Builds the total rows of three department-keyed chart tables from their member departments.
 * First it drops every department row that is neither a total nor an F11 department. Then each
 * table's B_ID 0 row gets the sum of the members, and its B_ID 1000 row gets the members plus
 * elimination department 999. sumInto handles one table and one target: it overwrites the summed
 * columns key by key, recomputes the ratios from the new sums, then blanks the heading rows. All
 * writes share one transaction on the work database.
 */
#include "engine/Calc5.h"

#include "engine/MoneyRange.h"
#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

namespace pel::engine {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace {

// Target B_IDs: 0 totals the members alone, and 1000 totals the members together with the
// elimination lines of department 999.
constexpr int kTotal = 0;
constexpr int kElimination = 999;
constexpr int kTotalWithElimination = 1000;

// None computes no ratio. HiOnly computes only 比 against 予算. Both also computes 実績比 against 前年実績
// and clears both ratios in the sum update before recomputing them.
enum class Ratios { None, HiOnly, Both };

// keys identify a row within one department and pair each member group with its target row. sums
// lists the columns replaced by the members' SUM. headings asks for heading rows to be blanked
// afterwards.
struct CopyTable {
    QString name;
    QStringList keys;
    QStringList sums;
    Ratios ratios;
    bool headings;
};

const QStringList kBudget{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                          "予算", "前年度予算", "予算増減額"};

QList<CopyTable> copyTables()
{
    return {
        {"Mkamoku", {"code"},
         kBudget + QStringList{"前年実績", "期首繰越", "前残高", "借方", "貸方", "残高", "残高合計", "差異",
                               "差異２", "次年度予算", "予算増減額２"},
         Ratios::Both, true},
        {"Mkamoku2", {"SNo"},
         kBudget + QStringList{"期首繰越", "前残高", "借方", "貸方", "残高", "残高合計", "差異", "次年度予算",
                               "予算増減額２"},
         Ratios::HiOnly, true},
        {"Mhojokamoku", {"kamoku_CD", "hojo_CD"},
         {"予算", "期首繰越", "前残高", "借方", "貸方", "残高", "残高合計", "差異"}, Ratios::None, false},
    };
}

QString q(const QString& s)
{
    return Database::quoteIdent(s);
}

// The budget, balance and note columns a heading row of a total carries none of.
const QStringList kHeadingColumns{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５", "予算",
                                  "前年度予算", "予算増減額", "期首繰越", "前残高", "借方", "貸方", "残高",
                                  "残高合計", "差異", "比", "次年度予算", "予算増減額２", "注記", "注記２"};

void sumInto(Database& www, const CopyTable& t, int target, bool withElimination)
{
    QStringList keyCols, sumCols, set, match;
    for (const QString& k : t.keys) {
        keyCols << q(k);
        match << q(k) + QStringLiteral("=?");
    }
    for (const QString& s : t.sums) {
        sumCols << QStringLiteral("SUM(%1)").arg(q(s));
        set << q(s) + QStringLiteral("=?");
    }
    if (t.ratios == Ratios::Both) set << QStringLiteral("\"比\"=NULL, \"実績比\"=NULL");
    // A member is a department with F1=1 and F11=1; department 999 joins only when withElimination
    // is set, which is for target 1000.
    const QString members = QStringLiteral("B_ID IN (SELECT code FROM BUMON WHERE F1=1 AND F11=1)")
        + (withElimination ? QStringLiteral(" OR B_ID=%1").arg(kElimination) : QString());
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE B_ID=? AND %3")
                               .arg(q(t.name), set.join(QStringLiteral(", ")), match.join(QStringLiteral(" AND ")));
    // Each group goes into the total row of its own key; a total row without a group keeps what
    // was copied.
    Query groups = www.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 GROUP BY %1 ORDER BY %1")
                                 .arg(keyCols.join(QStringLiteral(", ")), sumCols.join(QStringLiteral(", ")),
                                      q(t.name), members));
    const int nk = int(t.keys.size());
    std::vector<QVariantList> rows;
    while (groups.next()) {
        // Parameters follow the update's placeholders: the sums in SET order, then the target
        // B_ID, then the keys. A SUM that is NULL because no member had a value writes NULL.
        QVariantList p;
        // The members' sum of a row that the currency cannot hold stops the run naming the row.
        forAccount(groups.toString(0), QString(), [&] {
            for (int i = 0; i < t.sums.size(); ++i)
                p << (groups.isNull(nk + i) ? QVariant() : QVariant::fromValue(groups.toCurrency(nk + i)));
        });
        p << target;
        for (int i = 0; i < nk; ++i) p << groups.value(i);
        rows.push_back(p);
    }
    // The grouping query is read to the end and closed before any update writes to the same table.
    groups.close();
    for (const QVariantList& p : rows) www.exec(update, Params(p));

    // Ratios of the activity rows that are not grand totals; above 1000 none.
    const QString ratioRows = QStringLiteral(" WHERE B_ID=? AND FlgB=%1 AND COALESCE(FlgA,0)<>%2")
                                  .arg(pel::chart::StatementIncomeExpenditure)
                                  .arg(pel::chart::LevelGrandTotal);
    auto ratio = [&](const char* column, const char* base) {
        // For example, 残高合計 250 over 予算 200 gives 125, and a NULL 残高合計 counts as 0. A row whose
        // base is 0 or NULL is not updated, so it keeps its earlier ratio.
        const QString r = QStringLiteral("COALESCE(\"残高合計\",0)*100.0/%1").arg(q(QString::fromUtf8(base)));
        www.exec(QStringLiteral("UPDATE %1 SET %2=CASE WHEN %3>1000 THEN NULL ELSE %3 END")
                         .arg(q(t.name), q(QString::fromUtf8(column)), r)
                     + ratioRows + QStringLiteral(" AND COALESCE(%1,0)<>0").arg(q(QString::fromUtf8(base))),
                 {target});
    };
    if (t.ratios != Ratios::None) ratio("比", "予算");
    if (t.ratios == Ratios::Both) ratio("実績比", "前年実績");

    if (t.headings) {
        QStringList cols = kHeadingColumns;
        if (t.ratios == Ratios::Both) cols << QStringLiteral("前年実績") << QStringLiteral("差異２") << QStringLiteral("実績比");
        QStringList blank;
        for (const QString& c : cols) blank << q(c) + QStringLiteral("=NULL");
        // Rows with no FlgA, or at the subsection heading level, lose every figure here, even
        // those the members' sum just wrote.
        www.exec(QStringLiteral("UPDATE %1 SET %2 WHERE B_ID=? AND (FlgA IS NULL OR FlgA=%3)")
                     .arg(q(t.name), blank.join(QStringLiteral(", ")))
                     .arg(pel::chart::LevelSubsectionHeading),
                 {target});
    }
}

}  // namespace

void sumDepartmentCopies(Database& www)
{
    Transaction tx(www);
    const QList<CopyTable> tables = copyTables();
    // Rows kept: B_ID 0 and below, 999, 1000, and each department with F11=1.
    for (const CopyTable& t : tables)
        www.exec(QStringLiteral("DELETE FROM %1 WHERE B_ID>0 AND B_ID NOT IN (%2, %3) "
                                "AND B_ID NOT IN (SELECT code FROM BUMON WHERE F11=1)")
                     .arg(q(t.name))
                     .arg(kElimination)
                     .arg(kTotalWithElimination));
    for (const CopyTable& t : tables) {
        sumInto(www, t, kTotal, false);
        sumInto(www, t, kTotalWithElimination, true);
    }
    tx.commit();
    // Change notices go out only after the commit, one per table.
    for (const CopyTable& t : tables) www.tableChanged(t.name);
}

}  // namespace pel::engine

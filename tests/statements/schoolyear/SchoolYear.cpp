/*
 * Builds the school fixture year in a new data folder by calling the setup steps in the order a
 * user takes them: the repository's CSV template is copied and installed, the departments are set
 * up, the chart is pushed, a Head row is inserted, the openings are entered and totalled, and the
 * vouchers are imported. runYear selects a department, runs the whole fiscal year through the
 * period engine and readies the work journal. The readers then query the work tables that runYear
 * last filled and return whole-yen amounts, keyed by code or by names joined with kSep.
 */
#include "SchoolYear.h"

#include "engine/Calc5.h"
#include "journal/tools/VoucherCsv.h"
#include "masters/bumon/Departments.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/editor/ChartPush.h"
#include "migration/opening/OpeningBalances.h"
#include "platform/db/Database.h"
#include "statements/annex/KatudoShikin.h"
#include "statements/annex/Kihonkin.h"
#include "engine/WorkJournalStep.h"

#include <QDir>
#include <QFile>

namespace schooltest {

using pel::db::Database;
using pel::db::Params;

namespace {

// Joins the parts of a key, as in "寄付金収入／特別寄付金収入"; it must match the separator used in the
// expected tables.
const QString kSep = QStringLiteral("／");

// A NULL amount reads as 0 and any other is rounded to whole yen, so an empty cell and a zero
// compare alike.
qint64 yen(const pel::db::Query& q, int i) { return q.isNull(i) ? 0 : q.toCurrency(i).roundYen(); }

// Turns a failed setup step into an exception, so loadYear stops at the first step that fails and
// reports that step's text.
void must(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(what);
}

// The fund lines of a table in SNo order, keyed by name under their middle total.
Lines keyedFundLines(Database& www, const QString& sql)
{
    // Walks the rows in the query's order. A FlgA 1 row becomes the parent, and any FlgA of 4 or
    // more ends the group. A row with FlgA 0 and FlgE 1 under a parent gets the key parent／name;
    // every other row is keyed by its name alone. For example, parent A followed by such a row B
    // gives the key "A／B".
    Lines out;
    QString parent;
    auto q = www.query(sql);
    while (q.next()) {
        const QString name = q.toString(0);
        const int FlgA = q.toInt(1), FlgE = q.toInt(2);
        if (FlgA == 1) parent = name;
        if (FlgA >= 4) parent.clear();
        const QString key = FlgA == 0 && FlgE == 1 && !parent.isEmpty() ? parent + kSep + name : name;
        // += makes rows that share a key add up, rather than the last one winning.
        out[key] += yen(q, 3);
    }
    return out;
}

}  // namespace

QString schoolYearFile(const QString& name)
{
    // The fixtures directory is fixed at build time by PEL_FIXTURES_DIR, joined to the literal by
    // string concatenation.
    return QStringLiteral(PEL_FIXTURES_DIR "/school_year/") + name;
}

void SchoolYear::loadYear()
{
    Database& a = aaa();

    // The program folder's template, installed from the repository's files.
    const QString templateDir = tmp.sub(QStringLiteral("prog/KM/Data1"), true);
    const QString from = QStringLiteral(PEL_SOURCE_DIR "/data/KM/Data1");
    // Each CSV of the template is copied into the temporary program folder; a failed copy throws
    // before the template is installed.
    for (const QString& f : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files))
        must(QFile::copy(from + QLatin1Char('/') + f, templateDir + QLatin1Char('/') + f), "cannot copy the template");
    pel::chart::InstallChartTemplate(templateDir);

    // 部門設定 on the new folder: department 1 named, department 2 added and named, 実行 with the
    // template confirmed; then the chart editor closes unchanged and pushes the chart.
    pel::masters::DeptContext ctx{a, QString(), 0, 0};
    // openDepartments comes first, and the same UPDATE names a department and sets its F1 and F4
    // flags. Department 2 must come back from addDepartment with code 2 before it can be named by
    // that code.
    const pel::masters::OpeningResult opened = pel::masters::openDepartments(ctx);
    const QString name = QStringLiteral("UPDATE BUMON SET Bumonmei = ?, F1 = 1, F4 = 1 WHERE code = ?");
    a.exec(name, Params{QStringLiteral("法人本部"), 1});
    const pel::masters::DeptResult added = pel::masters::addDepartment(ctx);
    must(added.ok && added.code == 2, "department 2 not added");
    a.exec(name, Params{QStringLiteral("高等学校"), 2});
    const pel::masters::DeptResult done =
        pel::masters::finishDepartments(ctx, opened.newData, templateDir, [] { return true; });
    must(done.ok, "部門設定 refused");
    pel::chart::PushChartToDepartments(a, pel::chart::DepartmentNames::Keep);

    // The fiscal year 2024-04-01 to 2025-03-31 set here is the same range runYear passes to the
    // period run.
    a.exec(QStringLiteral("INSERT INTO Head (PM1, PM2, PM4, \"会計期首\", \"自期日\", \"至期日\", \"法人名\") "
                          "VALUES (0, 1, 0, '2024-04-01', '2024-04-01', '2025-03-31', '学校法人テスト学園')"));

    // 繰越金設定: each amount typed into its department's row (a sub-account through the
    // sub-account dialog, which carries the sum into the account), then the level totals.
    QList<QStringList> openings = enginetest::readRows(schoolYearFile(QStringLiteral("openings.csv")));
    // Drops the CSV's header row. The columns are department, account code, sub-account code and
    // amount.
    openings.removeFirst();
    QList<int> departments;
    for (const QStringList& r : openings) {
        const int b = r[0].toInt();
        const double amount = r[3].toDouble();
        // An empty sub-account column updates the account row itself. Either UPDATE must change
        // exactly one row, otherwise the code or department is not in that chart and loading
        // throws.
        if (r[2].isEmpty()) {
            must(a.exec(QStringLiteral("UPDATE Mkamoku SET \"期首繰越\" = ? WHERE B_ID = ? AND code = ?"),
                        Params{amount, b, r[1]}) == 1,
                 "no such account in the department's chart");
        } else {
            must(a.exec(QStringLiteral("UPDATE Mhojokamoku SET \"期首繰越\" = ? WHERE B_ID = ? AND kamoku_CD = ? "
                                       "AND hojo_CD = ?"),
                        Params{amount, b, r[1], r[2]}) == 1,
                 "no such sub-account in the department's chart");
            // Carries the sub-account sum into its account.
            pel::migration::takeSubAccountSum(a, b, r[1]);
        }
        // Each department is recorded once, in first-seen order. Its totals are recalculated only
        // after every opening row is in, so each total covers all of that department's rows.
        if (!departments.contains(b)) departments << b;
    }
    for (int b : departments) pel::migration::RecalcOpeningTotals(a, b);

    // The vouchers, read through the voucher CSV import.
    QFile csv(schoolYearFile(QStringLiteral("denpyou.csv")));
    must(csv.open(QIODevice::ReadOnly), "cannot read the vouchers");
    pel::journal::VoucherCsvImport how;
    // The import's result is not checked here.
    pel::journal::importVoucherCsv(a, csv.readAll(), how);
}

pel::engine::PeriodResult SchoolYear::runYear(int department, pel::engine::PeriodForm form)
{
    // The department is selected before TCalc5 is built on the data module.
    select(department);
    pel::engine::TCalc5 calc5(**dm);
    pel::engine::PeriodRequest r;
    r.form = form;
    r.from = QDate(2024, 4, 1);
    r.to = QDate(2025, 3, 31);
    const pel::engine::PeriodResult result = pel::engine::runPeriod(**dm, calc(), calc5, r);
    // As the ledgers' and schedules' screens do before they read the work journal.
    EXPECT_TRUE(pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
    return result;
}

Lines SchoolYear::accounts(const char* column)
{
    Lines out;
    // Headings (FlgA 9 and 10) are left out, and a NULL FlgA counts as 0. The column name is
    // quoted with quoteIdent because callers pass Japanese names such as 残高合計.
    auto q = www().query(QStringLiteral("SELECT code, %1 FROM kamoku WHERE code IS NOT NULL AND COALESCE(FlgA,0) NOT IN (9, 10) ORDER BY code")
                             .arg(Database::quoteIdent(QString::fromUtf8(column))));
    while (q.next()) out[q.toString(0)] = yen(q, 1);
    return out;
}

Lines SchoolYear::fundLines()
{
    return keyedFundLines(www(), QStringLiteral("SELECT \"科目名\", COALESCE(FlgA,0), COALESCE(FlgE,0), \"残高合計\" "
                                                "FROM kamoku2 ORDER BY SNo"));
}

Lines SchoolYear::breakdownFundLines(const QString& column)
{
    // Only rows with kubun = 1 of the breakdown are read, keyed the same way as fundLines.
    return keyedFundLines(www(), QStringLiteral("SELECT \"科目名\", COALESCE(FlgA,0), COALESCE(FlgE,0), %1 "
                                                "FROM utiwake2 WHERE kubun = 1 ORDER BY SNo")
                                     .arg(Database::quoteIdent(column)));
}

Lines SchoolYear::breakdownAccounts(const QString& column)
{
    Lines out;
    // Same filter as accounts, limited to kubun 1 of the breakdown.
    auto q = www().query(QStringLiteral("SELECT code, %1 FROM utiwake WHERE kubun = 1 AND code IS NOT NULL "
                                        "AND COALESCE(FlgA,0) NOT IN (9, 10) ORDER BY code")
                             .arg(Database::quoteIdent(column)));
    while (q.next()) out[q.toString(0)] = yen(q, 1);
    return out;
}

Lines SchoolYear::activityLines()
{
    // kamoku3 is built here first, as its screen builds it. Rows are then read in ID order.
    pel::statements::openKatudoShikin(aaa(), www());
    Lines out;
    QString section, subsection;
    auto q = www().query(QStringLiteral("SELECT \"科目名\", COALESCE(FlgA,0), \"残高合計\" FROM kamoku3 ORDER BY ID"));
    while (q.next()) {
        const QString name = q.toString(0);
        const int FlgA = q.toInt(1);
        // FlgA 10 opens a section and FlgA 9 opens a subsection; neither becomes a line of its
        // own. FlgA 6 clears the subsection, so that row sits directly under its section, as in
        // "section／差引".
        if (FlgA == 10) {
            section = name;
            subsection.clear();
            continue;
        }
        if (FlgA == 9) {
            subsection = name;
            continue;
        }
        if (FlgA == 6) subsection.clear();
        QStringList path;
        // Rows with FlgA 7 or more carry no path and are keyed by their name alone.
        if (FlgA < 7) {
            if (!section.isEmpty()) path << section;
            if (!subsection.isEmpty()) path << subsection;
        }
        path << name;
        out[path.join(kSep)] += yen(q, 2);
        // A section's result closes it: what follows belongs to no section.
        if (FlgA >= 7) section.clear(), subsection.clear();
    }
    return out;
}

QMap<QString, SchoolYear::FundRow> SchoolYear::basicFundRows()
{
    // BuildBasicFund fills kihonkin first. Rows are read in RowNo order, and each row's block
    // comes from its ID range, e.g. ID 4200 falls in 第３号基本金.
    pel::statements::BuildBasicFund(www());
    QMap<QString, FundRow> out;
    QString block, heading;
    auto amount = [](const pel::db::Query& q, int i) -> std::optional<qint64> {
        // NULL stays nullopt instead of 0, so a blank cell can be told apart from a printed zero.
        if (q.isNull(i)) return std::nullopt;
        return q.toCurrency(i).roundYen();
    };
    auto q = www().query(QStringLiteral("SELECT ID, meisyo, youkumi, kumi, mikumi FROM kihonkin ORDER BY RowNo"));
    while (q.next()) {
        const int id = q.toInt(0);
        const QString blockNow = id >= 10000 ? QStringLiteral("合計")
                                 : id >= 5000 ? QStringLiteral("第４号基本金")
                                 : id >= 4000 ? QStringLiteral("第３号基本金")
                                 : id >= 3000 ? QStringLiteral("第２号基本金")
                                              : QStringLiteral("第１号基本金");
        // A new block forgets the previous heading, so a "計" row can only take a heading from its
        // own block.
        if (blockNow != block) block = blockNow, heading.clear();
        QString row = q.toString(1);
        // Ideographic spaces (U+3000) are stripped so that padded names match the literals below.
        row.remove(QChar(0x3000));
        const FundRow figures{amount(q, 2), amount(q, 3), amount(q, 4)};
        // An optional tests true when it holds a value, so a row that carries a zero still counts
        // as having figures.
        const bool any = figures.youkumi || figures.kumi || figures.mikumi;
        // A heading of incorporations or withdrawals carries their total itself, or a row "計"
        // below its items does; both read as the heading's 計.
        if (row == QStringLiteral("当期組入高") || row == QStringLiteral("当期取崩高")) {
            heading = row;
            row += QStringLiteral("計");
        } else if (row == QStringLiteral("計")) {
            row = heading + row;
        } else if (row != QStringLiteral("前期繰越高") && row != QStringLiteral("当期末残高")) {
            continue;  // items, their lines and subtotals: the schedule's detail
        }
        // Rows whose three cells are all NULL are left out of the map.
        if (any) out[block + kSep + row] = figures;
    }
    return out;
}

}  // namespace schooltest

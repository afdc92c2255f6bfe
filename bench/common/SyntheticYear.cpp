/*
 * Builds a synthetic accounting year for the benchmarks and times what they compare against it.
 * generateYear fills the data database from one seeded generator: departments, a chart with fund
 * lines and sub-accounts, each department's copies, apportioning ratios and a journal of balanced
 * lines. prepareYear and openYear point the data manager at a program folder's year. The floor
 * functions move or sum the same rows with SQLite's C API alone, for comparison with the program's
 * own runs. The process helpers give CPU time, peak memory and a rerun of this executable, and
 * registered scratch folders are removed however the program ends.
 */
#include "SyntheticYear.h"

#include "core/deptsel/BumonChk.h"

#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextStream>
#include <QRandomGenerator>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace pel::bench {

using pel::db::Database;
using pel::db::Params;
using pel::db::Transaction;

namespace {

// The scratch folders not yet removed, removed at the latest when the program ends: on return
// from main and on std::exit by this object's destructor, on an uncaught exception by the
// terminate handler before the one it replaced.
struct OpenScratch {
    // Paths added by each ScratchDir constructor and taken out again by its destructor; what is
    // left here when the program ends is removed by removeAll.
    QStringList folders;
    // The object is a function-local static, so this destructor runs on return from main and on
    // std::exit, which both destroy statics; abort and _exit skip it, which is why the terminate
    // path calls removeAll itself.
    ~OpenScratch() { removeAll(); }
    void removeAll()
    {
        // std::exchange empties the list before the loop, so a second call (the destructor after
        // the terminate handler has run) finds nothing left to remove.
        for (const QString& f : std::exchange(folders, {})) QDir(f).removeRecursively();
    }
};

// Built on first use, which is the first ScratchDir's constructor, so it is destroyed after every
// object made later.
OpenScratch& openScratch()
{
    static OpenScratch open;
    return open;
}

// The handler std::set_terminate returned when ours was installed; it is called after the folders
// are gone so that its own behaviour still takes place.
std::terminate_handler terminateBefore = nullptr;

// A terminate handler must not return, so abort follows when there was no earlier handler or when
// that handler returns.
[[noreturn]] void removeScratchAndTerminate()
{
    openScratch().removeAll();
    if (terminateBefore) terminateBefore();
    std::abort();
}

}  // namespace

// The static's initializer runs once per process, so the terminate handler is installed by the
// first ScratchDir only and a second one cannot chain our handler onto itself. A folder that
// cannot be made ends the program with exit code 2 before anything is registered.
ScratchDir::ScratchDir()
{
    static const bool handled = [] {
        terminateBefore = std::set_terminate(removeScratchAndTerminate);
        return true;
    }();
    (void)handled;
    if (!dir_.isValid()) {
        std::fprintf(stderr, "no scratch folder could be made (%s)\n", qPrintable(dir_.errorString()));
        std::exit(2);
    }
    openScratch().folders << dir_.path();
}

// Only unregisters the path, so the end-of-program cleanup no longer touches it.
ScratchDir::~ScratchDir()
{
    openScratch().folders.removeAll(dir_.path());
}

// The target is removed first because QFile::copy refuses to overwrite an existing file. The sizes
// are compared afterwards so that a short copy counts as a failure; both failures end the program
// with code 2.
void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile in(from);
    if (!in.copy(to) || QFileInfo(to).size() != QFileInfo(from).size()) {
        std::fprintf(stderr, "%s could not be copied to %s (%s)\n", qPrintable(from), qPrintable(to),
                     qPrintable(in.errorString()));
        std::exit(2);
    }
}

namespace {

// Department codes run from 1 to 40, and department 0 is written apart from this range.
constexpr int kDepartments = 40;  // codes 1 … 40; 0 is the corporation
// Department codes written as totals; the other 34 codes in 1 … 40 become the input departments
// that post vouchers.
constexpr int kTotals[] = {1, 8, 15, 22, 29, 36};
// Modulus of the description text numbers, which therefore stay in 0 … 1999.
constexpr int kTexts = 2000;

// One chart row as the generator writes it; NULL flags are 0 here and stored as NULL.
struct Acct {
    QString code;
    QString name;
    // Aggregate initialization fills code, name, FlgA, FlgB, FlgC, FlgD, FlgG, FlgH in this order,
    // so {code, name, 0, 1, 0, 0, 12} sets FlgB to 1 and FlgG to 12.
    int FlgA = 0, FlgB = 0, FlgC = 0, FlgD = 0, FlgG = 0, FlgH = 0;
    // The sub-account codes are written as "001" up to this count, zero-padded to three digits.
    int subs = 0;  // sub-accounts "001" …
};

// One kamoku2 row: its SNo, name and flags, and an optional code that is written as NULL when
// empty.
struct FundRow {
    int SNo;
    QString name;
    int FlgA, FlgC, FlgH;
    QString code;
};

QVariant flag(int v)
{
    return v ? QVariant(v) : QVariant();
}

// Every code the chart passes here lies between 10000 and 99960, so each one has exactly five
// digits.
QString code5(int n)
{
    return QString::number(n);
}

// The chart: balance sheet, three activity sections, a few section-3 rows.
struct Chart {
    // Every chart row in insertion order; the index vectors below point into it.
    std::vector<Acct> rows;
    // Indices of the posting rows that the journal's shapes draw from: 10 funds, 30 receivables,
    // 25 payables, 30 assets and 25 liabilities with FlgH set, and 9 rows with FlgG set.
    std::vector<int> funds, receivables, payables, assetsByFlgH, liabilitiesByFlgH, roles;
    // revenues holds 245 rows and expenses 240, the rows with FlgH set being left out; apportioned
    // holds the first 20 payment rows of section 1, which department-0 vouchers post to.
    std::vector<int> revenues, expenses, apportioned;  // what vouchers post to
    std::vector<int> sectionRevenues[3], sectionExpenses[3];  // every posting row of a section
    // The fund lines in SNo order: 233 receipt lines, then 229 payment lines.
    std::vector<FundRow> lines;

    // Returns the row's index, which stays valid when the vector later grows and moves its rows.
    int add(Acct a)
    {
        rows.push_back(std::move(a));
        return int(rows.size()) - 1;
    }

    // 973 rows in all: 252 on the asset side, 161 on the liability side, 186 in each of the three
    // activity sections and 2 more with FlgB 3. The order of the rows fixes their indices, which
    // the journal's random picks depend on.
    Chart()
    {
        // Assets (side 0): eight groups of a major total and 30 posting accounts.
        for (int g = 0; g < 8; ++g) {
            const int base = 10000 + g * 1000;
            // Group header: FlgA 3, FlgB 1, FlgC 0; the posting accounts under it have FlgA 0.
            add({code5(base), QStringLiteral("資産グループ%1計").arg(g), 3, 1, 0});
            for (int k = 0; k < 30; ++k) {
                Acct a{code5(base + 10 * (k + 1)), QStringLiteral("資産%1-%2").arg(g).arg(k), 0, 1, 0};
                // The first ten accounts of group 0 carry 100 sub-accounts each, which makes 1000
                // of the year's 2900.
                if (g == 0 && k < 10) {
                    a.FlgG = 1;
                    a.FlgH = 10;
                    a.FlgD = 1;
                    a.subs = 100;
                    funds.push_back(add(a));
                } else if (g == 1) {
                    a.FlgD = 1;
                    a.subs = 30;
                    receivables.push_back(add(a));
                } else if (g == 2) {
                    a.FlgH = 21 + k;  // bought through its code's line, sold through its FlgH
                    assetsByFlgH.push_back(add(a));
                } else if (g == 5 && k < 9) {
                    // Cycles FlgG through 2, 3, 4, so the 9 rows hold each value three times.
                    a.FlgG = 2 + k % 3;
                    roles.push_back(add(a));
                } else {
                    add(a);
                }
            }
        }
        add({code5(18010), QStringLiteral("役割12"), 0, 1, 0, 0, 12});
        add({code5(18020), QStringLiteral("役割13"), 0, 1, 0, 0, 13});
        add({code5(18030), QStringLiteral("役割14"), 0, 1, 0, 0, 14});
        add({code5(19000), QStringLiteral("資産の部合計"), 4, 1, 0});
        // Liabilities (side 1): six groups of 25.
        for (int g = 0; g < 6; ++g) {
            const int base = 20000 + g * 1000;
            add({code5(base), QStringLiteral("負債グループ%1計").arg(g), 3, 1, 1});
            for (int k = 0; k < 25; ++k) {
                Acct a{code5(base + 10 * (k + 1)), QStringLiteral("負債%1-%2").arg(g).arg(k), 0, 1, 1};
                if (g == 0) {
                    a.FlgD = 1;
                    a.subs = 40;
                    payables.push_back(add(a));
                } else if (g == 1) {
                    a.FlgH = 51 + k;  // borrowed through its code's line, repaid through its FlgH
                    liabilitiesByFlgH.push_back(add(a));
                } else {
                    add(a);
                }
            }
        }
        add({code5(29000), QStringLiteral("負債の部合計"), 4, 1, 1});
        add({code5(31000), QStringLiteral("繰越収支差額"), 0, 1, 1, 0, 110});
        add({code5(31100), QStringLiteral("前期繰越"), 0, 1, 1, 0, 112});
        add({code5(31200), QStringLiteral("翌期繰越"), 0, 1, 1, 0, 119});
        add({code5(39000), QStringLiteral("負債及び純資産の部合計"), 5, 1, 1});
        // Activity: three sections, each with a receipts and a payments subsection.
        for (int s = 0; s < 3; ++s) {
            const int base = 40000 + s * 20000;
            add({code5(base), QStringLiteral("第%1区分").arg(s + 1), 10, 2, 1});
            add({code5(base + 1000), QStringLiteral("収入の部"), 9, 2, 1});
            for (int k = 0; k < 90; ++k) {
                Acct a{code5(base + 1010 + 10 * k), QStringLiteral("収入%1-%2").arg(s).arg(k), 0, 2, 1};
                // Fund-flow rows of borrowings: fed by the fund link, never posted to directly.
                if (s == 2 && k >= 60 && k < 85) a.FlgH = 51 + (k - 60);
                // Every receipt row joins its section's list, but only the rows without FlgH can
                // be drawn as a voucher's revenue.
                const int i = add(a);
                sectionRevenues[s].push_back(i);
                if (!a.FlgH) revenues.push_back(i);
            }
            add({code5(base + 9000), QStringLiteral("収入計"), 4, 2, 1});
            add({code5(base + 10000), QStringLiteral("支出の部"), 9, 2, 0});
            for (int k = 0; k < 90; ++k) {
                Acct a{code5(base + 10010 + 10 * k), QStringLiteral("支出%1-%2").arg(s).arg(k), 0, 2, 0};
                // Section 3's payment rows 60 … 89 get FlgH 21 … 50, the same values that the
                // assets of group 2 carry.
                if (s == 2 && k >= 60) a.FlgH = 21 + (k - 60);  // fund-flow row of asset purchases
                const int i = add(a);
                sectionExpenses[s].push_back(i);
                if (!a.FlgH) expenses.push_back(i);
                // Only section 1's first twenty payment rows get ratios that spread over
                // departments.
                if (s == 0 && k < 20) apportioned.push_back(i);
            }
            add({code5(base + 18000), QStringLiteral("支出計"), 4, 2, 0});
            add({code5(base + 19900), QStringLiteral("収支差額"), 6, 2, 1});
        }
        add({code5(99950), QStringLiteral("対の行(31)"), 0, 3, 1, 0, 31});
        add({code5(99960), QStringLiteral("対の行(30)"), 0, 3, 1, 0, 30});

        // Fund lines: receipts (side 1) then payments (side 0).
        int sno = 0;
        auto line = [&](const QString& name, int flgA, int flgC, int flgH, const QString& code) {
            // The pre-increment makes the SNo values 10, 20, … in the order the lines are added.
            lines.push_back({sno += 10, name, flgA, flgC, flgH, code});
        };
        // Only the first 48 of each section's 90 receipt rows get a fund line of their own.
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 48; ++k) {
                const Acct& a = rows[std::size_t(sectionRevenues[s][std::size_t(k)])];
                line(a.name + QStringLiteral("収入"), 0, 1, 0, a.code);
            }
        for (int i : receivables) line(rows[std::size_t(i)].name + QStringLiteral("回収収入"), 0, 1, 0, rows[std::size_t(i)].code);
        for (int i : liabilitiesByFlgH) line(rows[std::size_t(i)].name + QStringLiteral("収入"), 0, 1, 0, rows[std::size_t(i)].code);
        // A sale line carries its asset's FlgH and no code.
        for (int i : assetsByFlgH) line(QStringLiteral("売却収入%1").arg(rows[std::size_t(i)].FlgH), 0, 1, rows[std::size_t(i)].FlgH, QString());
        line(QStringLiteral("特別収入1"), 0, 1, 0, QStringLiteral("-1011"));
        line(QStringLiteral("特別収入2"), 0, 1, 0, QStringLiteral("-1020"));
        line(QStringLiteral("前年度繰越支払資金"), 0, 1, 0, QStringLiteral("#1020"));
        line(QStringLiteral("収入の部合計"), 4, 1, 0, QString());
        // Mirrors the receipts: the first 48 payment rows of each section.
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 48; ++k) {
                const Acct& a = rows[std::size_t(sectionExpenses[s][std::size_t(k)])];
                line(a.name + QStringLiteral("支出"), 0, 0, 0, a.code);
            }
        for (int i : payables) line(rows[std::size_t(i)].name + QStringLiteral("支払支出"), 0, 0, 0, rows[std::size_t(i)].code);
        for (int i : assetsByFlgH) line(rows[std::size_t(i)].name + QStringLiteral("取得支出"), 0, 0, 0, rows[std::size_t(i)].code);
        // A repayment line carries its liability's FlgH and no code.
        for (int i : liabilitiesByFlgH) line(QStringLiteral("返済支出%1").arg(rows[std::size_t(i)].FlgH), 0, 0, rows[std::size_t(i)].FlgH, QString());
        line(QStringLiteral("特別支出1"), 0, 0, 0, QStringLiteral("-0011"));
        line(QStringLiteral("特別支出2"), 0, 0, 0, QStringLiteral("-0012"));
        line(QStringLiteral("特別支出3"), 0, 0, 0, QStringLiteral("-0020"));
        line(QStringLiteral("翌年度繰越支払資金"), 0, 0, 0, QStringLiteral("#0020"));
        line(QStringLiteral("支出の部合計"), 4, 0, 0, QString());
    }
};

// Linear search over the six codes of kTotals.
bool isTotal(int code)
{
    for (int t : kTotals)
        if (t == code) return true;
    return false;
}

// The description a line of this account gets: one of a few texts of the account.
QString description(QRandomGenerator& rng, int account)
{
    // Each account draws from three neighbouring text numbers: account 100 gives 700, 701 or 702.
    // An even number uses the first form (700 gives label 14, 700 / 50), an odd one uses the
    // second.
    const int t = (account * 7 + int(rng.bounded(3))) % kTexts;
    return t % 2 == 0 ? QStringLiteral("ラベル%1／内容%2").arg(t / 50).arg(t)
                      : QStringLiteral("摘要%1").arg(t);
}

// OK, DONE and ROW all count as success, so one helper serves open, exec and step; any other code
// prints SQLite's message for db and ends the program with code 2.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

}  // namespace

// Every value comes from one generator seeded with options.seed, in a fixed order of calls. The
// same seed and line count therefore give the same year, and moving any random draw changes every
// value drawn after it, the journal included.
Year generateYear(Database& aaa, const YearOptions& options)
{
    QRandomGenerator rng(options.seed);
    Year year;
    // Splits codes 1 … 40 by kTotals into 6 total and 34 input departments.
    for (int d = 1; d <= kDepartments; ++d) (isTotal(d) ? year.totals : year.inputs).push_back(d);

    pel::schema::TMakeTable::MakeTableA(aaa);
    // One ratio column per department, bumon1 … bumon40, added after MakeTableA has made the
    // table.
    for (int d = 1; d <= kDepartments; ++d)
        aaa.addColumn(QStringLiteral("anbunwari"), pel::db::Int(QStringLiteral("bumon%1").arg(d)));
    const Chart chart;
    year.accounts = int(chart.rows.size());
    year.fundLines = int(chart.lines.size());

    Transaction tx(aaa);
    aaa.exec(QStringLiteral("INSERT INTO head (PM1, PM2, PM4, \"会計期首\", \"自期日\", \"至期日\") "
                            "VALUES (1, 1, 0, '2024-04-01', '2024-04-01', '2025-03-31')"));
    aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F4) VALUES (0, '法人', 0)"));
    // Total departments get F1 NULL and F4 1; input departments get F1 1 and F4 2; every one gets
    // F12 1.
    for (int d = 1; d <= kDepartments; ++d)
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES (?,?,?,?,1)"),
                 {d, (isTotal(d) ? QStringLiteral("合計%1") : QStringLiteral("部門%1")).arg(d),
                  isTotal(d) ? QVariant() : QVariant(1), isTotal(d) ? 1 : 2});

    // The chart, its fund lines and sub-accounts, and every department's copies.
    const QString insK = QStringLiteral(
        "INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgG, FlgH) VALUES (?,?,?,?,?,?,?,?)");
    const QString insMK = QStringLiteral(
        "INSERT INTO Mkamoku (B_ID, code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgG, FlgH, \"期首繰越\", "
        "\"予算\", \"当初予算\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    const QString insK2 = QStringLiteral(
        "INSERT INTO kamoku2 (SNo, \"科目名\", FlgA, FlgB, FlgC, FlgH, code) VALUES (?,?,?,2,?,?,?)");
    const QString insMK2 = QStringLiteral(
        "INSERT INTO Mkamoku2 (B_ID, SNo, \"科目名\", FlgA, FlgB, FlgC, FlgH, code, \"予算\") "
        "VALUES (?,?,?,?,2,?,?,?,?)");
    const QString insH = QStringLiteral(
        "INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\") VALUES (?,?,?)");
    const QString insMH = QStringLiteral(
        "INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, \"補助科目名\", \"期首繰越\") VALUES (?,?,?,?,?)");
    // The shared chart and its sub-accounts are written once; the per-department copies follow
    // below.
    for (const Acct& a : chart.rows) {
        aaa.exec(insK, {a.code, a.name, a.FlgA, a.FlgB, a.FlgC, flag(a.FlgD), flag(a.FlgG), flag(a.FlgH)});
        for (int s = 1; s <= a.subs; ++s) {
            const QString h = QString::number(s).rightJustified(3, QLatin1Char('0'));
            aaa.exec(insH, {a.code, h, QStringLiteral("補助%1").arg(h)});
            ++year.subAccounts;
        }
    }
    for (const FundRow& l : chart.lines)
        aaa.exec(insK2, {l.SNo, l.name, l.FlgA, l.FlgC, flag(l.FlgH), l.code.isEmpty() ? QVariant() : QVariant(l.code)});
    // Departments 0 … 40 each get a full copy of the chart, of the sub-accounts and of the fund
    // lines. Only input departments get random openings and budgets; department 0 and the totals
    // get NULL.
    for (int b = 0; b <= kDepartments; ++b) {
        const bool input = b != 0 && !isTotal(b);
        for (const Acct& a : chart.rows) {
            const bool posting = a.FlgA == 0 && input;
            QVariant opening, budget;
            // FlgB 1 posting rows get an opening balance below 5,000,000 and FlgB 2 rows get a
            // budget below 2,000,000; the same budget is written to both budget columns.
            if (posting && a.FlgB == 1) opening = double(rng.bounded(5'000'000));
            if (posting && a.FlgB == 2) budget = double(rng.bounded(2'000'000));
            aaa.exec(insMK, {b, a.code, a.name, a.FlgA, a.FlgB, a.FlgC, flag(a.FlgD), flag(a.FlgG),
                             flag(a.FlgH), opening, budget, budget});
            for (int s = 1; s <= a.subs; ++s) {
                const QString h = QString::number(s).rightJustified(3, QLatin1Char('0'));
                aaa.exec(insMH, {b, a.code, h, QStringLiteral("補助%1").arg(h),
                                 input ? QVariant(double(rng.bounded(100'000))) : QVariant()});
            }
        }
        for (const FundRow& l : chart.lines)
            aaa.exec(insMK2, {b, l.SNo, l.name, l.FlgA, l.FlgC, flag(l.FlgH),
                              l.code.isEmpty() ? QVariant() : QVariant(l.code),
                              input && l.FlgA == 0 ? QVariant(double(rng.bounded(1'000'000))) : QVariant()});
    }

    // Ratios: every activity posting account has a row; 20 of them hand out over 20 departments.
    {
        // Column order matters: apportionedGroupByFloorSeconds reads department k's ratio at
        // column k + 5 and skips the first six columns.
        QStringList cols{QStringLiteral("code"), QStringLiteral("\"科目名\""), QStringLiteral("FlgA"),
                         QStringLiteral("FlgB"), QStringLiteral("FlgC"), QStringLiteral("\"合計\"")};
        for (int d = 1; d <= kDepartments; ++d) cols << QStringLiteral("bumon%1").arg(d);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        const QString ins = QStringLiteral("INSERT INTO anbunwari (%1) VALUES (%2)")
                                .arg(cols.join(','), marks.join(','));
        for (std::size_t i = 0; i < chart.rows.size(); ++i) {
            const Acct& a = chart.rows[i];
            // Only activity posting rows get a ratio row (FlgB 2, FlgA 0), 540 in all.
            if (a.FlgB != 2 || a.FlgA != 0) continue;
            std::vector<int> ratio(kDepartments + 1, 0);
            int total = 0;
            // A partial Fisher–Yates shuffle picks 20 distinct input departments. The first 19 get
            // 30 … 59 per mille each, and the 20th gets what is left of 1000: if the 19 sum to
            // 850, it gets 150. Every other ratio row stays all zero, with a total of 0.
            if (std::find(chart.apportioned.begin(), chart.apportioned.end(), int(i)) != chart.apportioned.end()) {
                std::vector<int> pick = year.inputs;
                for (int k = 0; k < 20; ++k) {
                    const int j = k + int(rng.bounded(quint32(pick.size() - std::size_t(k))));
                    std::swap(pick[std::size_t(k)], pick[std::size_t(j)]);
                    ratio[std::size_t(pick[std::size_t(k)])] = k < 19 ? 30 + int(rng.bounded(30)) : 0;
                    total += ratio[std::size_t(pick[std::size_t(k)])];
                }
                ratio[std::size_t(pick[19])] = 1000 - total;
                total = 1000;
            }
            QVariantList v{a.code, a.name, a.FlgA, a.FlgB, a.FlgC, total};
            for (int d = 1; d <= kDepartments; ++d) v << ratio[std::size_t(d)];
            aaa.exec(ins, Params(v));
        }
    }

    // The journal: vouchers of 1 to 6 lines (3.5 on average) of valid shapes.
    const QString insJ = QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, "
        "Rkingaku, tekiyou1, FlgT, FlgU, FlgV, FlgW) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QDate start(2024, 4, 1);
    // Voucher numbers per department: department d numbers in its block d × 10000 + 1 … 9999 as
    // the program does, department 0 from 990000 + 1. A big year gives a department more than
    // 9,999 vouchers, which its block cannot hold; it then goes on in the block of a code no
    // department of the year has (41 and up), so that no number is taken twice and every input
    // department's numbers stay below department 0's.
    std::vector<int> next(kDepartments + 1, 0);
    // The voucher-number block each department is currently using, d × 10000 to begin with.
    std::vector<int> block(kDepartments + 1, 0);
    for (int d = 1; d <= kDepartments; ++d) block[std::size_t(d)] = d * 10000;
    int spareBlock = kDepartments + 1;
    // Example: department 7 numbers 70001 … 79999; at its 10,000th voucher it moves to 410000 and
    // goes on with 410001. Blocks 41 … 98 are the spares, and asking for one more throws.
    auto number = [&](int dept) {
        // Department 0 counts up from 990001 with no block switch.
        if (dept == 0) return 990000 + ++next[0];
        int& n = next[std::size_t(dept)];
        if (n == 9999) {
            if (spareBlock * 10000 >= 990000)
                throw std::runtime_error("synthetic year: more vouchers than the department blocks hold");
            block[std::size_t(dept)] = spareBlock++ * 10000;
            n = 0;
        }
        return block[std::size_t(dept)] + ++n;
    };
    auto pick = [&](const std::vector<int>& v) { return v[rng.bounded(quint32(v.size()))]; };
    // NULL for an account without sub-accounts, otherwise a random code from "001" up to its
    // count.
    auto sub = [&](int account) -> QVariant {
        const Acct& a = chart.rows[std::size_t(account)];
        if (!a.subs) return {};
        return QString::number(1 + int(rng.bounded(quint32(a.subs)))).rightJustified(3, QLatin1Char('0'));
    };
    int written = 0;
    // A voucher's line count is cut to the lines still missing, so written ends exactly at
    // options.lines.
    while (written < options.lines) {
        // About one voucher in ten belongs to department 0, and each of its lines posts an
        // apportioned expense against a fund.
        const bool shared = rng.bounded(10) == 0;
        const int dept = shared ? 0 : pick(year.inputs);
        // The voucher number, date and the U and V flags are drawn once and shared by all its
        // lines, which differ in Sub_No 1 … count.
        const int sno = number(dept);
        const QString date = start.addDays(int(rng.bounded(365))).toString(Qt::ISODate);
        const QVariant U = rng.bounded(20) == 0 ? QVariant(1) : QVariant();
        const QVariant V = rng.bounded(50) == 0 ? QVariant(1) : QVariant();
        const int count = std::min(1 + int(rng.bounded(6)), options.lines - written);
        for (int n = 1; n <= count; ++n) {
            int dr = 0, cr = 0;
            if (shared) {
                dr = pick(chart.apportioned);
                cr = pick(chart.funds);
            } else {
                // The shapes' shares in percent, in order: 30, 35, 8, 7, 5, 3, 3, 1, 2, 2, 2, 2.
                const quint32 shape = rng.bounded(100);
                if (shape < 30) { dr = pick(chart.funds); cr = pick(chart.revenues); }
                else if (shape < 65) { dr = pick(chart.expenses); cr = pick(chart.funds); }
                else if (shape < 73) { dr = pick(chart.expenses); cr = pick(chart.payables); }
                else if (shape < 80) { dr = pick(chart.payables); cr = pick(chart.funds); }
                else if (shape < 85) { dr = pick(chart.receivables); cr = pick(chart.revenues); }
                else if (shape < 88) { dr = pick(chart.funds); cr = pick(chart.receivables); }
                else if (shape < 91) { dr = pick(chart.assetsByFlgH); cr = pick(chart.funds); }
                else if (shape < 92) { dr = pick(chart.funds); cr = pick(chart.assetsByFlgH); }
                else if (shape < 94) { dr = pick(chart.funds); cr = pick(chart.liabilitiesByFlgH); }
                else if (shape < 96) { dr = pick(chart.liabilitiesByFlgH); cr = pick(chart.funds); }
                else if (shape < 98) { dr = pick(chart.roles); cr = pick(chart.payables); }
                else { dr = pick(chart.funds); cr = pick(chart.funds); }
            }
            // Both sides get the same amount, 100 … 2,000,099, so every line balances.
            const double yen = double(100 + rng.bounded(2'000'000));
            const QVariant W = rng.bounded(100) == 0 ? QVariant(1) : QVariant();
            // The department goes into FlgT, which the floors and the ledger journal read as the
            // line's owner, with NULL or 0 meaning department 0.
            aaa.exec(insJ, {sno, n, date, chart.rows[std::size_t(dr)].code, chart.rows[std::size_t(cr)].code,
                            sub(dr), sub(cr), yen, yen, description(rng, dr), dept, U, V, W});
            ++written;
        }
    }
    year.journalLines = written;
    // For each side, lines whose expression mod 5 is below taxSidesInFive get a flag 0 … 12, and
    // the CASE without ELSE leaves the others NULL. With taxSidesInFive 2, a side is flagged where
    // its expression mod 5 is 0 or 1.
    if (options.taxSidesInFive > 0) {
        const Params fifths{options.taxSidesInFive, options.taxSidesInFive};
        aaa.exec(QStringLiteral(
                     "UPDATE denpyou1 SET "
                     "LflgS = CASE WHEN (SNo * 7 + Sub_No * 3) % 5 < ? THEN (SNo + Sub_No) % 13 END, "
                     "RflgS = CASE WHEN (SNo * 3 + Sub_No * 7 + 1) % 5 < ? THEN (SNo * 5 + Sub_No) % 13 END"),
                 fifths);
        aaa.exec(QStringLiteral("UPDATE kamoku SET FlgF = CAST(code AS INTEGER) % 13 WHERE FlgB = 2"));
        aaa.exec(QStringLiteral("UPDATE Mkamoku SET FlgF = CAST(code AS INTEGER) % 13 WHERE FlgB = 2"));
    }
    tx.commit();
    return year;
}

Year prepareYear(pel::core::TDM& dm, const QString& programDir, const YearOptions& options)
{
    // The state's paths are set before DataPath() is called; openYear does the same steps on a
    // year already generated.
    dm.state().DataPathName = programDir + "/2024";
    dm.state().WorkPath = programDir + "/WKData";
    dm.DataPath();
    dm.setApportionWarnings(false);
    // Wall-clock time, printed only as information; the figures the benchmarks check are CPU time.
    QElapsedTimer g;
    g.start();
    const Year year = generateYear(dm.AAA(), options);
    pel::schema::TMakeTable::MakeTableW(dm.WWW());
    std::printf("synthetic year: %d lines, %d accounts, %d fund lines, %d sub-accounts, %zu input "
                "departments, generated in %.2f s\n",
                year.journalLines, year.accounts, year.fundLines, year.subAccounts, year.inputs.size(),
                double(g.nsecsElapsed()) / 1e9);
    return year;
}

void openYear(pel::core::TDM& dm, const QString& programDir)
{
    dm.state().DataPathName = programDir + "/2024";
    dm.state().WorkPath = programDir + "/WKData";
    dm.DataPath();
    dm.setApportionWarnings(false);
}

// Copies the data journal into floorFolder/tables.db, spread to `rows` lines. The setup before c0
// is not timed; the count, read, inserts and commit are.
double journalFloorSeconds(const QString& dataFile, const QString& floorFolder, qint64 rows)
{
    {
        // Made in its own block so that f is gone before the raw connection opens the same file.
        Database f;
        pel::db::OpenOptions o;
        o.fullSync = false;
        f.open(floorFolder, o);
        pel::schema::TMakeTable::MakeTableW(f);
    }
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    check(sqlite3_open_v2(dataFile.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr), src, "open");
    check(sqlite3_open_v2((floorFolder + "/tables.db").toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE,
                          nullptr), dst, "open");
    check(sqlite3_exec(dst, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                       nullptr), dst, "pragma");

    const double c0 = processCpuSeconds();
    // Empties the work journal inside the timed transaction, so a repeated call does not add to
    // the previous copy.
    check(sqlite3_exec(dst, "BEGIN IMMEDIATE; DELETE FROM denpyou1;", nullptr, nullptr, nullptr), dst, "begin");
    sqlite3_stmt* count = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT COUNT(*) FROM denpyou1", -1, &count, nullptr), src, "count");
    sqlite3_step(count);
    const qint64 n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);

    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No", -1, &sel, nullptr), src, "select");
    check(sqlite3_prepare_v2(dst, "INSERT INTO denpyou1 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &ins, nullptr), dst, "insert");
    qint64 i = 0;
    const int cols = sqlite3_column_count(sel);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        // Spreads `rows` over n source lines with integer division. With n 4 and rows 10 the
        // copies are 2, 3, 2, 3. With no source lines the loop never runs, so n is never divided
        // by.
        const qint64 copies = (i + 1) * rows / n - i * rows / n;
        for (qint64 c = 0; c < copies; ++c) {
            for (int k = 0; k < cols; ++k) sqlite3_bind_value(ins, k + 1, sqlite3_column_value(sel, k));
            sqlite3_bind_int64(ins, 14, c);  // FlgT keeps the work key unique
            check(sqlite3_step(ins), dst, "step");
            sqlite3_reset(ins);
        }
        ++i;
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    const double s = processCpuSeconds() - c0;
    sqlite3_close(src);
    sqlite3_close(dst);
    return s;
}

// Copies the work journal into a fresh file that has its own table definition. The indexes are
// built after the rows, and the copy, indexes and commit are timed.
double workJournalFloorSeconds(const QString& workFile, const QString& floorFolder)
{
    QDir().mkpath(floorFolder);
    const QString file = floorFolder + "/journal.db";
    QFile::remove(file);
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db,
          "open");
    // Single quotes in the path are doubled so that it stays one SQL string literal.
    const QByteArray attach = "ATTACH " + QByteArray("'") + workFile.toUtf8().replace("'", "''") + "' AS w";
    check(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db,
          "pragma");
    check(sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr), db, "attach");
    std::vector<std::string> table, indexes;
    sqlite3_stmt* st = nullptr;
    // sql IS NOT NULL leaves out the indexes SQLite makes by itself for keys, and sorting on type
    // = 'index' puts the table's statement first.
    check(sqlite3_prepare_v2(db,
                             "SELECT type, sql FROM w.sqlite_master WHERE tbl_name = 'denpyou1' AND sql IS NOT NULL"
                             " ORDER BY type = 'index'",
                             -1, &st, nullptr),
          db, "schema");
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        (type == "table" ? table : indexes).push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    // Anything other than exactly one table statement ends the program with code 2 before timing.
    if (table.size() != 1) {
        std::fprintf(stderr, "floor: the work journal's layout was not found\n");
        std::exit(2);
    }
    check(sqlite3_exec(db, table.front().c_str(), nullptr, nullptr, nullptr), db, "create");
    const double c0 = processCpuSeconds();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    check(sqlite3_exec(db, "INSERT INTO main.denpyou1 SELECT * FROM w.denpyou1 ORDER BY SNo, Sub_No, FlgT", nullptr,
                       nullptr, nullptr),
          db, "copy");
    for (const std::string& ix : indexes) check(sqlite3_exec(db, ix.c_str(), nullptr, nullptr, nullptr), db, "index");
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double s = processCpuSeconds() - c0;
    sqlite3_close(db);
    return s;
}

// Copies each named table of the work file row by row into an empty floor_ table. The tables are
// made outside the timing and the copy runs inside one timed transaction.
double tableFloorSeconds(const QString& workFile, const QString& floorFolder,
                         const std::vector<QString>& tables)
{
    sqlite3* dst = nullptr;
    check(sqlite3_open_v2((floorFolder + "/tables.db").toUtf8().constData(), &dst,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), dst, "open");
    check(sqlite3_exec(dst, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                       nullptr), dst, "pragma");
    check(sqlite3_exec(dst, ("ATTACH '" + workFile.toStdString() + "' AS w").c_str(), nullptr, nullptr,
                       nullptr), dst, "attach");
    for (const QString& t : tables) {
        const std::string name = Database::quoteIdent(QStringLiteral("floor_") + t).toStdString();
        // DROP first so each round starts empty; CREATE TABLE AS with WHERE 0 takes the columns
        // and no rows.
        check(sqlite3_exec(dst, ("DROP TABLE IF EXISTS main." + name + "; CREATE TABLE main." + name
                                 + " AS SELECT * FROM w." + Database::quoteIdent(t).toStdString()
                                 + " WHERE 0").c_str(),
                           nullptr, nullptr, nullptr), dst, "create");
    }
    const double c0 = processCpuSeconds();
    check(sqlite3_exec(dst, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), dst, "begin");
    for (const QString& t : tables) {
        sqlite3_stmt* sel = nullptr;
        sqlite3_stmt* ins = nullptr;
        const std::string src = "SELECT * FROM w." + Database::quoteIdent(t).toStdString();
        check(sqlite3_prepare_v2(dst, src.c_str(), -1, &sel, nullptr), dst, "select");
        const int cols = sqlite3_column_count(sel);
        std::string marks;
        for (int k = 0; k < cols; ++k) marks += k ? ",?" : "?";
        const std::string insert = "INSERT INTO main."
                                   + Database::quoteIdent(QStringLiteral("floor_") + t).toStdString()
                                   + " VALUES (" + marks + ")";
        check(sqlite3_prepare_v2(dst, insert.c_str(), -1, &ins, nullptr), dst, "insert");
        while (sqlite3_step(sel) == SQLITE_ROW) {
            for (int k = 0; k < cols; ++k) sqlite3_bind_value(ins, k + 1, sqlite3_column_value(sel, k));
            check(sqlite3_step(ins), dst, "step");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(sel);
        sqlite3_finalize(ins);
    }
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    const double s = processCpuSeconds() - c0;
    sqlite3_close(dst);
    return s;
}

// Times SQLite alone doing the trial balance's sums for `members`: the ratio table is built, then
// the grouped query is read through. The number of account rows is stored in *accounts when it is
// given.
double apportionedGroupByFloorSeconds(const QString& dataFile, const std::vector<int>& members,
                                      qint64* accounts)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    QStringList in;
    for (int m : members) in << QString::number(m);
    // An empty member list becomes -1, so the IN lists stay valid SQL and match no department.
    const std::string memberList = in.isEmpty() ? std::string("-1") : in.join(QLatin1Char(',')).toStdString();

    const double cpu0 = processCpuSeconds();
    check(sqlite3_exec(db,
                       "CREATE TEMP TABLE floor_ratio (code TEXT, dept INTEGER, ratio INTEGER);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr), db, "ratio table");
    // anbunwari: code, 科目名, FlgA, FlgB, FlgC, 合計, then department k's per-mille at k + 5.
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM anbunwari", -1, &sel, nullptr), db, "anbunwari");
    check(sqlite3_prepare_v2(db, "INSERT INTO temp.floor_ratio VALUES (?,?,?)", -1, &ins, nullptr), db, "insert");
    const int cols = sqlite3_column_count(sel);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        // Column c holds department c − 5, so column 6 is bumon1. Zero ratios are left out, so an
        // account has ratio rows only when some department gets a share.
        for (int c = 6; c < cols; ++c) {
            const int ratio = sqlite3_column_int(sel, c);
            if (ratio == 0) continue;
            sqlite3_bind_value(ins, 1, sqlite3_column_value(sel, 0));
            sqlite3_bind_int(ins, 2, c - 5);
            sqlite3_bind_int(ins, 3, ratio);
            check(sqlite3_step(ins), db, "step");
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "CREATE INDEX temp.floor_ratio_code ON floor_ratio(code, dept); COMMIT;", nullptr,
                       nullptr, nullptr), db, "ratio index");

    // Member departments' own lines count in full. Department-0 lines are split by the ratios of
    // Lcode, or of Rcode when Lcode has none, and truncated to whole yen: 1,000,000 at 45 per
    // mille gives 45,000 to each side. MATERIALIZED makes SQLite compute the shares once for both
    // uses.
    const std::string sql =
        "WITH shares AS MATERIALIZED ("
        "  SELECT d.Lcode AS Lcode, d.Rcode AS Rcode,"
        "         CAST(CASE WHEN r.code = d.Lcode THEN d.Lkingaku ELSE d.Rkingaku END * r.ratio / 1000"
        "              AS INTEGER) AS S"
        "  FROM denpyou1 d JOIN temp.floor_ratio r"
        "    ON r.code = CASE WHEN EXISTS (SELECT 1 FROM temp.floor_ratio x WHERE x.code = d.Lcode)"
        "                     THEN d.Lcode ELSE d.Rcode END"
        "  WHERE COALESCE(d.FlgT, 0) = 0 AND r.dept IN (" + memberList + "))"
        "SELECT code, SUM(dr), SUM(cr) FROM ("
        "  SELECT Lcode AS code, Lkingaku AS dr, 0 AS cr FROM denpyou1 WHERE FlgT IN (" + memberList + ")"
        "  UNION ALL SELECT Rcode, 0, Rkingaku FROM denpyou1 WHERE FlgT IN (" + memberList + ")"
        "  UNION ALL SELECT Lcode, S, 0 FROM shares WHERE S <> 0"
        "  UNION ALL SELECT Rcode, 0, S FROM shares WHERE S <> 0"
        ") GROUP BY code";
    sqlite3_stmt* q = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr), db, "group by");
    qint64 rows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++rows;
    sqlite3_finalize(q);
    const double s = processCpuSeconds() - cpu0;
    sqlite3_close(db);
    if (accounts) *accounts = rows;
    return s;
}

// Sets the selection fields to department 0 directly, without the member dialog.
void makeCorporationTotalCurrent(pel::core::SharedState& st)
{
    st.CurBumonNo = 0;
    st.CurBumonCode = QStringLiteral("0");
    st.SelBumonNo = 0;
    st.InputBumon = 0;
    st.BumonF4 = 0;
}

// Follows chooseBumon. When it asks for no members, the result is whether it selected; otherwise
// the stored members are prepared and saved, and the save decides the result.
bool selectCorporationTotalAsTheMenuDoes(pel::core::TDM& dm)
{
    const pel::core::BumonChoice choice = pel::core::chooseBumon(dm, 0, false);
    if (choice != pel::core::BumonChoice::NeedsMembers) return choice == pel::core::BumonChoice::Selected;
    pel::core::TotalMembers members = pel::core::storedMembers(dm.AAA(), dm.state());
    pel::core::prepareMembers(members, dm.state());
    return pel::core::saveTotalMembers(dm.AAA(), dm.WWW(), dm.state(), members).saved;
}

// Writes one ledger transaction per journal line, ordered by date, and returns the count or -1.
// Accounts are D<department>:<code>, and an empty code becomes "none".
qint64 writeLedgerJournal(pel::db::Database& aaa, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return -1;
    QTextStream ts(&out);
    pel::db::Query q = aaa.query(QStringLiteral(
        "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, COALESCE(FlgT,0) FROM denpyou1 ORDER BY hizuke, SNo, Sub_No"));
    qint64 written = 0;
    while (q.next()) {
        // The debit amount is rounded half away from zero: 1234.5 gives 1235 and -1234.5 gives
        // -1235. The second posting is its negative, so each transaction balances.
        const qint64 yen = q.toCurrency(5).toDouble() >= 0 ? qint64(q.toCurrency(5).toDouble() + 0.5)
                                                          : -qint64(-q.toCurrency(5).toDouble() + 0.5);
        const QString dept = QString::number(q.toInt(6));
        ts << q.toDate(2).toString(QStringLiteral("yyyy/MM/dd")) << " V" << q.toInt(0) << "-" << q.toInt(1) << "\n"
           << "    D" << dept << ":" << (q.toString(3).isEmpty() ? QStringLiteral("none") : q.toString(3)) << "  "
           << yen << "\n"
           << "    D" << dept << ":" << (q.toString(4).isEmpty() ? QStringLiteral("none") : q.toString(4)) << "  "
           << -yen << "\n\n";
        ++written;
    }
    // A journal cut short (a full disk) would time the tool over part of the postings.
    ts.flush();
    if (ts.status() != QTextStream::Ok || !out.flush()) return -1;
    return written;
}

namespace {

double secondsOf(const timeval& tv)
{
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

// The user and system time of the child processes waited for so far.
double childrenCpuSeconds()
{
    // RUSAGE_CHILDREN counts only children that have ended and been waited for.
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return secondsOf(u.ru_utime) + secondsOf(u.ru_stime);
}

}  // namespace

double processCpuSeconds()
{
    timespec ts{};
    // CPU time of every thread of this process, SQLite's work included; child processes are not
    // counted.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double cpuSecondsOf(const std::function<void()>& fn)
{
    const double c0 = processCpuSeconds();
    fn();
    return processCpuSeconds() - c0;
}

// The side that runs first swaps each round (ours then floor, floor then ours, …), so neither
// always follows the other's cache effects. The least of each side is kept.
Least leastInTurn(int rounds, const std::function<double()>& ours, const std::function<double()>& floor)
{
    Least l;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            l.ours = std::min(l.ours, ours());
            l.floor = std::min(l.floor, floor());
        } else {
            l.floor = std::min(l.floor, floor());
            l.ours = std::min(l.ours, ours());
        }
    }
    return l;
}

double peakMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

bool resetPeak()
{
    // "5" sets the high-water mark back to what the process holds now (Linux 4.0 and later).
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // True only when the file opened and its one byte was written.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Runs this executable again with args and returns its whole standard output. A child that fails
// or is killed ends this program with code 2.
QByteArray runThisProgram(const QStringList& args)
{
    // Not QProcess: this program's own executable, and its output read whole.
    std::vector<QByteArray> bytes;
    // bytes keeps the arguments' storage alive while argv points into it, until execv.
    for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv{const_cast<char*>("bench")};
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) std::exit(2);
    // Flushed before fork so that text buffered in stdout is not written a second time by the
    // child.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv("/proc/self/exe", argv.data());
        // Reached only when execv fails; 127 then counts as a failed run.
        _exit(127);
    }
    // The parent closes its write end, so read sees end of file once the child exits.
    close(out[1]);
    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The scratch disk's room beside it: a run that ran out of it fails at any step.
        const QStorageInfo disk(QDir::tempPath());
        std::fprintf(stderr, "the run of %s failed (%.1f GiB free on the scratch disk)\n",
                     qPrintable(args.join(QLatin1Char(' '))), double(disk.bytesAvailable()) / (1 << 30));
        std::exit(2);
    }
    return text;
}

// Runs ledger's balance report on a journal written from aaa. installed stays false when ledger is
// not found, and exitCode is -1 when the journal could not be written.
LedgerRun runLedgerBalance(pel::db::Database& aaa, const QString& folder)
{
    LedgerRun r;
    const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    if (ledger.isEmpty()) return r;
    r.installed = true;
    const QString file = folder + QStringLiteral("/journal.ledger");
    r.transactions = writeLedgerJournal(aaa, file);
    if (r.transactions < 0) {
        r.exitCode = -1;
        return r;
    }
    QProcess p;
    QElapsedTimer t;
    const double childrenBefore = childrenCpuSeconds();
    t.start();
    p.start(ledger, {QStringLiteral("-f"), file, QStringLiteral("balance")});
    p.waitForFinished(-1);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    // CPU time from the difference in RUSAGE_CHILDREN around the wait, so any other child waited
    // for in between is counted as well.
    r.cpuSeconds = childrenCpuSeconds() - childrenBefore;
    r.exitCode = p.exitCode();
    return r;
}

bool ledgerInstalled(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Returns the CPU time of one ledger balance run, or -1 when the tool is missing, fork fails or it
// exits non-zero.
double ledgerBalanceCpuSeconds(const QString& journalFile, const char* program)
{
    const QByteArray tool = QFile::encodeName(QStandardPaths::findExecutable(QString::fromLatin1(program)));
    const QByteArray file = QFile::encodeName(journalFile);
    if (tool.isEmpty()) return -1;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Its report is not wanted, only its time.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execl(tool.constData(), program, "-f", file.constData(), "balance", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    rusage u{};
    // wait4 gives the rusage of this one child, so other children do not enter the figure.
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return secondsOf(u.ru_utime) + secondsOf(u.ru_stime);
}

}  // namespace pel::bench

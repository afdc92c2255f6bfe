// The departmental breakdown on a small chart of the fixture's departments (corporation total:
// columns 部門1 … 部門4, 部門0, naitori, kei): openings, budgets, section bands, posting windows,
// elimination lines, the period choices, roll-ups, subtotal columns and the final clean-up.
#include "EngineYear.h"

#include "engine/Breakdown.h"
#include "engine/Calc5.h"
#include "engine/EngineError.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Database;

namespace {

// One expected value in a breakdown work table; the text "<no row>" matches what cell() returns
// when no row has the key.
struct Cell {
    const char* table;  // utiwake or utiwake2
    int kubun;
    const char* key;     // code (utiwake) or SNo (utiwake2)
    const char* column;
    const char* value;   // "" = empty, "<no row>"
};

// A work-journal line of the chart; FlgT is the department, and L and R are whole amounts that
// addVouchers stores as doubles.
struct Voucher {
    int SNo;
    const char* date;
    int FlgT;
    const char* Lcode;
    const char* Rcode;
    qint64 L;
    QVariant R;  // null: empty credit amount
    const char* LHcode = "";
    QVariant FlgU = QVariant();
};

// Replaces the fixture's chart and journal with a small chart and ends by selecting department 0,
// so every case runs on the same openings and budgets.
class UtiwakeChart : public EngineYear {
protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        for (const char* t : {"kamoku", "kamoku2", "Mkamoku", "Mkamoku2", "denpyou1"})
            aaa().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        const QVariant n;
        // The columns are code, name, FlgA, FlgB, FlgC, FlgG, FlgH; n stands for a NULL flag.
        const QList<QVariantList> accounts = {
            {"1110", "現金預金", 0, 1, 0, 1, 10},     {"1200", "拠点区分間貸付金", 0, 1, 0, n, n},
            {"1900", "資産合計", 4, 1, 0, n, n},      {"2110", "未払金", 0, 1, 1, n, n},
            {"2600", "特別勘定", 0, 1, 1, 925, n},    {"3100", "繰越収支差額", 0, 1, 1, 110, n},
            {"3900", "負債純資産合計", 5, 1, 1, n, n}, {"4100", "収入の部", 10, 2, 1, n, n},
            {"4110", "寄付金の部", 9, 2, 1, n, n},    {"4150", "寄付金", 0, 2, 1, n, n},
            {"4160", "特別振替", 0, 2, 0, 11, n},     {"4190", "前年度繰越収支差額", 0, 2, 1, 112, n},
            {"4200", "支出の部", 10, 2, 0, n, n},     {"4205", "人件費の部", 9, 2, 0, n, n},
            {"4210", "人件費", 0, 2, 0, n, n},        {"4220", "雑費", 0, 2, 0, n, 999},
            {"4290", "支出計", 4, 2, 0, n, n},        {"4900", "収支差額", 6, 2, 1, n, n},
        };
        for (const QVariantList& a : accounts)
            aaa().exec("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgH) VALUES (?,?,?,?,?,?,?)",
                       pel::db::Params(a));
        aaa().exec("INSERT INTO kamoku2 (SNo, \"科目名\", FlgA, FlgB, FlgC, code, FlgH) VALUES "
                   "(10, '寄付金収入', 0, 2, 1, '4150', NULL), (80, '前年度繰越支払資金', 0, 2, 1, '#1020', NULL), "
                   "(90, '収入計', 4, 2, 1, NULL, NULL), (110, '人件費支出', 0, 2, 0, '4210', NULL), "
                   "(120, '雑支出', 0, 2, 0, '4220', 999), (180, '翌年度繰越支払資金', 0, 2, 0, '#0020', NULL), "
                   "(190, '支出計', 4, 2, 0, NULL, NULL)");
        // The B_ID 0 and B_ID 1 rows carry 999 amounts that no expected cell contains, so a cell
        // reading 999 would show that those rows were taken.
        aaa().exec("INSERT INTO Mkamoku (B_ID, code, FlgB, FlgG, FlgH, \"期首繰越\", \"予算\", \"次年度予算\") VALUES "
                   "(2, '1110', 1, 1, 10, 5000, NULL, NULL), (3, '1110', 1, 1, 10, 2000, NULL, NULL), "
                   "(2, '1200', 1, NULL, NULL, 300, NULL, NULL), (3, '1200', 1, NULL, NULL, 200, NULL, NULL), "
                   "(2, '3100', 1, 110, NULL, 5000, NULL, NULL), (2, '4150', 2, NULL, NULL, NULL, 100, 200), "
                   "(1, '4150', 2, NULL, NULL, NULL, 999, 999), (0, '1110', 1, 1, 10, 999, NULL, NULL)");
        aaa().exec("INSERT INTO Mkamoku2 (B_ID, SNo, FlgB, \"予算\") VALUES (2, 10, 2, 100)");
        select(0);
    }

    void addVouchers(const std::vector<Voucher>& vouchers)
    {
        // Writes to the work folder's journal, which the breakdown reads, and clears it first so
        // cases don't add up.
        www().exec("DELETE FROM denpyou1");
        for (const Voucher& v : vouchers)
            www().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, Lkingaku, Rkingaku, FlgT, FlgU) "
                       "VALUES (?,1,?,?,?,?,?,?,?,?)",
                       {v.SNo, v.date, v.Lcode, v.Rcode, QString::fromUtf8(v.LHcode), double(v.L),
                        v.R.isNull() ? QVariant() : QVariant(v.R.toDouble()), v.FlgT, v.FlgU});
    }

    QString cell(const Cell& c)
    {
        // The table name goes into the SQL unquoted. utiwake2 rows are keyed by SNo and utiwake
        // rows by code; a NULL reads as "".
        const bool fund = QByteArray(c.table) == "utiwake2";
        pel::db::Query q = www().query(QStringLiteral("SELECT %1 FROM %2 WHERE kubun=? AND %3=?")
                                           .arg(Database::quoteIdent(c.column), c.table,
                                                fund ? QStringLiteral("SNo") : QStringLiteral("code")),
                                       {c.kubun, c.key});
        if (!q.next()) return QStringLiteral("<no row>");
        return q.isNull(0) ? QString() : q.value(0).typeId() == QMetaType::Double ? q.toCurrency(0).toString()
                                                                                   : q.toString(0);
    }

    // K is the fiscal-year start and [S, E] is May–June, so a date between K and S is before the
    // period but within the year.
    const QDate K{2024, 4, 1}, S{2024, 5, 1}, E{2024, 6, 30};
};

// RG3 goes to utiwakeCreateTable; SeiriMode and Flg999Out are copied into the shared state before
// each run.
struct RunCase {
    const char* name;
    int RG3;
    std::vector<Voucher> vouchers;
    std::vector<Cell> cells;
    int SeiriMode = 0;
    bool Flg999Out = true;
};

using utiwakeRun = UtiwakeChart;

TEST_F(utiwakeRun, OpeningsWindowsEliminationAndRollUps)
{
    const QVariant n;
    const Voucher expense{1, "2024-05-10", 2, "4210", "1110", 1000, 1000};
    // Dated 2024-04-20, which lies between K and S.
    const Voucher early{1, "2024-04-20", 2, "4210", "1110", 1000, 1000};
    const RunCase cases[] = {
        {"RG3 1: an expense of department 2 in the period, from nothing", 1, {expense},
         {{"utiwake", 1, "4210", "部門2", "1000"}, {"utiwake", 1, "4210", "部門1", "1000"},
          {"utiwake", 1, "4210", "部門3", "0"}, {"utiwake", 1, "4210", "部門0", "1000"},
          {"utiwake", 1, "4210", "naitori", "0"}, {"utiwake", 1, "4210", "kei", "1000"},
          {"utiwake", 1, "4210", "chk", "1"}, {"utiwake", 1, "1110", "部門2", "-1000"},
          {"utiwake", 1, "1110", "部門3", "0"}, {"utiwake", 1, "3100", "部門2", "-1000"},
          {"utiwake", 1, "4190", "部門2", "0"}, {"utiwake", 1, "4290", "部門2", "1000"},
          {"utiwake", 1, "4900", "部門2", "-1000"}, {"utiwake", 1, "3900", "部門2", "-1000"},
          {"utiwake2", 1, "110", "部門2", "1000"}, {"utiwake2", 1, "80", "部門2", "5000"},
          {"utiwake2", 1, "80", "部門3", "2000"}, {"utiwake2", 1, "180", "部門2", "4000"},
          {"utiwake2", 1, "180", "kei", "6000"}, {"utiwake2", 1, "90", "部門2", "5000"},
          {"utiwake2", 1, "190", "部門2", "5000"},
          // budgets, and the total's own copy left out
          {"utiwake", 2, "4150", "部門2", "100"}, {"utiwake", 3, "4150", "部門2", "200"},
          {"utiwake", 2, "4150", "部門1", "100"}, {"utiwake2", 2, "10", "部門2", "100"},
          // section numbers and bands in every kubun; headings and empty rows
          {"utiwake", 1, "4150", "G1", "1"}, {"utiwake", 3, "4150", "G1", "1"},
          {"utiwake", 1, "4210", "G1", "2"}, {"utiwake", 1, "1110", "G1", ""},
          {"utiwake", 1, "4150", "G2", "1"}, {"utiwake", 1, "4210", "G2", "2"},
          {"utiwake", 1, "4200", "G2", "1"}, {"utiwake", 1, "1110", "G2", ""},
          {"utiwake", 1, "4110", "chk", "1"}, {"utiwake", 1, "4110", "部門2", ""},
          {"utiwake", 1, "4110", "kei", ""}, {"utiwake", 1, "2110", "chk", "0"},
          {"utiwake", 1, "2110", "部門2", "0"}, {"utiwake", 1, "2110", "kei", "0"},
          {"utiwake", 1, "4220", "部門2", "0"}, {"utiwake2", 1, "120", "部門2", "0"}}},
        {"RG3 1: the same line before the period feeds the fund line only", 1, {early},
         {{"utiwake", 1, "4210", "部門2", "0"}, {"utiwake", 1, "1110", "部門2", "0"},
          {"utiwake2", 1, "110", "部門2", "1000"}, {"utiwake2", 1, "180", "部門2", "4000"}}},
        {"RG3 0: before the period the account rows take it too, on the openings", 0, {early},
         {{"utiwake", 1, "4210", "部門2", "1000"}, {"utiwake", 1, "1110", "部門2", "4000"},
          {"utiwake", 1, "1110", "部門3", "2000"}, {"utiwake", 1, "1110", "部門1", "6000"},
          {"utiwake", 1, "1110", "部門0", "6000"}, {"utiwake", 1, "3100", "部門2", "4300"},
          {"utiwake", 1, "3100", "部門3", "2200"}, {"utiwake", 1, "4190", "部門2", "5000"},
          {"utiwake", 2, "4190", "部門2", "5000"}, {"utiwake", 3, "4190", "部門2", "5000"},
          {"utiwake", 1, "1200", "部門2", "300"}, {"utiwake", 1, "1200", "naitori", "-500"},
          {"utiwake", 1, "1200", "kei", "0"}, {"utiwake2", 1, "180", "部門2", "4000"}}},
        {"an elimination line of -1000 on the expense goes to naitori", 1,
         {expense, {1, "2024-05-10", 999, "4210", "1110", -1000, n}},
         {{"utiwake", 1, "4210", "naitori", "-1000"}, {"utiwake", 1, "4210", "部門0", "1000"},
          {"utiwake", 1, "4210", "kei", "0"}, {"utiwake2", 1, "110", "naitori", "-1000"},
          {"utiwake2", 1, "110", "kei", "0"}}},
        {"a line of a department without a column is not posted", 1,
         {{1, "2024-05-10", 7, "4210", "1110", 1000, 1000}},
         {{"utiwake", 1, "4210", "kei", "0"}, {"utiwake2", 1, "110", "kei", "0"}}},
        {"SeiriMode 1: an adjusting line is not posted at all", 1,
         {{1, "2024-05-10", 2, "4210", "1110", 1000, 1000, "", 1}},
         {{"utiwake", 1, "4210", "部門2", "0"}, {"utiwake2", 1, "110", "部門2", "0"}}, 1},
        {"sub-account 925 goes to the remembered 925 row", 0,
         {{1, "2024-05-10", 2, "4160", "1110", 1000, 1000, "925"}},
         {{"utiwake", 1, "4160", "部門2", "1000"}, {"utiwake", 1, "2600", "部門2", "1000"}}},
        {"RG3 1 remembers no row: 925 finds nothing", 1,
         {{1, "2024-05-10", 2, "4160", "1110", 1000, 1000, "925"}},
         {{"utiwake", 1, "4160", "部門2", "1000"}, {"utiwake", 1, "2600", "部門2", "0"}}},
        {"Flg999Out False: rows with FlgH 999 are gone from both tables", 1, {expense},
         {{"utiwake", 1, "4220", "部門2", "<no row>"}, {"utiwake", 2, "4220", "部門2", "<no row>"},
          {"utiwake2", 1, "120", "部門2", "<no row>"}, {"utiwake", 1, "4210", "部門2", "1000"}},
         0, false},
    };
    for (const RunCase& c : cases) {
        // Each case reuses the fixture's chart; the journal and shared state are reset per case,
        // and NaitoriMode is held at 0.
        SCOPED_TRACE(c.name);
        addVouchers(c.vouchers);
        st().SeiriMode = c.SeiriMode;
        st().Flg999Out = c.Flg999Out;
        st().NaitoriMode = 0;
        pel::engine::TCalc5 calc5(**dm);
        // The steps run in the breakdown's order: create, Calc1, Calc2, Calc3 and the zero pass.
        calc5.utiwakeCreateTable(c.RG3, true);
        const auto result = calc5.utiwakeCalc1(K, S, E, true);
        calc5.utiwakeCalc2();
        calc5.utiwakeCalc3();
        calc5.utiwakeZero();
        EXPECT_TRUE(result.invalidVouchers.isEmpty()) << result.invalidVouchers.join('\n').toStdString();
        for (const Cell& x : c.cells)
            EXPECT_EQ(cell(x), QString::fromUtf8(x.value)) << x.table << " " << x.kubun << " " << x.key << " " << x.column;
    }
}

TEST_F(utiwakeRun, SubAccountOutOfRangeStopsThePostingAndKeepsNothingOfIt)
{
    // Three sub-account codes on 4160 ("900", empty and "9x") are each expected to stop the
    // posting with the same message.
    for (const char* hcode : {"900", "", "9x"}) {
        SCOPED_TRACE(hcode);
        addVouchers({{1, "2024-05-10", 2, "4210", "1110", 1000, 1000},
                     {2, "2024-05-10", 2, "4160", "1110", 1000, 1000, hcode}});
        pel::engine::TCalc5 calc5(**dm);
        calc5.utiwakeCreateTable(0, true);
        try {
            calc5.utiwakeCalc1(K, S, E, true);
            ADD_FAILURE() << "not stopped";
        } catch (const pel::engine::EngineError& e) {
            EXPECT_EQ(e.message(), "補助科目コードに不正がありましたので、この処理を終了して伝票入力画面に入って"
                                   "\"伝票点検\"で確認してください。");
        }
        // After the throw there must be no open transaction on the work database.
        EXPECT_FALSE(www().inTransaction());
        // The valid first voucher isn't kept either: its cells are NULL, not 1000.
        EXPECT_EQ(cell({"utiwake", 1, "4210", "部門2", ""}), "");
        EXPECT_EQ(cell({"utiwake2", 1, "110", "部門2", ""}), "");
    }
}

TEST_F(utiwakeRun, MissingFundLineIsReportedAndPostingGoesOn)
{
    // A loan with a link number that no fund line carries: paying it from cash is an invalid
    // voucher.
    aaa().exec("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgH) VALUES ('1500', '貸付金', 0, 1, 0, 50)");
    addVouchers({{5, "2024-05-10", 2, "1500", "1110", 300, 300}, {6, "2024-05-11", 2, "4210", "1110", 1000, 1000}});
    pel::engine::TCalc5 calc5(**dm);
    calc5.utiwakeCreateTable(1, true);
    const auto result = calc5.utiwakeCalc1(K, S, E, true);
    EXPECT_EQ(result.invalidVouchers,
              QStringList{"伝票番号5枝番1には不正な伝票が含まれていますので、資金収支の集計が正しくできません。。"});
    EXPECT_EQ(cell({"utiwake2", 1, "110", "部門2", ""}), "1000");
    EXPECT_EQ(cell({"utiwake", 1, "1500", "部門2", ""}), "300");
}

TEST_F(utiwakeRun, InterSectionBalanceSheetRowsByTheLevelOfTheTotal)
{
    // Calls createBreakdownTables directly with each BumonF4 level, re-creating the tables on each
    // call. At levels 0 and 1 the 1200 row eliminates −500; at level 2 it eliminates nothing. 部門2
    // keeps 300 in every case.
    const auto map = pel::engine::loadBumonColumns(aaa());
    for (const auto& [level, naitori] : {std::pair{0, "-500"}, std::pair{1, "-500"}, std::pair{2, ""}}) {
        SCOPED_TRACE(level);
        pel::engine::BreakdownOptions o;
        o.BumonF4 = level;
        pel::engine::createBreakdownTables(aaa(), www(), map, o);
        EXPECT_EQ(cell({"utiwake", 1, "1200", "naitori", ""}), QString::fromUtf8(naitori));
        EXPECT_EQ(cell({"utiwake", 1, "1200", "部門2", ""}), "300");
        // Mode 2 eliminates nothing here.
        o.NaitoriMode = 2;
        pel::engine::createBreakdownTables(aaa(), www(), map, o);
        EXPECT_EQ(cell({"utiwake", 1, "1200", "naitori", ""}), "");
    }
}

}  // namespace

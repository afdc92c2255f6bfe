// Statement lines: the totals, special rows and row figures of tiny charts, the completion of the
// tables, and the label stripping of rolled-up names.
#include "EngineYear.h"

#include "masters/chart/LabelStrip.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Database;

namespace {

// A chart row: table "kamoku" (key code) or "kamoku2" (key SNo); flags; amounts "列=値 列=値".
struct ChartRow {
    // Either "kamoku" or "kamoku2". insert() and cell() only test for "kamoku2", which switches
    // the key column to SNo, so any other name is handled like "kamoku" with code as its key.
    const char* table;
    const char* key;
    const char* name;
    // A QVariant rather than an int, so a row can pass the null `none` and leave FlgA NULL in the
    // table, as the completion case does for row 90050.
    QVariant FlgA;
    int FlgB, FlgC, FlgE, FlgG, FlgH;
    // Space-separated column=value pairs. An empty string adds no columns, and the same column
    // repeated would be inserted twice.
    const char* amounts;
};

// The expected text of one cell after the run ("" = empty).
struct Expect {
    const char* table;
    const char* key;
    const char* column;
    // Compared against the text cell() returns: currency as its string, 比 and 実績比 with four
    // decimals, NULL as the empty string, and a missing row as "<no row>".
    const char* value;
};

// One chart scenario: the rows written before the run and the cells checked after it.
struct StatementCase {
    const char* name;
    std::vector<ChartRow> rows;
    bool complete;  // CalcC after Calc2
    std::vector<Expect> cells;
};

// Test fixture: it empties the chart tables, writes a case's rows straight into them, runs Calc2
// and optionally CalcC, then reads single cells back as text.
class StatementChart : public EngineYear {
protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        // The chart starts empty, so only the rows a test inserts feed Calc2.
        clear();
    }
    void clear()
    {
        // hojokamoku is emptied too, although nothing here inserts into it, so no subsidiary rows
        // from the base year take part.
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku"}) www().exec(QStringLiteral("DELETE FROM %1").arg(t));
    }
    void insert(const std::vector<ChartRow>& rows)
    {
        for (const ChartRow& r : rows) {
            const QString table = QString::fromUtf8(r.table);
            const bool fund = table == "kamoku2";
            // Every row sets the key, the name and six flags. The amount columns are appended
            // after these, so cols and values stay matched position by position.
            QStringList cols{fund ? "SNo" : "code", "科目名", "FlgA", "FlgB", "FlgC", "FlgE", "FlgG", "FlgH"};
            // A kamoku2 key becomes an integer SNo, so "100" is stored as 100. A kamoku code stays
            // text.
            QVariantList values{fund ? QVariant(QString::fromUtf8(r.key).toInt()) : QVariant(QString::fromUtf8(r.key)),
                                QString::fromUtf8(r.name), r.FlgA, r.FlgB, r.FlgC, r.FlgE, r.FlgG, r.FlgH};
            // SkipEmptyParts lets an amount string be empty or contain doubled spaces without
            // producing a bad column.
            for (const QString& a : QString::fromUtf8(r.amounts).split(' ', Qt::SkipEmptyParts)) {
                const QStringList kv = a.split('=');
                cols << kv[0];
                bool isNumber = false;
                // "借方=200" stores the integer 200, while "借方=abc" fails toLongLong and stores the
                // text abc. This is how the carry test plants a figure that is not money.
                const qint64 n = kv[1].toLongLong(&isNumber);
                values << (isNumber ? QVariant(n) : QVariant(kv[1]));
            }
            // Column names are quoted identifiers because most are Japanese. Values are bound
            // through '?' placeholders in the same order as cols.
            QStringList quoted, marks;
            for (const QString& c : cols) {
                quoted << Database::quoteIdent(c);
                marks << "?";
            }
            www().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(',')),
                       pel::db::Params(values));
        }
    }
    // Reads the cell chosen by table, key and column, and turns it into text that can be compared.
    QString cell(const Expect& e)
    {
        const QString table = QString::fromUtf8(e.table);
        // The key column follows the same kamoku2/SNo rule as insert(). The key is bound as text
        // even when the column is SNo.
        pel::db::Query q = www().query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                           .arg(Database::quoteIdent(QString::fromUtf8(e.column)), table,
                                                table == "kamoku2" ? "SNo" : "code"),
                                       {QString::fromUtf8(e.key)});
        if (!q.next()) return QStringLiteral("<no row>");
        if (q.isNull(0)) return QString();
        const QString column = QString::fromUtf8(e.column);
        // Ratios are floating point and compared to four decimals. For example, 貸方 90 against 予算
        // 100 gives "90.0000".
        if (column == "比" || column == "実績比") return QString::number(q.toDouble(0), 'f', 4);
        // Names are text and must not go through the currency conversion that every other column
        // gets.
        if (column == "科目名") return q.toString(0);
        return q.toCurrency(0).toString();
    }
    // Runs one case from an empty chart: Calc2, then CalcC only when complete is set. The same
    // kind of rows can then be checked both before and after completion.
    void run(const StatementCase& c)
    {
        // A failure names its case, and every mismatching cell also prints its table, key and
        // column.
        SCOPED_TRACE(c.name);
        // Clearing again here keeps earlier cases in the same test from leaving rows behind.
        clear();
        insert(c.rows);
        calc().Calc2(false);
        if (c.complete) calc().CalcC();
        for (const Expect& e : c.cells)
            EXPECT_EQ(cell(e), QString::fromUtf8(e.value)) << e.table << " " << e.key << " " << e.column;
    }
};

using Calc2Totals = StatementChart;

// A null QVariant, for rows that must have no FlgA value at all.
const QVariant none;

// In the second case, middle total 10000 gets 借方 30 from the two FlgE rows (10 + 20). Block total
// 19000 gets 70 from all three posting rows (10 + 20 + 40).
TEST_F(Calc2Totals, TinyCharts)
{
    // In the first case, balancing row 31000 is expected to take 前残高 400 (asset 1000 minus
    // liability 600). It takes the other rows' movements crosswise: 借方 50 and 貸方 200, giving 残高
    // 150. Its 残高合計 is 550 (1200 minus 650), and its own 予算 of 9 ends up as 0.
    const StatementCase cases[] = {
        {"balancing row of the balance sheet",
         {{"kamoku", "11100", "資産A", 0, 1, 0, 0, 0, 0, "前残高=1000 借方=200"},
          {"kamoku", "21100", "負債B", 0, 1, 1, 0, 0, 0, "前残高=600 貸方=50"},
          {"kamoku", "31000", "繰越", 0, 1, 1, 0, 110, 0, "予算=9 前年実績=9"}},
         false,
         {{"kamoku", "31000", "前残高", "400"}, {"kamoku", "31000", "借方", "50"},
          {"kamoku", "31000", "貸方", "200"}, {"kamoku", "31000", "残高", "150"},
          {"kamoku", "31000", "残高合計", "550"}, {"kamoku", "31000", "予算", "0"},
          {"kamoku", "11100", "残高合計", "1200"}}},
        {"middle total holds its small accounts only; the block total every posting row",
         {{"kamoku", "10000", "中計M", 1, 1, 0, 0, 0, 0, ""},
          {"kamoku", "10100", "x", 0, 1, 0, 1, 0, 0, "借方=10"},
          {"kamoku", "10200", "y", 0, 1, 0, 1, 0, 0, "借方=20"},
          {"kamoku", "10300", "z", 0, 1, 0, 0, 0, 0, "借方=40"},
          {"kamoku", "19000", "資産合計", 4, 1, 0, 0, 0, 0, ""}},
         false,
         {{"kamoku", "10000", "借方", "30"}, {"kamoku", "19000", "借方", "70"}}},
        {"semi-major, major and block totals",
         {{"kamoku", "40000", "T3", 3, 2, 1, 0, 0, 0, ""},
          {"kamoku", "40100", "T2a", 2, 2, 1, 0, 0, 0, ""},
          {"kamoku", "40200", "a", 0, 2, 1, 0, 0, 0, "貸方=5"},
          {"kamoku", "40300", "T2b", 2, 2, 1, 0, 0, 0, ""},
          {"kamoku", "40400", "b", 0, 2, 1, 0, 0, 0, "貸方=7"},
          {"kamoku", "40900", "T4", 4, 2, 1, 0, 0, 0, ""}},
         false,
         {{"kamoku", "40100", "貸方", "5"}, {"kamoku", "40300", "貸方", "7"},
          {"kamoku", "40000", "貸方", "12"}, {"kamoku", "40900", "貸方", "12"}}},
        {"difference total of the activity statement; its ratio",
         {{"kamoku", "41000", "収入r", 0, 2, 1, 0, 0, 0, "予算=100 貸方=90"},
          {"kamoku", "51000", "支出e", 0, 2, 0, 0, 0, 0, "予算=70 借方=60"},
          {"kamoku", "59000", "差額D", 6, 2, 1, 0, 0, 0, ""}},
         false,
         {{"kamoku", "59000", "予算", "30"}, {"kamoku", "59000", "借方", "60"},
          {"kamoku", "59000", "貸方", "90"}, {"kamoku", "59000", "残高", "30"},
          {"kamoku", "59000", "差異", "0"}, {"kamoku", "41000", "比", "90.0000"},
          {"kamoku", "51000", "差異", "10"}}},
        {"levels 7 and 8 count since the last level 8 and since the start; 51 over activity rows",
         {{"kamoku", "11100", "現金", 0, 1, 0, 0, 0, 0, "借方=1000"},
          {"kamoku", "41000", "収入", 0, 2, 1, 0, 0, 0, "貸方=100"},
          {"kamoku", "41500", "累計51", 51, 2, 1, 0, 0, 0, ""},
          {"kamoku", "42000", "差額6", 6, 2, 1, 0, 0, 0, ""},
          {"kamoku", "43000", "収入2", 0, 2, 1, 0, 0, 0, "貸方=20"},
          {"kamoku", "44000", "差額8", 8, 2, 1, 0, 0, 0, ""},
          {"kamoku", "45000", "収入3", 0, 2, 1, 0, 0, 0, "貸方=3"},
          {"kamoku", "46000", "差額7", 7, 2, 1, 0, 0, 0, ""},
          {"kamoku", "47000", "差額8b", 8, 2, 1, 0, 0, 0, ""}},
         false,
         {{"kamoku", "41500", "貸方", "100"}, {"kamoku", "42000", "貸方", "100"},
          {"kamoku", "44000", "貸方", "120"}, {"kamoku", "46000", "貸方", "3"},
          {"kamoku", "47000", "貸方", "123"}}},
        {"a debit-side block total of the balance sheet restarts the grand total",
         {{"kamoku", "11100", "現金", 0, 1, 0, 0, 0, 0, "借方=500"},
          {"kamoku", "19000", "資産合計", 4, 1, 0, 0, 0, 0, ""},
          {"kamoku", "21100", "未払金", 0, 1, 1, 0, 0, 0, "貸方=200"},
          {"kamoku", "29000", "負債合計", 4, 1, 1, 0, 0, 0, ""},
          {"kamoku", "31100", "基本金", 0, 1, 1, 0, 0, 0, "貸方=300"},
          {"kamoku", "39000", "負債の部合計", 5, 1, 1, 0, 0, 0, ""}},
         false,
         {{"kamoku", "19000", "借方", "500"}, {"kamoku", "29000", "貸方", "200"},
          {"kamoku", "39000", "貸方", "500"}, {"kamoku", "39000", "借方", "0"}}},
        {"ratios: no budget leaves it empty, above 1000 empties it, prior year unbounded",
         {{"kamoku", "41000", "無予算", 0, 2, 1, 0, 0, 0, "貸方=90 比=55"},
          {"kamoku", "42000", "超過", 0, 2, 1, 0, 0, 0, "予算=2000 貸方=25000 前年実績=1000"},
          {"kamoku", "43000", "通常", 0, 2, 1, 0, 0, 0, "予算=200 貸方=250"},
          {"kamoku", "11100", "現金", 0, 1, 0, 0, 0, 0, "予算=200 借方=250"}},
         false,
         {{"kamoku", "41000", "比", "55.0000"}, {"kamoku", "42000", "比", ""},
          {"kamoku", "42000", "実績比", "2500.0000"}, {"kamoku", "43000", "比", "125.0000"},
          {"kamoku", "11100", "比", ""}, {"kamoku", "42000", "差異２", "24000"}}},
        {"carried rows: a 130 row takes the 131 row below it, another the whole balance sheet",
         {{"kamoku", "11100", "資産", 0, 1, 0, 0, 0, 0, "前残高=1000 借方=200"},
          {"kamoku", "21100", "負債", 0, 1, 1, 0, 0, 0, "前残高=600 貸方=50"},
                    {"kamoku", "41000", "130", 0, 3, 1, 0, 130, 0, "期首繰越=100 前年実績=77"},
          {"kamoku", "42000", "131", 0, 3, 1, 0, 131, 0, "前残高=300 借方=20 貸方=50"},
          {"kamoku", "50000", "130孤立", 0, 1, 1, 0, 130, 0, "期首繰越=0"}},
         false,
         {{"kamoku", "41000", "前残高", "100"}, {"kamoku", "41000", "借方", "20"},
          {"kamoku", "41000", "貸方", "50"}, {"kamoku", "41000", "残高", "30"},
          {"kamoku", "41000", "残高合計", "330"}, {"kamoku", "41000", "差異", "230"},
          {"kamoku", "41000", "前年実績", "0"},
          {"kamoku", "50000", "借方", "50"}, {"kamoku", "50000", "貸方", "200"},
          {"kamoku", "50000", "残高合計", "550"}, {"kamoku", "50000", "前残高", "0"}}},
        {"composed rows 152 and 153",
         {{"kamoku", "61000", "150", 0, 3, 1, 0, 150, 0, "前残高=10 借方=100"},
          {"kamoku", "62000", "151", 0, 3, 1, 0, 151, 0, "前残高=4 借方=30"},
          {"kamoku", "63000", "111", 0, 3, 1, 0, 111, 0, "借方=5"},
          {"kamoku", "64000", "152", 0, 3, 1, 0, 152, 0, ""},
          {"kamoku", "65000", "153", 0, 3, 1, 0, 153, 0, ""},
          {"kamoku", "60000", "152先頭", 0, 3, 1, 0, 152, 0, "借方=999"}},
         false,
         {{"kamoku", "64000", "借方", "35"}, {"kamoku", "64000", "前残高", "4"},
          {"kamoku", "64000", "残高", "-35"}, {"kamoku", "65000", "借方", "130"},
          {"kamoku", "65000", "前残高", "6"}, {"kamoku", "65000", "残高合計", "-64"},
          {"kamoku", "60000", "借方", "0"}}},
        {"fund statement: a zero total stays empty until completed; heading rows",
         {{"kamoku2", "100", "収入計", 4, 2, 1, 0, 0, 0, ""},
          {"kamoku2", "110", "収入a", 0, 2, 1, 0, 0, 0, "予算=500 貸方=400"},
          {"kamoku2", "120", "収入計", 4, 2, 1, 0, 0, 0, ""},
          {"kamoku2", "200", "支出b", 0, 2, 0, 0, 0, 0, "予算=300 借方=100"},
          {"kamoku2", "210", "支出計", 4, 2, 0, 0, 0, 0, ""},
          {"kamoku2", "300", "差額", 6, 2, 1, 0, 0, 0, ""},
          {"kamoku", "90000", "見出し9", 9, 1, 0, 0, 0, 0, "期首繰越=5"},
          {"kamoku", "90100", "見出し10", 10, 1, 0, 0, 0, 0, ""}},
         false,
         {{"kamoku2", "100", "貸方", ""}, {"kamoku2", "120", "貸方", "400"},
          {"kamoku2", "120", "比", "80.0000"}, {"kamoku2", "210", "借方", "100"},
          {"kamoku2", "300", "予算", "200"}, {"kamoku2", "300", "残高", "300"},
          {"kamoku2", "300", "残高合計", "300"}}},
        {"completion",
         {{"kamoku2", "100", "収入計", 4, 2, 1, 0, 0, 0, ""},
          {"kamoku2", "110", "収入a", 0, 2, 1, 0, 0, 0, "貸方=400"},
          {"kamoku2", "150", "見出し", 9, 2, 1, 0, 0, 0, "予算=7"},
          {"kamoku", "41000", "収入", 0, 2, 1, 0, 0, 0, "貸方=90"},
          {"kamoku", "90000", "見出し9", 9, 1, 0, 0, 0, 0, "期首繰越=5"},
          {"kamoku", "90050", "見出し空", none, 1, 0, 0, 0, 0, "期首繰越=5"},
          {"kamoku", "90100", "見出し10", 10, 1, 0, 0, 0, 0, ""}},
         true,
         {{"kamoku2", "100", "貸方", "0"}, {"kamoku2", "110", "比", "0.0000"},
          {"kamoku2", "150", "予算", ""}, {"kamoku", "41000", "比", ""},
          {"kamoku", "41000", "当初予算", "0"}, {"kamoku", "41000", "差異２", "90"},
          {"kamoku", "90000", "期首繰越", ""}, {"kamoku", "90000", "残高", ""},
          {"kamoku", "90050", "残高合計", ""}, {"kamoku", "90100", "残高", "0"},
          {"kamoku", "90100", "補正額３", "0"}}},
    };
    // Cases run in order on one fixture. Each run() starts from cleared tables.
    for (const StatementCase& c : cases) run(c);
}

TEST_F(Calc2Totals, NamesLoseTheirLabelsUnlessKept)
{
    // MotocyoFlg and NewYearMode are written into st() before the run. account and total are the
    // names expected afterwards.
    struct Case {
        const char* name;
        int MotocyoFlg, NewYearMode;
        const char* account;
        const char* total;
    };
    const Case cases[] = {
        {"statements", 0, 0, "　　現金", "計"},
        {"general ledger", 1, 0, "　　資産／現金", "Ａ／Ｂ／Ｃ／Ｄ／計"},
        {"new year", 0, 1, "　　資産／現金", "Ａ／Ｂ／Ｃ／Ｄ／計"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st().MotocyoFlg = c.MotocyoFlg;
        st().NewYearMode = c.NewYearMode;
        // Every roll-up step strips one label: four labels lose three.
        const StatementCase sc{c.name,
                               {{"kamoku", "11100", "　　資産／現金", 0, 1, 0, 0, 0, 0, ""},
                                {"kamoku", "19000", "Ａ／Ｂ／Ｃ／Ｄ／計", 4, 1, 0, 0, 0, 0, ""},
                                {"kamoku", "71000", "別区分／科目", 0, 3, 0, 0, 0, 0, ""}},
                               false,
                               {{"kamoku", "11100", "科目名", c.account},
                                {"kamoku", "71000", "科目名", "別区分／科目"}}};
        // run() checks 11100 and 71000. The FlgB-3 row 71000 keeps its label in all three cases.
        run(sc);
        // With either flag set, total 19000 keeps its full name. Otherwise it keeps only the last
        // two parts, Ｄ／計, and posting row 11100 loses its one label but keeps its full-width
        // indentation.
        EXPECT_EQ(cell({"kamoku", "19000", "科目名", ""}),
                  c.MotocyoFlg || c.NewYearMode ? QString::fromUtf8(c.total) : QStringLiteral("Ｄ／計"));
    }
    // The chained assignment resets both flags at once.
    st().MotocyoFlg = st().NewYearMode = 0;
}

TEST_F(Calc2Totals, CarryGivingFigureThatIsNotMoneyIsReportedAndSkipped)
{
    // The 131 row holds the text "abc" in 借方, which insert() stores as a string. The 130 row above
    // it takes its figures from that row.
    insert({{"kamoku", "41000", "130", 0, 3, 1, 0, 130, 0, ""},
            {"kamoku", "42000", "131", 0, 3, 1, 0, 131, 0, "前残高=300 借方=abc 貸方=50"},
            {"kamoku", "43000", "末尾", 0, 3, 1, 0, 0, 0, ""}});
    // Calc2's return value is the list of messages it reports. The test is called directly here
    // rather than through run() so that this list can be inspected.
    const QStringList messages = calc().Calc2(false);
    // The message names the column by its index in kamoku's field list. The index is therefore
    // looked up rather than fixed, and it stays -1 if no field is called 借方.
    int position = -1;
    const auto fields = www().fields("kamoku");
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == QStringLiteral("借方")) position = i;
    // Exactly one message is expected: "1", the field index and "abc", separated by two spaces.
    EXPECT_EQ(messages, QStringList{QStringLiteral("1  %1  abc").arg(position)});
    // The numeric 貸方 of the 131 row still reaches the 130 row, so only the bad figure is skipped.
    EXPECT_EQ(cell({"kamoku", "41000", "貸方", ""}), "50");
    EXPECT_EQ(cell({"kamoku", "41000", "借方", ""}), "0");  // the balance sheet's (empty) sum
}

// surashdori drops the text up to and including the first ／. Leading half-width or full-width
// spaces are kept, and a name with no ／ comes back unchanged.
TEST(LabelStrip, FirstLabelGoesIndentationStays)
{
    const std::pair<QString, QString> cases[] = {
        {"　　ラベル／現金", "　　現金"},
        {" ラベル／現金", " 現金"},
        {"現金", "現金"},
        {"Ａ／Ｂ／現金", "Ｂ／現金"},
        {"／現金", "現金"},
        {"　　", "　　"},
    };
    // On failure, the input string is printed next to the mismatch.
    for (const auto& [in, out] : cases) EXPECT_EQ(pel::chart::surashdori(in), out) << in.toStdString();
}

}  // namespace

namespace {

// ---- statements of the fixture year ------------------------------------------------------------

class Calc2Year : public EngineYear {
protected:
    // Renders cells like StatementChart::cell, but has no 科目名 branch, so every column here other
    // than 比 and 実績比 is read as currency.
    QString cell(const char* table, const char* key, const char* column)
    {
        const QString t = QString::fromUtf8(table);
        pel::db::Query q = www().query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                           .arg(Database::quoteIdent(QString::fromUtf8(column)), t,
                                                t == "kamoku2" ? "SNo" : "code"),
                                       {QString::fromUtf8(key)});
        if (!q.next()) return QStringLiteral("<no row>");
        if (q.isNull(0)) return QString();
        const QString c = QString::fromUtf8(column);
        if (c == "比" || c == "実績比") return QString::number(q.toDouble(0), 'f', 4);
        return q.toCurrency(0).toString();
    }
};

// department is passed to select(). The cases cover 0 to 4, with 0 labelled the corporation total.
struct YearCase {
    const char* name;
    int department;
    std::vector<Expect> cells;
};

TEST_F(Calc2Year, StatementsOfTheFixtureYear)
{
    // K is passed as both start dates to Calc1 and makeDenpyouAndPost, and end as the period's
    // last day.
    const QDate K(2024, 4, 1), end(2025, 3, 31);
    // For department 2, row 59900 shows how the figures fit together: 予算 6020000 minus 残高合計
    // 4699598 gives 差異 1320402, and 4699598 / 6020000 × 100 gives 比 78.0664.
    const YearCase cases[] = {
        {"department 2", 2,
         {{"kamoku", "11100", "残高合計", "9799598"}, {"kamoku", "21100", "残高合計", "1100000"},
          {"kamoku", "31000", "前残高", "4000000"}, {"kamoku", "31000", "借方", "1500402"},
          {"kamoku", "31000", "貸方", "6200000"}, {"kamoku", "31000", "残高合計", "8699598"},
          {"kamoku", "39000", "借方", "1700402"}, {"kamoku", "39000", "貸方", "6500000"},
          {"kamoku", "39000", "残高合計", "9799598"}, {"kamoku", "19000", "残高合計", "9799598"},
          {"kamoku", "41000", "差異", "500000"}, {"kamoku", "41000", "比", "92.3077"},
          {"kamoku", "51000", "差異", "-20001"}, {"kamoku", "51000", "比", "104.1669"},
          {"kamoku", "52000", "比", ""}, {"kamoku", "59000", "比", "270.9171"},
          {"kamoku", "59900", "予算", "6020000"}, {"kamoku", "59900", "残高合計", "4699598"},
          {"kamoku", "59900", "差異", "1320402"}, {"kamoku", "59900", "比", "78.0664"},
          {"kamoku", "40000", "残高合計", "0"},
          {"kamoku2", "90", "残高合計", "11000000"}, {"kamoku2", "190", "残高合計", "11000000"},
          {"kamoku2", "180", "残高合計", "9799598"}}},
        {"department 3", 3, {{"kamoku", "11100", "残高合計", "4699601"}, {"kamoku", "59900", "残高合計", "1649601"}}},
        {"department 4", 4,
         {{"kamoku", "11100", "残高合計", "2299801"}, {"kamoku", "43000", "比", ""},
          {"kamoku", "59900", "残高合計", "299801"}}},
        {"corporation total", 0,
         {{"kamoku", "11100", "残高合計", "16799000"}, {"kamoku", "11100", "前残高", "10000000"},
          {"kamoku", "11100", "借方", "8500000"}, {"kamoku", "11100", "貸方", "1701000"},
          {"kamoku", "21100", "残高合計", "1150000"}, {"kamoku", "31000", "残高合計", "15649000"},
          {"kamoku", "49000", "残高合計", "8500000"}, {"kamoku", "59000", "残高合計", "1851000"},
          {"kamoku", "59900", "残高合計", "6649000"}, {"kamoku2", "90", "残高合計", "18500000"},
          {"kamoku2", "190", "残高合計", "18500000"}}},
        {"total 1", 1, {{"kamoku", "11100", "残高合計", "14499199"}, {"kamoku", "59900", "残高合計", "6349199"}}},
    };
    // The stages in turn, and the one pass that posts a total's work journal as it is built.
    for (const bool onePass : {false, true}) {
        // Each case repeats the whole chain after select(), so one department's figures are
        // rebuilt from its own data and not from the previous case's tables.
        for (const YearCase& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(onePass ? "one pass" : "stages in turn");
            select(c.department);
            // Both paths are checked against the same expected cells. The one call has to leave
            // the tables just as makeDenpyou, CreateTable and Calc1 called in turn do.
            if (onePass) {
                calc().makeDenpyouAndPost(false, K, K, end, false);
            } else {
                calc().makeDenpyou();
                calc().CreateTable(false);
                calc().Calc1(K, K, end, false);
            }
            // Calc2 must report no messages on the base year's data. CalcC then completes the
            // tables before any cell is read.
            EXPECT_TRUE(calc().Calc2(false).isEmpty());
            calc().CalcC();
            for (const Expect& e : c.cells)
                EXPECT_EQ(cell(e.table, e.key, e.column), QString::fromUtf8(e.value)) << e.table << " " << e.key << " " << e.column;
        }
    }
}

}  // namespace

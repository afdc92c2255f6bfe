// Internal-transaction elimination and the department-column map on the fixture's departments:
// the side rules, the folding of apportioned lines, the three marking modes, and the columns,
// captions and levels of the breakdown.
#include "EngineYear.h"

#include "core/dm/SharedState.h"
#include "engine/BumonColumns.h"
#include "engine/Calc5.h"
#include "engine/Elimination.h"
#include "engine/EngineError.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Database;

namespace {

// A work-journal line: department FlgT, the two accounts, the amount on both sides, the mark.
struct Line {
    int SNo, Sub_No, FlgT;
    const char* Lcode;
    const char* Rcode;
    qint64 amount;
    // A QVariant, so a case can leave the mark NULL, as the unmarked line in the mode-0 case does.
    QVariant FlgW;
    const char* tekiyou = "";
};

class NaitoriDenpyou : public EngineYear {
protected:
    // The accounts go into aaa's kamoku. 16000 has FlgG 1 and 18000 has FlgG NULL, and the cases
    // about side rules use both.
    void SetUp() override
    {
        EngineYear::SetUp();
        // Accounts the fixture's chart lacks: a balance-sheet inter-section fund account and a
        // balance-sheet account marked as not moving funds.
        aaa().exec("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG) VALUES "
                   "('16000', '拠点区分間貸付金', 0, 1, 0, 1), ('18000', '非資金資産', 0, 1, 0, NULL)");
    }
    // Every line gets the same date and the same amount on both sides. The elimination then
    // decides which side to keep on the 999 line.
    void addLines(const std::vector<Line>& lines)
    {
        for (const Line& l : lines)
            www().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, "
                       "FlgT, FlgW) VALUES (?,?,'2024-05-01',?,?,?,?,?,?,?)",
                       {l.SNo, l.Sub_No, l.Lcode, l.Rcode, double(l.amount), double(l.amount),
                        QString::fromUtf8(l.tekiyou), l.FlgT, l.FlgW});
    }
};

struct EliminationCase {
    const char* name;
    int mode;
    std::vector<Line> lines;
    // "SNo Sub_No FlgT L R FlgW tekiyou1" of every work-journal line after the run, key order.
    QStringList journal;
    int wtbl8;  // lines selected into WTBL8
};

TEST_F(NaitoriDenpyou, SideRulesFoldingAndModes)
{
    select(0);  // corporation total: members 2, 3 (under 1) and 4
    const QVariant none;
    const EliminationCase cases[] = {
        {"mode 0: transfer expense against cash keeps the transfer only", 0,
         {{1, 1, 3, "53000", "11100", 10000, 1, "繰入"}},
         {"1 1 3 10000 10000 1 繰入", "1 1 999 -10000  1 繰入"}, 1},
        {"an apportioned line over three departments folds into one line", 0,
         {{2, 1, 2, "53000", "11100", 500, 1, "a"}, {2, 1, 3, "53000", "11100", 300, 1, "b"},
          {2, 1, 4, "53000", "11100", 200, 1, "c"}},
         {"2 1 2 500 500 1 a", "2 1 3 300 300 1 b", "2 1 4 200 200 1 c", "2 1 999 -1000  1 c"}, 3},
        {"both sides inter-section: only the fund rule applies", 0,
         {{3, 1, 2, "53000", "43000", 800, 1}, {3, 2, 2, "16000", "43000", 700, 1}},
         {"3 1 2 800 800 1 ", "3 1 999 -800 -800 1 ", "3 2 2 700 700 1 ", "3 2 999 -700 -700 1 "}, 2},
        {"a balance-sheet inter-section fund account keeps its side, cash does not", 0,
         {{4, 1, 2, "16000", "11100", 600, 1}},
         {"4 1 2 600 600 1 ", "4 1 999 -600  1 "}, 1},
        {"the non-fund mark keeps the other side; a missing account is class 0", 0,
         {{5, 1, 2, "53000", "18000", 400, 1}, {5, 2, 2, "53000", "21100", 400, 1},
          {5, 3, 2, "99999", "43000", 300, 1}},
         {"5 1 2 400 400 1 ", "5 1 999 -400 -400 1 ", "5 2 2 400 400 1 ", "5 2 999 -400  1 ",
          "5 3 2 300 300 1 ", "5 3 999  -300 1 "}, 3},
        {"mode 0 leaves unmarked lines and other marks alone", 0,
         {{6, 1, 2, "53000", "11100", 100, none}, {6, 2, 2, "53000", "11100", 100, 3}},
         {"6 1 2 100 100  ", "6 2 2 100 100 3 "}, 0},
        {"mode 1: same level-1 total 7998, different or none 9999; totals and outsiders untouched", 1,
         {{7, 1, 2, "53000", "11100", 100, 3}, {7, 2, 2, "53000", "11100", 200, 4},
          {7, 3, 3, "53000", "11100", 300, 1}, {7, 4, 2, "53000", "11100", 400, 50}},
         {"7 1 2 100 100 7998 ", "7 1 999 -100  7998 ", "7 2 2 200 200 9999 ", "7 2 999 -200  9999 ",
          "7 3 3 300 300 1 ", "7 4 2 400 400 50 "}, 2},
        {"mode 2 with nothing marked -1: the journal is unchanged", 2,
         {{8, 1, 2, "53000", "11100", 100, 1}},
         {"8 1 2 100 100 1 "}, 0},
        {"mode 2 folds the lines marked -1", 2,
         {{9, 1, 2, "53000", "11100", 100, -1}},
         {"9 1 2 100 100 -1 ", "9 1 999 -100  -1 "}, 1},
        {"no internal line at all", 0, {}, {}, 0},
    };
    for (const EliminationCase& c : cases) {
        SCOPED_TRACE(c.name);
        www().exec("DELETE FROM denpyou1");
        addLines(c.lines);
        pel::engine::eliminateInternal(aaa(), www(), c.mode, 0);
        QStringList journal;
        for (const QStringList& r : tableRows(www(), "denpyou1",
                                              {"SNo", "Sub_No", "FlgT", "Lkingaku", "Rkingaku", "FlgW", "tekiyou1"},
                                              "SNo, Sub_No, FlgT"))
            journal << r.join(' ');
        EXPECT_EQ(journal, c.journal);
        EXPECT_TRUE(www().tableExists("WTBL8"));
        EXPECT_EQ(www().rowCount("WTBL8"), c.wtbl8);
        EXPECT_FALSE(www().inTransaction());
    }
}

// TCalc5 takes the mode from st().NaitoriMode. The single marked line yields itself plus a 999
// line whose left amount is -10000.
TEST_F(NaitoriDenpyou, ThroughTheTotalsHelperWithTheYearsMode)
{
    select(0);
    st().NaitoriMode = 0;
    addLines({{1, 1, 3, "53000", "11100", 10000, 1}});
    pel::engine::TCalc5 calc5(**dm);
    calc5.naitoriDenpyou();
    EXPECT_EQ(www().rowCount("denpyou1"), 2);
    EXPECT_EQ(www().scalar("SELECT Lkingaku FROM denpyou1 WHERE FlgT=999").toDouble(), -10000.0);
}

// ---- the department-column map ---------------------------------------------------------------------

class BumonColumnMap : public EngineYear {};

// For each total, the test checks the utiwake column names, the captions and levels in the shared
// state, and the map from department code to column. BumonColumn returns -1 for the totals and for
// codes outside the list.
TEST_F(BumonColumnMap, ColumnsCaptionsAndLevelsOfTheChosenTotal)
{
    struct Case {
        const char* name;
        int total;
        QStringList fields, captions;
        std::vector<int> levels;
        std::vector<std::pair<int, int>> columns;  // department → column
    };
    const Case cases[] = {
        {"corporation total", 0,
         {"部門1", "部門2", "部門3", "部門4", "部門0", "naitori", "kei"},
         {"学校", "高校", "中学", "本部", "合計", "内部取引消去", "計"},
         {1, 2, 2, 1, 0, 0, 0},
         {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {99, -1}, {100, -1}, {-1, -1}}},
        {"total 1 lists 2 and 3 only", 1,
         {"部門2", "部門3", "部門0", "naitori", "kei"},
         {"高校", "中学", "合計", "内部取引消去", "計"},
         {2, 2, 0, 0, 0},
         {{1, -1}, {2, 0}, {3, 1}, {4, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.total);
        pel::engine::TCalc5 calc5(**dm);
        calc5.utiwakeCreateTable(0, true);
        const auto& map = calc5.bumonColumns();
        EXPECT_EQ(map.fieldNames(), c.fields);
        // The count leaves out the last two fields, naitori and kei. For the corporation total
        // that is 7 - 2 = 5.
        EXPECT_EQ(st().BumonColCount, c.fields.size() - 2);
        QStringList captions;
        std::vector<int> levels;
        for (int k = 0; k < c.fields.size(); ++k) {
            captions << st().BumonColName[std::size_t(k)];
            levels.push_back(st().BumonColLevel[std::size_t(k)]);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(levels, c.levels);
        // The caption slot just past kei must be empty, so no name left from an earlier, wider
        // total remains.
        EXPECT_TRUE(st().BumonColName[std::size_t(c.fields.size())].isEmpty());
        for (const auto& [code, column] : c.columns) EXPECT_EQ(calc5.BumonColumn(code), column) << code;
        // The amount columns are the table fields from position 8 on.
        const auto fields = www().fields("utiwake");
        // In utiwake, the department amount fields start at field index 8 and follow fieldNames in
        // order. In utiwake2, only the first of them is checked at index 8.
        for (int k = 0; k < c.fields.size(); ++k) EXPECT_EQ(fields[8 + k].name, c.fields[k]);
        EXPECT_EQ(www().fields("utiwake2")[8].name, c.fields[0]);
    }
}

// A department code of 120, or too many listed departments, must raise the message and leave
// utiwake with its earlier row count and no open transaction. The same calc5 object is reused, so
// each run reads BUMON afresh.
TEST_F(BumonColumnMap, MoreThan99DepartmentsOrACodeOf100AreRefusedBeforeAnythingIsWritten)
{
    select(0);
    pel::engine::TCalc5 calc5(**dm);
    calc5.utiwakeCreateTable(0, true);
    const qint64 rows = www().rowCount("utiwake");
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"a listed department code of 120",
         "INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES (120, '分校', 1, 1, 1)"},
        {"100 listed departments",
         "WITH RECURSIVE n(c) AS (SELECT 5 UNION ALL SELECT c+1 FROM n WHERE c<99) "
         "INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) SELECT c, 'x', 1, 1, 1 FROM n"},
    };
    // Departments added since the total was chosen, marked 集計対象: listed by the next run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the additions of the previous case before inserting, so each case tests only its
        // own rows.
        aaa().exec("DELETE FROM BUMON WHERE code>=5");
        aaa().exec(c.sql);
        try {
            calc5.utiwakeCreateTable(0, true);
            ADD_FAILURE() << "not refused";
        } catch (const pel::engine::EngineError& e) {
            EXPECT_EQ(e.message(), "集計する部門が99を超えますので、内訳表を作成できません。");
        }
        EXPECT_EQ(www().rowCount("utiwake"), rows);
        EXPECT_FALSE(www().inTransaction());
    }
    // 99 listed departments still fit.
    aaa().exec("DELETE FROM BUMON WHERE code>=99");
    // With codes from 99 up removed, the run succeeds with a count of 99. The kei caption then
    // sits at index count + 1, which is 100.
    calc5.utiwakeCreateTable(0, true);
    EXPECT_EQ(st().BumonColCount, 99);
    EXPECT_EQ(st().BumonColName[100], "計");
}

}  // namespace

// The rules of the departmental breakdown print that need no year: the filter texts, which
// department columns print, the column layout and its refusals, the names printed, the prepared
// SQL of each statement, and print A''s blank rows and vertical headings on a small Wutiwake.
#include "books/BreakdownPrint.h"
#include "common/TempDir.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/text/LibUtil.h"

#include <gtest/gtest.h>

using namespace pel::books;

// Each case gives the exact filter text for zero, major and range. In the traced cases range 0
// gives " 1=1 ", range 1 drops FlgE 1 and FlgG 510 rows, range 2 adds FlgA>=2 and range 3 adds
// FlgA>=3. Zero 1 adds (chk=1) or FlgA at or above 3, 2 or 4 depending on the case. The closing
// "or (FlgA=-1)" sits outside every and, so FlgA -1 rows pass whatever comes before it.
TEST(LevelWhere, FilterTextsOverZeroRowsMajorZeroAndRange)
{
    struct Case {
        int zero, major, range;
        const char* where;
    } cases[] = {
        {0, 0, 0, " 1=1  and ( 1=1 )and (FlgA is not null) or (FlgA=-1) "},
        {1, 0, 0, " ((chk=1) or (FlgA>=3))   and ( 1=1 )and (FlgA is not null) or (FlgA=-1) "},
        {1, 1, 2, " ((chk=1) or (FlgA>=2))   and  (FlgA>=2) and (FlgA is not null) or (FlgA=-1) "},
        {1, 2, 3, " ((chk=1) or (FlgA>=4))   and  (FlgA>=3) and (FlgA is not null) or (FlgA=-1) "},
        // "大科目の0円" does not count while zero rows print.
        {0, 2, 1, " 1=1  and  (coalesce(FlgE,0)<>1)  and coalesce(FlgG,0)<>510 and (FlgA is not null) or (FlgA=-1) "},
    };
    // SCOPED_TRACE prints the expected text, so a failing case can be told apart by its where
    // clause.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(LevelWhere(c.zero, c.major, c.range), QString::fromUtf8(c.where));
    }
}

// Runs the filter texts as real SQL, so the precedence of and and or is checked by the database
// and not just by string comparison.
TEST(LevelWhere, KeepsTheRowsItNamesOnATable)
{
    peltest::TempDir tmp;
    pel::db::Database db;
    db.open(tmp.sub(QStringLiteral("t"), true));
    db.exec(QStringLiteral("CREATE TABLE w (code TEXT, FlgA INT, FlgE INT, FlgG INT, chk INT)"));
    // Row f has no FlgA, row g has FlgA -1 and no chk, row h has FlgE 1 and row i has FlgG 510.
    // Each one is there for one clause of the filter.
    db.exec(QStringLiteral("INSERT INTO w VALUES ('a',0,NULL,NULL,1),('b',0,NULL,NULL,0),('c',3,NULL,NULL,0),"
                           "('d',4,NULL,NULL,0),('e',9,NULL,NULL,1),('f',NULL,NULL,NULL,1),('g',-1,NULL,NULL,NULL),"
                           "('h',0,1,NULL,1),('i',2,NULL,510,1),('j',2,NULL,NULL,0)"));
    // Returns the matching codes in code order, joined by commas, so each expectation is one
    // string.
    const auto codes = [&db](const QString& where) {
        QStringList out;
        for (const auto& r : db.rows(QStringLiteral("SELECT code FROM w WHERE ") + where + QStringLiteral(" ORDER BY code")))
            out << r[0].toString();
        return out.join(QLatin1Char(','));
    };
    // 大科目の0円 = 印刷しない: block totals (FlgA 4 and above) and chk = 1 rows only; the blank
    // rows of print A' always; a row without FlgA never.
    EXPECT_EQ(codes(LevelWhere(1, 2, 0)), QStringLiteral("a,d,e,g,h,i"));
    // With major 1 the threshold falls to 2: c (FlgA 3) and j (FlgA 2) join the set given by major
    // 2, even though their chk is 0.
    EXPECT_EQ(codes(LevelWhere(1, 1, 0)), QStringLiteral("a,c,d,e,g,h,i,j"));
    // Range 1 keeps every row with FlgA except h (FlgE 1) and i (FlgG 510); the zero rows b and j
    // stay because zero is 0.
    EXPECT_EQ(codes(LevelWhere(0, 0, 1)), QStringLiteral("a,b,c,d,e,g,j"));
    // Range 3 keeps FlgA 3 and above (c, d, e) and the FlgA -1 row g.
    EXPECT_EQ(codes(LevelWhere(0, 0, 3)), QStringLiteral("c,d,e,g"));
}

// The returned indices count the five department fields in field order, so 0 is 部門1 and 4 is 部門0.
TEST(SetDeptColumns, HiddenAndOutOfLevelDepartmentsPrintNoColumn)
{
    using Row = pel::core::deptsel::BumonRow;
    // Builds a BumonRow with only code, F3 and F4 set, the members this rule reads here.
    auto dept = [](int code, std::optional<int> F3, std::optional<int> F4) {
        Row r;
        r.code = code;
        r.F3 = F3;
        r.F4 = F4;
        return r;
    };
    // Department 2 has F3 1 and department 4 has F4 100; department 3's F3 0 keeps it, as does a
    // missing F3.
    const std::vector<Row> bumon{dept(0, {}, 0), dept(1, {}, 1), dept(2, 1, 2), dept(3, 0, 2), dept(4, {}, 100)};
    QStringList fields{"code", "科目名", "FlgA", "FlgB", "FlgC", "FlgE", "FlgH", "kubun",
                       "部門1", "部門2", "部門3", "部門4", "部門0", "naitori", "kei", "FlgG"};
    // Five listed departments: four members and the total column 部門0 (department 0).
    EXPECT_EQ(SetDeptColumns(fields, 5, bumon), (std::vector<int>{0, 2, 4}));
    // A department no longer in the table keeps its column.
    fields[9] = QStringLiteral("部門7");
    // The index of 部門7 now returns, because no BumonRow with code 7 is there to hide it.
    EXPECT_EQ(SetDeptColumns(fields, 5, bumon), (std::vector<int>{0, 1, 2, 4}));
}

// The traced cases fit Wc = Trunc((paper width − 80 − L) ÷ P), with the first column at X 70 and
// right = 70 + Wc × P. For example, A4 portrait with L 15 gives (210 − 80 − 15) ÷ 5 = 23 and a
// right edge of 185. A3 landscape with L 10 gives 330 ÷ 30 = 11 and a right edge of 400.
TEST(SetupBreakdownReport, ColumnWidthsByPaperOrientationAndMargin)
{
    struct Case {
        const char* name;
        bool a3, landscape;
        int L, P, Wc, right;
    } cases[] = {
        {"four departments and the total, A4 portrait, 15", false, false, 15, 5, 23, 185},
        {"one hidden: the others widen", false, false, 15, 4, 28, 182},
        {"A4 landscape", false, true, 15, 5, 40, 270},
        {"A3 portrait", true, false, 0, 3, 72, 286},
        {"A3 landscape, 30 columns", true, true, 10, 30, 11, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Width and height appear to swap with the landscape flag: A4 landscape gives Trunc(202 ÷
        // 5) = 40 and A3 portrait gives Trunc(217 ÷ 3) = 72.
        const BreakdownLayout l = breakdownLayout(c.a3, c.landscape, c.L, c.P);
        EXPECT_EQ(l.Wc, c.Wc);
        EXPECT_EQ(l.x(0), 70);
        EXPECT_EQ(l.x(1), 70 + c.Wc);
        EXPECT_EQ(l.right(), c.right);
    }
    struct Refusal {
        bool a3, landscape;
        int L, P;
        QString message;
    } refusals[] = {
        {false, false, 15, 0, kMsgNoDeptColumn},
        {true, true, 0, 31, kMsgTooManyDeptColumns},
        // Margins wider than the two characters of the edit, as a saved setting may hold them.
        {false, false, 150, 3, kMsgDeptColumnsTooWide},
        {false, false, 120, 30, kMsgDeptColumnsTooWide},  // 10 mm over 30 columns
    };
    // Each refusal must throw BreakdownRefused carrying its message; a return without a throw
    // fails through ADD_FAILURE.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message.toStdString());
        try {
            breakdownLayout(r.a3, r.landscape, r.L, r.P);
            ADD_FAILURE() << "not refused";
        } catch (const BreakdownRefused& e) {
            EXPECT_EQ(e.message(), r.message);
        }
    }
    // The message texts are pinned, because screens show these constants as they are.
    EXPECT_EQ(kMsgNoDeptColumn, QStringLiteral("印刷する部門がありません。"));
    EXPECT_EQ(kMsgTooManyDeptColumns, QStringLiteral("印刷できる部門は３０列までです。"));
    EXPECT_EQ(kMsgDeptColumnsTooWide,
              QStringLiteral("用紙の幅に部門の列が入りません。用紙、向き、左余白を見直してください。"));
}

// Checks, for each of the ten choices, the title, the form number (empty for most), the report
// template and the master SQL with the filter F put in its place. Choices 5 and 8 read utiwake2
// directly, with kubun 2 and 3, instead of a print copy.
TEST(TBumonPForm, StatementsTitlesFormsTemplatesAndSql)
{
    struct Case {
        int c;
        const char* title;
        const char* form;
        const char* tmpl;
        const char* master;
    } cases[] = {
        {0, "貸 借 対 照 表 内 訳 表", "", "BumonPForm_frxReportBS", "Select * From Wutiwake where F Order By FlgC,Code"},
        {1, "事 業 活 動 収 支 内 訳 表", "第六号様式（第24条関係）", "BumonPForm_frxReport3",
         "Select * From Wutiwake where F Order By Code"},
        {2, "資 金 収 支 内 訳 表", "第二号様式（第13条関係）", "BumonPForm_frxReportCF",
         "Select * From Wutiwake2 where F Order By SNo"},
        {3, "人 件 費 支 出 内 訳 表", "第三号様式（第14条関係）", "BumonPForm_frxReport2",
         "Select * From Wutiwake2 where F Order By SNo"},
        {4, "事 業 活 動 収 支 予 算 内 訳 表", "", "BumonPForm_frxReport3", "Select * From Wutiwake where F Order By Code"},
        {5, "資 金 収 支 予 算 内 訳 表", "", "BumonPForm_frxReport2",
         "Select * From utiwake2 where FlgB=2 and kubun=2 and F Order By SNo"},
        {6, "人 件 費 支 出 予 算 内 訳 表", "", "BumonPForm_frxReport2", "Select * From Wutiwake2 where F Order By SNo"},
        {7, "事 業 活 動 収 支 予 算 内 訳 表", "", "BumonPForm_frxReport3", "Select * From Wutiwake where F Order By Code"},
        {8, "資 金 収 支 予 算 内 訳 表", "", "BumonPForm_frxReport2",
         "Select * From utiwake2 where FlgB=2 and kubun=3 and F Order By SNo"},
        {9, "人 件 費 支 出 予 算 内 訳 表", "", "BumonPForm_frxReport2", "Select * From Wutiwake2 where F Order By SNo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(breakdownTitle(c.c), QString::fromUtf8(c.title));
        EXPECT_EQ(breakdownFormNumber(c.c), QString::fromUtf8(c.form));
        EXPECT_EQ(breakdownTemplate(c.c, false), QString::fromUtf8(c.tmpl));
        EXPECT_EQ(breakdownMasterSql(c.c, QStringLiteral("F")), QString::fromUtf8(c.master));
    }
    // Choice 4 with the print A' flag set takes the template with the B suffix.
    EXPECT_EQ(breakdownTemplate(4, true), QStringLiteral("BumonPForm_frxReport3B"));
    // The prepared statements are a list, and value() returns an empty string past its end. Choice
    // 5 has no list at all.
    EXPECT_EQ(breakdownPreparedSql(7).value(1),
              QStringLiteral("Insert into Wutiwake Select * From utiwake where FlgA<>5 and FlgB=2 and kubun=3;"));
    EXPECT_EQ(breakdownPreparedSql(6).value(2),
              QStringLiteral("upDate Wutiwake2 Set \"科目名\"= '　　　　　　　計' , SNo = 99999 where FlgG=500;"));
    EXPECT_TRUE(breakdownPreparedSql(5).isEmpty());
    // The sum SQL puts one Coalesce(Sum(...),0.0) in for each department field given, in the order
    // given, so a department with no rows still sums to 0.0.
    EXPECT_EQ(breakdownSumSql(1, {QStringLiteral("部門2"), QStringLiteral("部門0")}),
              QStringLiteral("Select FlgC,Coalesce(Sum(\"部門2\"),0.0) AS \"部門2\",Coalesce(Sum(\"部門0\"),0.0) AS \"部門0\""
                             " From Wutiwake where FlgB=2 and kubun=1 and FlgA=4 Group By FlgC Order By FlgC DESC"));
    // Choice 4 also counts FlgG 991 rows in the sum along with FlgA 4; choice 7 with the third
    // argument set reads kubun 3 and FlgA 4 only.
    EXPECT_TRUE(breakdownSumSql(4, {QStringLiteral("部門0")}).endsWith(
        QStringLiteral(" From Wutiwake where FlgB=2 and kubun=2 and (FlgA=4 or FlgG=991) Group By FlgC Order By FlgC DESC")));
    EXPECT_TRUE(breakdownSumSql(7, {QStringLiteral("部門0")}, true).endsWith(
        QStringLiteral(" From Wutiwake where FlgB=2 and kubun=3 and FlgA=4 Group By FlgC Order By FlgC DESC")));
}

// Each case fixes the printed name for a statement choice, a name row and the justify flag.
TEST(TBumonPForm, NamesPrintedPerStatement)
{
    struct Case {
        const char* name;
        int c;
        BreakdownNameRow row;
        bool justify;
        const char* printed;
    } cases[] = {
        {"activity outside the subsections: blanks removed", 1, {"41000", "学生 生徒　等", 0, 0}, true, "学生生徒等"},
        {"activity above 80000 as text: blanks removed", 4, {"81000", " 基本金 組入", 0, 1}, true, "基本金組入"},
        {"activity justified", 1, {"41000", "補助金", 0, 1}, true, "補    助    金"},
        {"activity after the slash", 7, {"41000", "　補助金／国庫", 0, 2}, false, NULL},
        {"personnel: cut before 支出", 3, {"", "教員人件費支出", 1, 0}, true, "教員人件費"},
        {"personnel above level 1 keeps it", 6, {"", "教員人件費支出", 2, 0}, true, "教員人件費支出"},
        {"fund statement unchanged", 2, {"", " 人件費支出", 0, 0}, true, " 人件費支出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with no printed text expects the part after the slash, taken from the row's name
        // through the same library routine.
        const QString expected = c.printed ? QString::fromUtf8(c.printed) : pel::text::NameAfterSlash(c.row.name);
        EXPECT_EQ(breakdownRowName(c.c, c.row, c.justify), expected);
    }
}

// Reads the rows that print A' shows from a small Wutiwake: one block of three accounts and one of
// seven, each closed by a FlgA 4 total.
TEST(TBumonPForm, PrintABlankRowsGoBeforeShortBlocksInTheRowListOnly)
{
    peltest::TempDir tmp;
    pel::db::Database db;
    db.open(tmp.sub(QStringLiteral("w"), true));
    db.exec(QStringLiteral("CREATE TABLE Wutiwake (code TEXT, \"科目名\" TEXT, FlgA INT, FlgB INT, FlgC INT, FlgE INT, FlgH INT,"
                           " kubun INT, \"部門2\" REAL, \"部門0\" REAL, naitori REAL, kei REAL, FlgG INT, G1 INT, G2 INT, chk INT,"
                           " PRIMARY KEY (kubun, code))"));
    // A section of three accounts and one of seven, under a section and a subsection heading.
    db.exec(QStringLiteral(
        "INSERT INTO Wutiwake VALUES"
        " ('40000','収支',10,2,1,NULL,NULL,1,0,0,0,0,NULL,1,1,0),"
        " ('40100','教育',9,2,1,NULL,NULL,1,0,0,0,0,NULL,1,1,0),"
        " ('41000','A',0,2,1,NULL,NULL,1,1,1,0,1,7,1,1,1),"
        " ('42000','B',0,2,1,NULL,NULL,1,2,2,0,2,7,1,1,1),"
        " ('43000','C',3,2,1,NULL,NULL,1,3,3,0,3,7,1,1,1),"
        " ('49000','収入計',4,2,1,NULL,NULL,1,6,6,0,6,8,1,1,1),"
        " ('51000','D',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),('51100','E',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),"
        " ('51200','F',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),('51300','G',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),"
        " ('51400','H',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),('51500','I',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),"
        " ('51600','J',0,2,0,NULL,NULL,1,1,1,0,1,NULL,1,2,1),"
        " ('59000','支出計',4,2,0,NULL,NULL,1,7,7,0,7,NULL,1,2,1)"));
    // Blank rows 48996 to 48999 come right before 49000. Three accounts plus four blanks make
    // seven, the length of the other block, which gets none.
    const auto rows = printARows(db);
    QStringList codes, flgA, g1, g3;
    // Each row is read through the dataset's first, eof and next, so the check sees the rows
    // exactly as the report would get them.
    for (rows->first(); !rows->eof(); rows->next()) {
        codes << rows->value(QStringLiteral("code")).toString();
        flgA << rows->value(QStringLiteral("FlgA")).toString();
        g1 << rows->value(QStringLiteral("G1moji")).toString();
        g3 << rows->value(QStringLiteral("G3moji")).toString();
    }
    EXPECT_EQ(codes, (QStringList{"40000", "40100", "41000", "42000", "43000", "48996", "48997", "48998", "48999", "49000",
                                  "51000", "51100", "51200", "51300", "51400", "51500", "51600", "59000"}));
    // The four inserted rows carry FlgA -1, which LevelWhere lets through under every filter.
    EXPECT_EQ(flgA.mid(5, 4), (QStringList{"-1", "-1", "-1", "-1"}));
    // The blank rows take the flags of the row before the block total.
    rows->first();
    // Five next() calls from the first row land on 48996, the first blank row.
    for (int i = 0; i < 5; ++i) rows->next();
    EXPECT_EQ(rows->value(QStringLiteral("科目名")).toString(), QStringLiteral("  "));
    EXPECT_EQ(rows->value(QStringLiteral("FlgG")).toInt(), 7);
    EXPECT_EQ(rows->value(QStringLiteral("kubun")).toInt(), 1);
    EXPECT_TRUE(rows->value(QStringLiteral("部門2")).isNull());
    // Vertical headings, one character per printed row: "　　収支" and "　教育".
    EXPECT_EQ(g1.mid(2, 5), (QStringList{"　", "　", "収", "支", ""}));
    EXPECT_EQ(g3.mid(2, 4), (QStringList{"　", "教", "育", ""}));
    // The heading row itself carries no character.
    EXPECT_EQ(g1.first(), QString());
    // Nothing was written: the table keeps its fourteen rows and no invented code.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Wutiwake")).toInt(), 14);
}

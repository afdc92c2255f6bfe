// The trial-balance print's filters, SQL and titles, and the rows its filters keep on a work
// chart.
#include "books/TrialBalancePrint.h"

#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel::books;

namespace {
// The clause's opening parenthesis is left open; the major part below closes it.
const QString kBase = QStringLiteral(" and ( ([前残高]<>0) or ([借方]<>0) or ([貸方]<>0) or ([残高合計]<>0)");
}

TEST(Tshisanhyou1PForm, ZeroWhere)
{
    // The views differ only in the extra amount column and the trailing space: view 1 adds 予算,
    // view 2 adds 予算 plus a space, view 3 adds 前年実績.
    const QString zeroPart[4] = {kBase + " ", kBase + " or ([予算]<>0)", kBase + " or ([予算]<>0) ",
                                 kBase + " or ([前年実績]<>0) "};
    // m 0 also keeps every FlgA 3 and 4 total row whatever its amounts; m 1 keeps only FlgA 4 or
    // higher.
    const QString major[2] = {QStringLiteral(" or (FlgA>=3) ) "), QStringLiteral(" or (FlgA>=4) ) ")};
    // Range 0 adds nothing, range 1 drops FlgE 1 and FlgG 510, and ranges 2 and 3 keep FlgA 2 or 3
    // and higher, plus FlgG 999 rows.
    const QString level[4] = {QString(), QStringLiteral(" and (FlgE<>1)  and (FlgG<>510)"),
                              QStringLiteral(" and ((FlgA>=2) or (FlgG=999)) "),
                              QStringLiteral(" and ((FlgA>=3) or (FlgG=999)) ")};
    // All 64 combinations are compared against the parts assembled by hand.
    for (int view = 0; view < 4; ++view)
        for (int zero = 0; zero < 2; ++zero)
            for (int m = 0; m < 2; ++m)
                for (int range = 0; range < 4; ++range) {
                    // With zero off, both the zero and major parts collapse to one space; every
                    // result ends in " and (FlgA>=0)".
                    const QString want = (zero == 1 ? zeroPart[view] + major[m] : QStringLiteral(" ")) + level[range] +
                                         QStringLiteral(" and (FlgA>=0)");
                    EXPECT_EQ(ZeroWhere(view, zero, m, range), want)
                        << view << "/" << zero << "/" << m << "/" << range;
                }
    EXPECT_EQ(ZeroWhere(0, 1, 1, 0),
              QStringLiteral(" and ( ([前残高]<>0) or ([借方]<>0) or ([貸方]<>0) or ([残高合計]<>0)  or (FlgA>=4) )  and (FlgA>=0)"));
    // Argument 0 leaves only the always-true " where 1=1 ", and 1 appends its condition.
    EXPECT_EQ(ZeroWhereSub(0), QStringLiteral(" where 1=1 "));
    EXPECT_EQ(ZeroWhereSub(1),
              QStringLiteral(" where 1=1  and (([前残高]<>0) or ([借方]<>0) or ([貸方]<>0) or ([残高合計]<>0)) "));
    EXPECT_EQ(CountWhere(0), QStringLiteral(" where 1=1 "));
    EXPECT_EQ(CountWhere(1), QStringLiteral(" where 1=1 and cnt>0 "));
}

TEST(Tshisanhyou1PForm, PlansTitlesAndMargins)
{
    struct Row {
        PrintKind kind;
        int view;
        const char* tmpl;  // nullptr: the button does nothing for the view
        int memos;
        const char* margin;
    } rows[] = {
        {PrintKind::A, 0, "frxReport5a", 10, nullptr}, {PrintKind::A, 1, "frxReport7B", 7, "10"},
        {PrintKind::A, 2, "frxReport3B", 7, "10"},     {PrintKind::A, 3, "frxReport7C", 7, "10"},
        {PrintKind::B, 0, "frxReport5a", 10, nullptr}, {PrintKind::B, 1, "frxReport6a", 8, nullptr},
        {PrintKind::B, 2, nullptr, 0, nullptr},        {PrintKind::B, 3, nullptr, 0, nullptr},
        {PrintKind::C, 0, "frxReportC1", 9, nullptr},  {PrintKind::C, 1, "frxReportC1", 9, nullptr},
        {PrintKind::C, 2, nullptr, 0, nullptr},        {PrintKind::C, 3, nullptr, 0, nullptr},
    };
    for (const auto& r : rows) {
        // Arguments after the view are zero, major and range, as the SQL checks below show.
        const auto p = planPrint(r.kind, r.view, 1, 1, 0);
        SCOPED_TRACE(int(r.kind) * 10 + r.view);
        if (!r.tmpl) {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->templateName, QStringLiteral("Tshisanhyou1PForm_") + QString::fromLatin1(r.tmpl));
        EXPECT_EQ(p->memoCount, r.memos);
        EXPECT_EQ(p->marginText.has_value(), r.margin != nullptr);
        if (r.margin) {
            EXPECT_EQ(*p->marginText, QString::fromLatin1(r.margin));
        }
    }
    // Trace: zero 0 contributes " ", range 0 nothing, then " and (FlgA>=0)", which gives the three
    // spaces before "and".
    EXPECT_EQ(planPrint(PrintKind::A, 0, 0, 0, 0)->masterSql,
              QStringLiteral("Select * From kamoku where (kamoku.FlgB=1)   and (FlgA>=0) Order By FlgC , code "));
    // C's detail SQL takes CountWhere(1) and a :code parameter, so each account gets only its own
    // description lines that have a count.
    EXPECT_EQ(planPrint(PrintKind::C, 1, 1, 1, 0)->detailSql,
              QStringLiteral("Select * From WTBL7 where 1=1 and cnt>0  and code = :code Order By Code"));
    EXPECT_EQ(*planPrint(PrintKind::A, 0, 0, 0, 0)->child1, false);
    EXPECT_EQ(*planPrint(PrintKind::B, 0, 0, 0, 0)->child1, true);

    // The second argument picks the suffix: 2 gives 整理伝票のみ, 1 gives 整理伝票を除く, 0 gives none.
    EXPECT_EQ(trialBalanceTitle(0, 2), QStringLiteral("試算表（貸借対照表 【整理伝票のみ】）"));
    EXPECT_EQ(trialBalanceTitle(1, 1), QStringLiteral("試算表（事業活動収支計算書 【整理伝票を除く】）"));
    EXPECT_EQ(trialBalanceTitle(2, 0), QStringLiteral("試算表（資金収支計算書）"));
    // 15 and 10 pass through, while 25, "x" and an empty text all come out as 19.
    struct M { const char* text; int mm; } margins[] = {{"15", 15}, {"25", 19}, {"x", 19}, {"", 19}, {"10", 10}};
    for (const auto& m : margins) EXPECT_EQ(trialBalanceLeftMargin(QString::fromUtf8(m.text)), m.mm) << m.text;
}

TEST(Tshisanhyou1PForm, FiltersKeepTheRightRows)
{
    peltest::TempDir tmp;
    pel::db::Database www;
    www.open(tmp.path());
    www.createTable(pel::schema::table(pel::schema::Folder::Work, QStringLiteral("kamoku")));
    struct Acc { const char* code; int a; int e; int g; int zan; };
    const Acc accs[] = {
        {"10000", 3, 0, 0, 0},    // zero major total
        {"10100", 4, 0, 0, 0},    // zero block total
        {"10200", 0, 0, 0, 500},  // posting account
        {"10300", 0, 0, 999, 0},  // personnel-like line every level keeps
        {"10400", 0, 1, 0, 10},   // small account
    };
    // Every account is on the balance sheet (FlgB 1), and only 残高合計 may be nonzero.
    for (const auto& a : accs)
        www.exec(QStringLiteral("INSERT INTO kamoku (code, FlgA, FlgB, FlgC, FlgE, FlgG, \"前残高\", \"借方\", \"貸方\", "
                                "\"残高合計\") VALUES (?, ?, 1, 0, ?, ?, 0, 0, 0, ?)"),
                 {QString::fromLatin1(a.code), a.a, a.e, a.g, a.zan});
    // Runs the A/view 0 master SQL on the table and collects column 0, the code.
    auto codes = [&](int zero, int major, int range) {
        QStringList out;
        for (const auto& r : www.rows(planPrint(PrintKind::A, 0, zero, major, range)->masterSql)) out << r.value(0).toString();
        return out;
    };
    // Zero filter with major 1: 10000 (FlgA 3, all zero) and 10300 (all zero) drop out. 10100
    // stays as FlgA 4.
    EXPECT_EQ(codes(1, 1, 0), (QStringList{"10100", "10200", "10400"}));
    EXPECT_EQ(codes(1, 0, 0), (QStringList{"10000", "10100", "10200", "10400"}));
    // Range 3 keeps FlgA 3 or higher and FlgG 999 rows. 10200 and 10400, posting rows, drop out
    // despite their amounts.
    EXPECT_EQ(codes(0, 0, 3), (QStringList{"10000", "10100", "10300"}));
    // Range 1 drops 10400 because of its FlgE 1.
    EXPECT_EQ(codes(0, 0, 1), (QStringList{"10000", "10100", "10200", "10300"}));
}

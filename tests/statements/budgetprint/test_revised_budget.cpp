// 補正予算書 on the budget fixture: the revision amounts whatever the revision ticks, the filters of
// the three statements, the prints read back from PDF, the end date, a bad number that stops
// before any work table, and the options kept in Regist row 204.
#include "BudgetYear.h"

#include "common/widgets/Modal.h"
#include "core/print/ui/PrintOptions.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/budget/RevisedBudgetPrint.h"
#include "statements/ui/TyosanPForm2.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace budgettest;
using namespace pel::statements;
using pel::db::Currency;

namespace {

class RevisedBudget : public BudgetYear {};

const QVariant N;

QStringList split(const char* s) { return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

TEST_F(RevisedBudget, RevisionAmountsFollowTheRevisionNotTheTicks)
{
    const std::array<std::optional<Currency>, 5> line{Currency::fromYen(1000), Currency::fromYen(100),
                                                      Currency::fromYen(-50), Currency::fromYen(30), std::nullopt};
    struct Case {
        int n;
        qint64 kin1, kin2, kin3;
    } cases[] = {{1, 1000, 100, 1100}, {2, 1100, -50, 1050}, {3, 1050, 30, 1080}, {4, 1080, 0, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const RevisionAmounts a = revisionAmounts(c.n, line);
        EXPECT_EQ(a.kin1, Currency::fromYen(c.kin1));
        EXPECT_EQ(a.kin2, Currency::fromYen(c.kin2));
        EXPECT_EQ(a.kin3, Currency::fromYen(c.kin3));
    }
    // The work table of revision 3 holds the same whatever the budget screen's ticks say; the
    // headings none.
    for (const char* ticks : {"UPDATE Head SET chk1=1, chk2=1, chk3=1, chk4=1", "UPDATE Head SET chk1=0, chk2=0, chk3=0, chk4=0"}) {
        aaa().exec(QString::fromLatin1(ticks));
        fillRevisionTable(aaa(), www(), 2, 3);
        EXPECT_EQ(www().rows("SELECT kin1, kin2, kin3 FROM WKTBL WHERE SNo = 10"), (QList<QVariantList>{{6400000, 100000, 6500000}}));
    }
    EXPECT_EQ(www().rowCount(QStringLiteral("WKTBL")), 19);  // every fund line of 高校
}

TEST_F(RevisedBudget, FiltersOfTheThreeStatements)
{
    fillRevisionTable(aaa(), www(), 2, 2);
    auto wk = [&](const QString& where) {
        QStringList out;
        for (const auto& r : www().rows(QStringLiteral("SELECT SNo FROM WKTBL WHERE ") + where + QStringLiteral(" ORDER BY SNo")))
            out << r.value(0).toString();
        return out;
    };
    const QString funds = QStringLiteral("(FlgB=2) and (FlgA<>5) and ");
    const QString personnel = QStringLiteral("(FlgG>=500 and FlgG<=510) and ");
    // Zero rows left out: 補助金収入 prints its revision 2 of 100,000, the reserve line its 既定予算額,
    // the heading (level 9) and the FlgG 112 line print; 兼務教員支出 and 退職金支出 have nothing.
    EXPECT_EQ(wk(funds + BuildRevisedFilter(true, {1, 1, 0})), split("10 20 30 80 85 90 104 105 110 111 120 150 170 190"));
    // Semi-major and up keeps the FlgG 999 line and, on the funds statement, the FlgG 112 line.
    EXPECT_EQ(wk(funds + BuildRevisedFilter(true, {0, 0, 2})), split("85 90 104 150 190"));
    EXPECT_EQ(wk(funds + BuildRevisedFilter(false, {0, 0, 2})), split("90 104 150 190"));
    // Personnel: without minor accounts only the total; every line otherwise.
    EXPECT_EQ(wk(personnel + BuildRevisedFilter(false, {0, 0, 1})), split("105"));
    EXPECT_EQ(wk(personnel + BuildRevisedFilter(false, {0, 0, 0})), split("105 111 112 113"));

    // The activity statement tests 予算 and 当初予算: 補助金 (only a revision of 100,000) is left out,
    // the reserve line with 当初予算 200,000 stays.
    const QString activity = QStringLiteral("SELECT * FROM Mkamoku WHERE ((FlgB=2) and (FlgA<>5)  and (FlgA is not null) and ") +
                             BuildRevisedActivityFilter({1, 0, 0}) + QStringLiteral(") and (B_ID=?) ORDER BY code ");
    const QStringList codes = keys(activity);
    EXPECT_FALSE(codes.contains(QStringLiteral("42000")));
    EXPECT_TRUE(codes.contains(QStringLiteral("59500")));
    EXPECT_TRUE(codes.contains(QStringLiteral("41000")));

    EXPECT_EQ(revisedTitle(2, RevisedFunds), QStringLiteral("第２回資金収支補正予算書"));
}

TEST_F(RevisedBudget, PrintsReadBackAsExpected)
{
    TyosanPForm2 form;
    form.show();
    form.options()->setIndex(QStringLiteral("P9"), 1);  // no print date
    struct Case {
        const char* name;
        int statement, revision;
        const char* key;
    } cases[] = {
        {"activity3", RevisedActivity, 3, "yosanPForm2_frxReportPL"},
        {"funds2", RevisedFunds, 2, "yosanPForm2_frxReport1"},
        {"personnel1", RevisedPersonnel, 1, "yosanPForm2_frxReport2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setStatement(c.statement);
        form.setRevision(c.revision);
        (c.statement == RevisedActivity ? form.Button3 : form.Button1)->click();
        ASSERT_EQ(previews.size(), &c - cases + 1);
        EXPECT_EQ(previews.last(), QString::fromLatin1(c.key));
        expectText(QStringLiteral("yosanPForm2_") + QString::fromLatin1(c.name), texts.last());
    }
    EXPECT_TRUE(form.Memo1->toPlainText().contains(QStringLiteral("FROM Mkamoku")));
    // The headings of the activity print table carry no amounts.
    EXPECT_EQ(www().rows("SELECT code, kin1, kin2, kin3 FROM \"$$wk\" WHERE FlgA >= 9 ORDER BY ID"),
              (QList<QVariantList>{{"40000", N, N, N}, {"40100", N, N, N}, {"50000", N, N, N}}));
}

TEST_F(RevisedBudget, TickedEndDateChangesOnlyThePeriodsEnd)
{
    TyosanPForm2 form;
    form.show();
    form.setStatement(RevisedFunds);
    form.CheckBox1->setChecked(true);
    form.EndDate->setDate(QDate(2024, 9, 30));
    form.Button1->click();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(texts.last().contains(QStringLiteral("(自)令和06年 4月 1日\n")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("(至)令和06年 9月30日\n")));
    EXPECT_FALSE(texts.last().contains(QStringLiteral("令和07年")));
}

TEST_F(RevisedBudget, ANumberThatIsNoNumberStopsBeforeAnyWorkTable)
{
    pel::ui::ScopedScript script;
    // The work folder's own WKTBL (another layout) stays as it is.
    const auto layout = [&] { return www().rows("SELECT sql FROM sqlite_master WHERE name = 'WKTBL'"); };
    const auto before = layout();
    TyosanPForm2 form;
    form.show();
    for (const char* slot : {"S1", "S2", "S4"}) {
        SCOPED_TRACE(slot);
        form.options()->setText(QStringLiteral("S1"), QStringLiteral("5"));
        form.options()->setText(QStringLiteral("S2"), QStringLiteral("9"));
        form.options()->setText(QStringLiteral("S4"), QStringLiteral("20"));
        form.options()->setText(QString::fromLatin1(slot), QStringLiteral("x"));
        for (int s : {RevisedActivity, RevisedFunds}) {
            form.setStatement(s);
            EXPECT_FALSE(form.print());
        }
    }
    EXPECT_EQ(script->texts().size(), 6);
    EXPECT_EQ(script->texts().value(0), QStringLiteral("「x」は正しい数値ではありません。"));
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(layout(), before);
    EXPECT_FALSE(www().tableExists(QStringLiteral("$$wk")));
}

TEST_F(RevisedBudget, OptionsAreKeptInRow204WithTheOpeningFixes)
{
    {
        TyosanPForm2 form;
        form.show();
        form.options()->setIndex(QStringLiteral("P13"), 1);
        form.options()->setIndex(QStringLiteral("P14"), 1);
        form.options()->setText(QStringLiteral("S1"), QStringLiteral("12"));
        form.options()->setText(QStringLiteral("S4"), QStringLiteral("8"));
        form.options()->setText(QStringLiteral("S2"), QStringLiteral("10"));
        form.reject();
    }
    EXPECT_EQ(tdm().HM().rows("SELECT P13, P14, S1, S2, S4 FROM Regist WHERE ID = 204"),
              (QList<QVariantList>{{1, 1, "12", "10", "8"}}));
    TyosanPForm2 again;
    again.show();
    EXPECT_EQ(again.options()->index(QStringLiteral("P13")), 1);
    EXPECT_EQ(again.options()->index(QStringLiteral("P14")), 1);
    EXPECT_EQ(again.options()->text(QStringLiteral("S1")), QStringLiteral("5"));   // above 10
    EXPECT_EQ(again.options()->text(QStringLiteral("S4")), QStringLiteral("20"));  // below 10
    EXPECT_EQ(again.options()->text(QStringLiteral("S2")), QStringLiteral("10"));
    EXPECT_EQ(again.PrintDate->date(), QDate::currentDate());
    // The statements' buttons: the activity statement prints with Button3, the others with Button1.
    again.setStatement(RevisedActivity);
    EXPECT_TRUE(again.Button3->isVisible());
    EXPECT_FALSE(again.Button1->isVisible());
    again.setStatement(RevisedPersonnel);
    EXPECT_FALSE(again.Button3->isVisible());
    EXPECT_TRUE(again.Button1->isVisible());
}

TEST_F(RevisedBudget, ADepartmentWithoutRowsPrintsItsHeadingsOnly)
{
    // No department 99 in the year.
    tdm().state().CurBumonCode = QStringLiteral("99");
    TyosanPForm2 form;
    form.show();
    for (int s : {RevisedActivity, RevisedFunds, RevisedPersonnel}) {
        SCOPED_TRACE(s);
        form.setStatement(s);
        ASSERT_TRUE(form.print());
        EXPECT_FALSE(texts.last().contains(QStringLiteral("学生生徒等納付金")));
    }
    EXPECT_EQ(www().rowCount(QStringLiteral("WKTBL")), 0);
    EXPECT_EQ(www().rowCount(QStringLiteral("$$wk")), 0);
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("第１回人件費内訳表補正予算書\n")));
}

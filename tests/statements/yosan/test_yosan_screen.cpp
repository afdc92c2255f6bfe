// 予算設定 driven as a user would, opened through the registry the main menu uses: Enter works out
// the row and the footer at once, totals follow at 再計算; a total department shows its members'
// sums read-only but for the notes; a locked folder disables the writes and is left unchanged.
#include "common/FileBytes.h"
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/StatementScreens.h"
#include "statements/budget/Budget.h"
#include "statements/ui/Tyosan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using pel::db::Database;
using pel::statements::Tyosan;
using peltest::onModal;

namespace {

class YosanScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<pel::core::ScopedDM>(tmp.path());
        st().DataPathName = tmp.sub(QStringLiteral("2024"), true);
        st().WorkPath = tmp.sub(QStringLiteral("WKData"), true);
        (*dm)->DataPath();
        pel::schema::TMakeTable::MakeTableA(aaa());
        pel::schema::TMakeTable::MakeTableW((*dm)->WWW());
        pel::schema::TMakeTable::MakeHeadM((*dm)->HM());
        aaa().exec("INSERT INTO Head (chk1) VALUES (NULL)");
        aaa().exec("INSERT INTO BUMON (code, Bumonmei, F1, F11) VALUES (0, '合計', NULL, NULL), "
                   "(1, '本部', 1, 1), (2, '幼稚園', 1, 1)");
        // Each department: a major total over two accounts; the funds chart's one account.
        for (int b : {0, 1, 2}) {
            aaa().exec("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, \"当初予算\") VALUES "
                       "(?, '4000', '収入計', 3, 2, 1, NULL), (?, '4100', '学生納付金', 0, 2, 1, ?), "
                       "(?, '4200', '寄付金', 0, 2, 1, 500)",
                       {b, b, b == 0 ? QVariant() : QVariant(100 * b), b});
            aaa().exec("INSERT INTO Mkamoku2 (B_ID, SNo, code, 科目名, FlgA, FlgB, FlgC) VALUES "
                       "(?, 1, '4100', '学生納付金収入', 0, 2, 1)",
                       {b});
        }
        st().StmtName[20] = QStringLiteral("事業活動収支予算書");
        st().StmtName[21] = QStringLiteral("資金収支予算書");
        select(1);
        pel::core::setBumonChk([](int, bool) { return true; });
        pel::statements::registerStatementScreens();
    }
    void TearDown() override { pel::core::setBumonChk(nullptr); }

    pel::core::SharedState& st() { return (*dm)->state(); }
    Database& aaa() { return (*dm)->AAA(); }
    void select(int code)
    {
        st().CurBumonNo = code;
        st().CurBumonCode = QString::number(code);
        st().InputBumon = code == 0 ? 0 : 1;
    }
    QString budget(int bumon, const char* code, const char* column = "予算")
    {
        return aaa()
            .scalar(QStringLiteral("SELECT \"%1\" FROM Mkamoku WHERE B_ID=? AND code=?").arg(QString::fromUtf8(column)),
                    {bumon, QString::fromUtf8(code)})
            .toString();
    }
    // Moves the grid's cursor onto a cell.
    static QModelIndex at(pel::controls::TLibXGrid* g, int row, const char* field)
    {
        const QModelIndex i = g->model()->index(row, g->columnOfField(QString::fromUtf8(field)));
        g->setCurrentIndex(i);
        return i;
    }
    static bool editable(pel::controls::TLibXGrid* g, int row, const char* field)
    {
        return at(g, row, field).flags().testFlag(Qt::ItemIsEditable);
    }

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm;
};

TEST_F(YosanScreen, EnterWorksOutTheRowAndTheFooterTotalsFollowAtRecalculation)
{
    pel::ui::ScopedScript script;
    onModal<Tyosan>([&](Tyosan* d) {
        auto* g = d->FixDBGrid[0];
        EXPECT_EQ(d->PageControl1->tabText(2), QStringLiteral("次年度事業活動収支予算書"));
        EXPECT_FALSE(d->Labelbumon->isVisible());
        ASSERT_EQ(g->model()->rowCount(), 3);
        EXPECT_EQ(budget(1, "4000"), "600");  // opening recalculated the department
        EXPECT_EQ(d->EditEx2->text(), "600");

        const QModelIndex cell = at(g, 1, "当初予算");
        ASSERT_TRUE(g->model()->setData(cell, 1000, Qt::EditRole));
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_EQ(budget(1, "4100"), "1000");
        EXPECT_EQ(d->EditEx2->text(), "1,500");
        EXPECT_EQ(g->currentIndex().row(), 2);
        EXPECT_EQ(budget(1, "4000"), "600");  // the total waits for 再計算

        // Down on the last row adds nothing.
        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(g->model()->rowCount(), 3);

        d->Button2->click();
        EXPECT_EQ(budget(1, "4000"), "1500");
        EXPECT_FALSE(editable(g, 0, "当初予算"));  // a total
        EXPECT_FALSE(editable(g, 1, "予算"));
        EXPECT_TRUE(editable(g, 1, "補正額１"));
        d->reject();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    EXPECT_EQ(script->texts(), QStringList{pel::statements::kYosanRecalcNotice});
    // The empty revision checks count as ticked and stay as stored: nothing was ticked or unticked.
    EXPECT_EQ(aaa().rows("SELECT chk1, chk2, chk3, chk4 FROM Head"),
              (QList<QVariantList>{{QVariant(), QVariant(), QVariant(), QVariant()}}));
    EXPECT_EQ(pel::budget::budgetTicks(aaa()), (pel::budget::Ticks{true, true, true, true}));
    EXPECT_EQ((*dm)->HM().scalar("SELECT COUNT(*) FROM Regist WHERE ID = 207").toInt(), 1);
    EXPECT_EQ(aaa().rowCount(QStringLiteral("Mkamoku")), 9);
}

TEST_F(YosanScreen, ATotalDepartmentShowsItsMembersSumsAndOnlyItsNotesCanBeTyped)
{
    select(0);
    pel::ui::ScopedScript script;
    onModal<Tyosan>([&](Tyosan* d) {
        EXPECT_TRUE(d->Labelbumon->isVisible());
        EXPECT_EQ(budget(0, "4100", "当初予算"), "300");
        EXPECT_EQ(budget(0, "4000"), "1300");
        auto* g = d->FixDBGrid[0];
        EXPECT_FALSE(editable(g, 1, "当初予算"));
        EXPECT_TRUE(editable(g, 1, "注記"));
        d->PageControl1->setCurrentIndex(1);
        EXPECT_FALSE(d->Button4->isVisible());
        EXPECT_FALSE(editable(d->FixDBGrid[1], 0, "注記"));
        d->PageControl1->setCurrentIndex(2);
        EXPECT_TRUE(editable(d->FixDBGrid[2], 1, "注記２"));
        d->reject();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
}

TEST_F(YosanScreen, ALockedFolderDisablesTheWritesAndIsLeftAsItWas)
{
    st().LockFlg = 1;
    const auto dump = [&] { return aaa().rows("SELECT * FROM Mkamoku ORDER BY B_ID, code"); };
    const auto before = dump();
    pel::ui::ScopedScript script;
    onModal<Tyosan>([&](Tyosan* d) {
        for (QPushButton* b : {d->Button2, d->Button3, d->Button4}) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        for (QCheckBox* c : d->DBCheckBox) EXPECT_FALSE(c->isEnabled());
        EXPECT_TRUE(d->Button1->isEnabled());
        EXPECT_FALSE(editable(d->FixDBGrid[0], 1, "当初予算"));
        d->reject();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(aaa().rows("SELECT chk1 FROM Head"), (QList<QVariantList>{{QVariant()}}));
    EXPECT_TRUE(script->texts().isEmpty());
}

// A budget whose figures stand but whose empty amounts were never filled and whose sections were
// never numbered (a year whose budget was never opened): opening the screen, looking and closing
// leave the year's file byte for byte; 再計算 fills and numbers; from then on opening, and 再計算
// again, leave the file as it is.
TEST_F(YosanScreen, OpeningWritesNothingUntilACommandDoes)
{
    // Sections and subsections: 3900, a section heading, closes the second subsection.
    aaa().exec("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC) VALUES "
               "(1, '3000', '活動収支', 10, 2, 1), (1, '3100', '教育活動', 9, 2, 1), "
               "(1, '3500', '教育活動外', 9, 2, 1), (1, '3900', '特別収支', 10, 2, 1)");
    const pel::budget::Ticks all{true, true, true, true};
    for (int b : {1, 2})
        for (auto c : {pel::budget::BudgetChart::Activity, pel::budget::BudgetChart::Funds})
            pel::budget::recalcBudget(aaa(), b, c, all);
    // As never opened: every amount that is 0 empty again, no section numbers.
    const QStringList amounts{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５", "予算",
                              "前年度予算", "予算増減額", "期首繰越", "前残高", "借方", "貸方", "残高",
                              "残高合計", "差異", "比", "次年度予算", "予算増減額２"};
    for (const QString& t : {QStringLiteral("Mkamoku"), QStringLiteral("Mkamoku2")})
        for (const QString& c : amounts)
            if (aaa().hasField(t, c)) aaa().exec(QStringLiteral("UPDATE %1 SET \"%2\" = NULL WHERE \"%2\" = 0").arg(t, c));
    aaa().exec("UPDATE Mkamoku SET FlgK = NULL, FlgL = NULL");
    const QString file = aaa().filePath();
    const auto openAnd = [&](std::function<void(Tyosan*)> act) {
        pel::ui::ScopedScript script;
        script->answer(pel::ui::Answer::Yes);
        onModal<Tyosan>([&](Tyosan* d) {
            if (act) act(d);
            d->reject();
        });
        pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    };
    const auto recalculate = [](Tyosan* d) { d->Button2->click(); };
    const QByteArray neverOpened = peltest::bytesOf(file);
    openAnd({});
    EXPECT_TRUE(peltest::bytesOf(file) == neverOpened) << "the first opening wrote";
    EXPECT_EQ(budget(1, "4200", "期首繰越"), "");
    openAnd(recalculate);
    // Filled in every department, and kept so through the closing's revision rule (an empty
    // amount and 0 alike).
    EXPECT_EQ(budget(1, "4200", "期首繰越"), "0");
    EXPECT_EQ(budget(0, "4100", "予算"), "0");
    EXPECT_EQ(aaa().scalar("SELECT quote(\"予算\") FROM Mkamoku2 WHERE B_ID = 2").toString(), "0");
    const std::pair<const char*, const char*> sections[] = {{"3100", "1"}, {"3500", "2"}, {"3900", "1"}, {"4100", "2"}};
    for (const auto& [code, L] : sections) EXPECT_EQ(budget(1, code, "FlgL"), L) << code;
    EXPECT_EQ(budget(1, "3900", "FlgK"), "2");
    const QByteArray settled = peltest::bytesOf(file);
    openAnd({});
    EXPECT_TRUE(peltest::bytesOf(file) == settled) << "a later opening wrote";
    openAnd(recalculate);
    EXPECT_TRUE(peltest::bytesOf(file) == settled) << "a recalculation with nothing to change wrote";
}

TEST_F(YosanScreen, ZeroRowsRefusedDepartmentCopyAndARolledBackRecalculation)
{
    aaa().exec("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC) VALUES (1, '4300', '雑収入', 0, 2, 1)");
    const auto chart = [&] { return aaa().rows("SELECT * FROM Mkamoku ORDER BY B_ID, code"); };
    pel::ui::ScopedScript script;
    onModal<Tyosan>([&](Tyosan* d) {
        // 0円表示 しない on the next-year tab hides the account without any budget.
        d->PageControl1->setCurrentIndex(2);
        d->ZeroHide->setChecked(true);
        auto* g = d->FixDBGrid[2];
        QStringList codes;
        for (int r = 0; r < g->model()->rowCount(); ++r) codes << g->cellText(r, g->columnOfField("code"));
        EXPECT_EQ(codes, (QStringList{"4000", "4100", "4200"}));
        d->ZeroShow->setChecked(true);
        EXPECT_EQ(g->model()->rowCount(), 4);

        // This year to next, after the question.
        script->answer(pel::ui::Answer::Yes);
        d->Button3->click();
        EXPECT_EQ(budget(1, "4200", "次年度予算"), "500");

        // A refused department keeps the current one.
        pel::core::setBumonChk([](int, bool) { return false; });
        const int other = d->DBLookupComboBox1->findData(2);
        d->DBLookupComboBox1->setCurrentIndex(other);
        emit d->DBLookupComboBox1->activated(other);
        EXPECT_EQ(st().CurBumonNo, 1);
        EXPECT_EQ(d->DBLookupComboBox1->currentData().toInt(), 1);

        // A failing write inside the recalculation leaves the chart as it was, and is told once.
        pel::core::setBumonChk([](int, bool) { return true; });
        d->PageControl1->setCurrentIndex(0);
        aaa().exec("UPDATE Mkamoku SET \"当初予算\" = 700 WHERE B_ID = 1 AND code = '4100'");
        aaa().exec("CREATE TRIGGER fail BEFORE UPDATE ON Mkamoku BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        const auto before = chart();
        d->Button2->click();
        EXPECT_EQ(chart(), before);
        aaa().exec("DROP TRIGGER fail");
        d->reject();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    const QStringList texts = script->texts();
    ASSERT_EQ(texts.size(), 4) << texts.join('|').toStdString();
    EXPECT_EQ(texts[0], pel::statements::kYosanCopyToNext);
    EXPECT_EQ(texts[1], pel::statements::kYosanStopped);
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("予算の計算ができませんでした。変更は取り消されました。\n")))
        << texts[2].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("disk full")));
    EXPECT_EQ(texts[3], pel::statements::kYosanRecalcNotice);
    EXPECT_EQ(budget(1, "4000"), "1200");  // recalculated on closing
}

}  // namespace

TEST_F(YosanScreen, NavigatorMovesTheRowAndTheHeaderPeriodComesBack)
{
    Database& www = (*dm)->WWW();
    www.exec("DELETE FROM head");
    www.exec("INSERT INTO head (\"自期日\", \"至期日\") VALUES ('2024-04-01', '2025-03-31')");
    pel::ui::ScopedScript script;
    onModal<Tyosan>([&](Tyosan* d) {
        auto* g = d->FixDBGrid[0];
        ASSERT_EQ(d->Navigator.size(), 4u);
        d->Navigator[3]->click();  // last
        EXPECT_EQ(g->dataset()->recNo(), 3);
        d->Navigator[1]->click();  // prior
        EXPECT_EQ(g->dataset()->recNo(), 2);
        d->Navigator[0]->click();  // first
        EXPECT_EQ(g->dataset()->recNo(), 1);
        d->Navigator[2]->click();  // next
        EXPECT_EQ(g->dataset()->recNo(), 2);
        // A print screen opened from here may change the header's period.
        www.exec("UPDATE head SET \"自期日\" = '2025-04-01', \"至期日\" = '2026-03-31'");
        d->reject();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    EXPECT_EQ(www.rows("SELECT \"自期日\", \"至期日\" FROM head"),
              (QList<QVariantList>{{QStringLiteral("2024-04-01"), QStringLiteral("2025-03-31")}}));
}

// The wage ledger: the rate and pay arithmetic in fixed point, and 勤怠管理 driven as a user would
// over the data folder (income import, hours import from CSV, calculation, refusals).
#include "books/WageLedger.h"
#include "books/ui/TKintai.h"

#include "common/TempDir.h"
#include "controls/TLibGrid.h"
#include "core/dm/DM.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace pel::books;
using pel::core::ScopedDM;

namespace {

// Every literal in the case tables goes through round4, so each EXPECT_EQ compares two values of
// the same fixed-point Currency rather than a raw double against a rounded result.
Currency yen(double v) { return round4(v); }

}  // namespace

TEST(WageLedger, Arithmetic)
{
    struct Case {
        const char* name;
        double sagaku, hours, adjust;
        double tanka0, tanka, tanka2;
    };
    // Traced for the first row: 1,234,567 / 1,000.5 ≈ 1,233.950025, which rounds at the fourth
    // decimal to 1,233.95. That is cut to tens for 1,230, and the adjustment is added and cut to
    // whole yen: with 15.5, 1,245.5 becomes 1,245. The last two rows halve 0.0001 and 0.0003,
    // which lands on 0.00005 and 0.00015; these go to the even neighbour, 0 and 0.0002.
    const Case rates[] = {
        {"1,234,567 yen over 1,000.5 hours", 1234567, 1000.5, 0, 1233.95, 1230, 1230},
        {"with an adjustment of 15.5", 1234567, 1000.5, 15.5, 1233.95, 1230, 1245},
        {"a rate that rounds at the fourth decimal", 1234567, 1000.9, 0, 1233.4569, 1230, 1230},
        {"negative income cut toward zero", -1234, 10, 0, -123.4, -120, -120},
        {"a tie at the fifth decimal goes to even (down)", 0.0001, 2, 0, 0, 0, 0},
        {"a tie at the fifth decimal goes to even (up)", 0.0003, 2, 0, 0.0002, 0, 0},
    };
    for (const Case& c : rates) {
        SCOPED_TRACE(c.name);
        const HourlyRate r = hourlyRate(yen(c.sagaku), yen(c.hours), yen(c.adjust));
        EXPECT_EQ(r.tanka0, yen(c.tanka0));
        EXPECT_EQ(r.tanka, yen(c.tanka));
        EXPECT_EQ(r.tanka2, yen(c.tanka2));
    }
    struct PayCase {
        const char* name;
        double tanka2, jikan, teate, tumikin, koujo;
        double chingin, kei1, kei2, goukei;
    };
    // Traced for the second row: 1,245 × 12.25 = 15,251.25 gives chingin 15,251. kei1 adds the
    // allowance cut to 1,000, giving 16,251. kei2 sums the deductions each cut, 300 + 200 = 500.
    // goukei is kei1 − kei2 = 15,751.
    const PayCase pays[] = {
        {"12.25 hours at 1,245", 1245, 12.25, 0, 0, 0, 15251, 15251, 0, 15251},
        {"allowance and deductions cut", 1245, 12.25, 1000.9, 300.5, 200.5, 15251, 16251, 500, 15751},
        {"negative rate", -120, 10.5, 0, 0, 0, -1260, -1260, 0, -1260},
    };
    for (const PayCase& c : pays) {
        SCOPED_TRACE(c.name);
        const Pay p = workerPay(yen(c.tanka2), c.jikan, c.teate, c.tumikin, c.koujo);
        EXPECT_EQ(p.chingin, yen(c.chingin));
        EXPECT_EQ(p.kei1, yen(c.kei1));
        EXPECT_EQ(p.kei2, yen(c.kei2));
        EXPECT_EQ(p.goukei, yen(c.goukei));
    }
}

namespace {

class TKintaiScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The DM is scoped to a fresh temporary folder, so each test starts from empty data.
        dm = std::make_unique<ScopedDM>(tmp.path());
        (*dm)->state().DataPathName = QStringLiteral("2024");
        (*dm)->state().WorkPath.clear();
        (*dm)->state().CurBumonNo = 0;
        (*dm)->DataPath();
        pel::schema::MkheadM((*dm)->HM());
        auto& www = (*dm)->WWW();
        for (const char* t : {"kamoku2", "head"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        // The work head's period of April is the only date range the screen can read here.
        www.exec(QStringLiteral("INSERT INTO head (\"自期日\", \"至期日\") VALUES ('2024-04-01', '2024-04-30')"));
        // Of these five chart rows, the test below expects only two to reach Ckamoku: 作業収入 and
        // 材料費. Together they give 1,300,000 − 65,433 = 1,234,567. The row with FlgH 0, the zero
        // row and the total row with FlgA 3 drop out.
        www.exec(QStringLiteral(
            "INSERT INTO kamoku2 (SNo, \"科目名\", FlgA, FlgH, \"借方\", \"貸方\", \"残高合計\") VALUES "
            "(1, '作業収入', 0, 1, 0, 1300000, 1300000), (2, '材料費', 0, 1, 65433, 0, 65433), "
            "(3, '他の収入', 0, 0, 0, 999, 999), (4, '空の行', 0, 1, 0, 0, 0), (5, '合計', 3, 1, 0, 5, 5)"));
        prompt = std::make_shared<pel::ui::ScriptedPrompt>();
        // Every message and file dialog the screen raises goes to the scripted prompt. The
        // previous backend is kept so TearDown can put it back.
        old = pel::ui::Prompt::install(prompt);
    }
    void TearDown() override { pel::ui::Prompt::install(old); }
    pel::db::Database& aaa() { return (*dm)->AAA(); }
    // Reads one column of the department 3 row of CCalc. The field name is pasted into the SQL, so
    // only column names written in this file should be passed.
    QVariant calc(const char* field)
    {
        return aaa().scalar(QStringLiteral("SELECT %1 FROM CCalc WHERE bumon = 3").arg(QLatin1String(field)));
    }
    // Joins the ten columns of each worker with single spaces. A null column becomes an empty
    // string, which is why the expectations show runs of spaces where no allowance or pay exists
    // yet.
    QStringList ledger()
    {
        QStringList out;
        for (const auto& r : aaa().rows(QStringLiteral("SELECT ID, name, bumon, kainiti, jikan, teate, chingin, kei1, kei2, "
                                                       "goukei FROM CKojin ORDER BY ID")))
            out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                               r.value(4).toString(), r.value(5).toString(), r.value(6).toString(), r.value(7).toString(),
                               r.value(8).toString(), r.value(9).toString()}
                       .join(QLatin1Char(' '));
        return out;
    }
    static QString fixture(const char* name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + QLatin1String(name); }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> old;
};

}  // namespace

TEST_F(TKintaiScreen, ImportsCalculatesAndRefuses)
{
    TKintai k;
    k.show();
    EXPECT_TRUE(aaa().tableExists(QStringLiteral("CKojin")));
    EXPECT_FALSE(k.Edit1->isReadOnly());

    // Before any income import, and with an empty department.
    k.BtnHours->click();
    k.BtnCalc->click();
    k.BtnIncome->click();
    // Messages are recorded in click order. Hours and calculation each refuse because no income
    // has been imported. Then income refuses because Edit1 names no department.
    EXPECT_EQ(prompt->texts(), (QStringList{kMsgIncomeFirst, kMsgIncomeFirst, kMsgNoDepartment}));
    // No refusal may leave a CCalc row behind.
    EXPECT_FALSE(aaa().scalar(QStringLiteral("SELECT count(*) FROM CCalc")).toInt());

    prompt->clear();
    k.Edit1->setText(QStringLiteral("3"));
    k.BtnIncome->click();
    EXPECT_EQ(calc("sagaku").toDouble(), 1234567);
    EXPECT_EQ(calc("syunyu").toDouble(), 1300000);
    EXPECT_EQ(calc("sisyutu").toDouble(), 65433);
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT count(*) FROM Ckamoku")).toInt(), 2);
    EXPECT_EQ(k.calcField(QStringLiteral("sagaku"))->text(), QStringLiteral("1,234,567"));

    // No hours yet: no rate.
    k.BtnCalc->click();
    EXPECT_EQ(prompt->texts(), QStringList{kMsgNoHours});
    EXPECT_TRUE(calc("tanka2").isNull());

    // The hours of department 3 only.
    prompt->clear();
    prompt->answer(fixture("kintai.csv"));
    k.BtnHours->click();
    // The fixture's workers of other departments are left out. 12.25 + 988.25 gives the 1,000.5
    // hours stored in CCalc.
    EXPECT_EQ(ledger(), (QStringList{"1 山田 3 20 12.25     ", "2 佐藤 3 20 988.25     "}));
    EXPECT_EQ(calc("jikan").toDouble(), 1000.5);
    EXPECT_EQ(calc("kainiti").toDouble(), 20);
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT count(*) FROM CWork")).toInt(), 2);

    // Allowance and deductions typed into the ledger grid.
    pel::db::Dataset* ds = k.GridLedger->dataset();
    ASSERT_TRUE(ds && ds->isActive());
    ds->first();
    ds->edit();
    ds->setValue(QStringLiteral("teate"), 1000.9);
    ds->setValue(QStringLiteral("tumikin"), 300.5);
    ds->setValue(QStringLiteral("koujo"), 200.5);
    ds->post();

    // Re-import answered No keeps what was typed.
    prompt->answer(fixture("kintai.csv")).answer(pel::ui::Answer::No);
    k.BtnHours->click();
    EXPECT_EQ(prompt->texts(), QStringList{kMsgRebuildLedger});
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT teate FROM CKojin WHERE ID = 1")).toDouble(), 1000.9);

    prompt->clear();
    k.Cyosei->setText(QStringLiteral("15.5"));
    k.BtnCalc->click();
    EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join(u'|').toStdString();
    EXPECT_EQ(calc("tanka0").toDouble(), 1233.95);
    EXPECT_EQ(calc("tanka").toDouble(), 1230);
    EXPECT_EQ(calc("tanka2").toDouble(), 1245);
    // 佐藤 gets 988.25 × 1,245 = 1,230,371.25, kept as 1,230,371. With no allowance or deductions,
    // that sum carries through to kei1 and goukei.
    EXPECT_EQ(ledger(), (QStringList{"1 山田 3 20 12.25 1000.9 15251 16251 500 15751",
                                     "2 佐藤 3 20 988.25  1230371 1230371 0 1230371"}));
    // yobi1 sums the workers' chingin, and yobi2 is the income difference left after it.
    EXPECT_EQ(calc("yobi1").toDouble(), 15251 + 1230371);
    EXPECT_EQ(calc("yobi2").toDouble(), 1234567 - 15251 - 1230371);

    // A double click on 手当 copies the current row's allowance into every row of the ledger.
    ds = k.GridLedger->dataset();
    ds->first();
    // The signal is emitted directly with the index of the teate column in row 0, as a double
    // click on that cell would send it.
    emit k.GridLedger->doubleClicked(k.GridLedger->model()->index(0, k.GridLedger->columnOfField(QStringLiteral("teate"))));
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT teate FROM CKojin WHERE ID = 2")).toDouble(), 1000.9);
    // Enter moves down by design, right when "横" is chosen.
    EXPECT_EQ(k.GridLedger->enterMode(), pel::controls::TLibGrid::EnterMode::NextRow);
    k.EnterRight->click();
    EXPECT_EQ(k.GridLedger->enterMode(), pel::controls::TLibGrid::EnterMode::NextColumnThenRow);

    // A file with a repeated key changes nothing and names its line.
    prompt->clear();
    prompt->answer(fixture("kintai_repeated.csv")).answer(pel::ui::Answer::Yes);
    const QStringList before = ledger();
    k.BtnHours->click();
    ASSERT_EQ(prompt->texts().size(), 2);
    EXPECT_TRUE(prompt->texts()[1].startsWith(QStringLiteral("3 行目"))) << prompt->texts()[1].toStdString();
    EXPECT_EQ(ledger(), before);
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT count(*) FROM CWork")).toInt(), 2);

    // Cancelling the file dialog runs the income import.
    prompt->clear();
    (*dm)->WWW().exec(QStringLiteral("UPDATE kamoku2 SET \"貸方\" = 1400000 WHERE SNo = 1"));
    // The chart is changed beforehand, so the new 1,400,000 in syunyu shows that the income import
    // ran. The ledger is still the one captured before.
    prompt->cancelNextChooser();
    k.BtnHours->click();
    EXPECT_EQ(calc("syunyu").toDouble(), 1400000);
    EXPECT_EQ(ledger(), before);
    k.reject();
}

TEST_F(TKintaiScreen, ViewOnlyShowsWhatExists)
{
    (*dm)->state().MirudakeFlg = 1;
    (*dm)->state().CurBumonNo = 3;
    TKintai k;
    k.show();
    // Opening view-only creates no CKojin, unlike the editable screen in the first test.
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("CKojin")));
    EXPECT_FALSE(k.BtnIncome->isEnabled());
    EXPECT_FALSE(k.BtnHours->isEnabled());
    EXPECT_FALSE(k.BtnCalc->isEnabled());
    EXPECT_TRUE(k.GridLedger->isReadOnly());
    EXPECT_TRUE(k.Edit1->isReadOnly());
    EXPECT_EQ(k.Edit1->text(), QStringLiteral("3"));
    k.reject();
}

// The ledger opened again: the stored adjustment and the hours are shown as stored, and the next
// calculation keeps the adjustment (the rate stays 1,230 + 15.5 cut to 1,245).
TEST_F(TKintaiScreen, ReopenedLedgerShowsAndKeepsTheStoredAdjustment)
{
    {
        TKintai k;
        k.show();
        k.Edit1->setText(QStringLiteral("3"));
        k.BtnIncome->click();
        prompt->answer(fixture("kintai.csv"));
        k.BtnHours->click();
        k.Cyosei->setText(QStringLiteral("15.5"));
        k.BtnCalc->click();
        ASSERT_EQ(calc("cyosei").toDouble(), 15.5);
        // The first dialog is accepted so that its adjustment is stored. The second dialog must
        // read the adjustment back rather than start blank.
        k.accept();
    }
    prompt->clear();
    TKintai k;
    k.show();
    k.Edit1->setText(QStringLiteral("3"));
    k.BtnIncome->click();
    // The income import of the reopened screen fills the adjustment, hours and rate from the
    // stored CCalc row before any calculation runs.
    EXPECT_EQ(k.Cyosei->text(), QStringLiteral("15.5"));
    EXPECT_EQ(k.calcField(QStringLiteral("jikan"))->text(), QStringLiteral("1,000.5"));
    EXPECT_EQ(k.calcField(QStringLiteral("tanka2"))->text(), QStringLiteral("1,245"));
    k.BtnCalc->click();
    EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join(u'|').toStdString();
    EXPECT_EQ(calc("cyosei").toDouble(), 15.5);
    EXPECT_EQ(calc("tanka2").toDouble(), 1245);
    EXPECT_EQ(k.Cyosei->text(), QStringLiteral("15.5"));
    k.reject();
}

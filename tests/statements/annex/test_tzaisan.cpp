// The property inventory on screen: notes typed survive reopening, the print and its options, a
// locked folder left as it was.
#include "AnnexYear.h"

#include "common/widgets/Modal.h"
#include "controls/TLibXGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "core/schema/Catalogue.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/Tzaisan.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pel;
using pel::statements::Tzaisan;
using peltest::onModal;

namespace {

// Fixture for the property-inventory screen tests. The data folder's kamoku holds only the flags,
// and the work folder's copy adds the balance 残高合計.
class ZaisanScreen : public annextest::AnnexYear {
protected:
    void SetUp() override
    {
        AnnexYear::SetUp();
        aaa().createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku")));
        www().createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku")));
        struct A {
            const char* code;
            const char* name;
            int level, side;
            double yen;
        };
        // Cash is 1,500,000 and the long-term loan 400,000 on side 1, so net assets are 1,500,000
        // − 400,000 = 1,100,000, as the print tests expect. The vehicle holds 0.
        for (const A& a : {A{"11000", "現金預金", 0, 0, 1500000}, A{"13000", "車両", 0, 0, 0},
                           A{"19000", "資産の部合計", 4, 0, 1500000}, A{"21000", "長期借入金", 0, 1, 400000},
                           A{"29000", "負債の部合計", 4, 1, 400000}}) {
            // The same values feed both inserts, and FlgB is always 1. The work insert appends the
            // yen balance through db::Params.
            const QVariantList v{QString::fromLatin1(a.code), QString::fromUtf8(a.name), a.level, 1, a.side};
            aaa().exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC) VALUES (?,?,?,?,?)"), v);
            www().exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, \"残高合計\") "
                                      "VALUES (?,?,?,?,?,?)"),
                       db::Params(v).add(a.yen));
        }
    }
    static void run(const std::function<void(Tzaisan*)>& act) { annextest::runScreen(QStringLiteral("Tzaisan"), act); }
    // Types into the 注記 cell of the DBGrid1 row whose code matches. The tests expect false once
    // the folder is locked.
    static bool typeNote(Tzaisan* d, const QString& code, const QString& text)
    {
        return annextest::typeCell(d->DBGrid1, d->Table1, QStringLiteral("code"), code, QStringLiteral("注記"), text);
    }
};

TEST_F(ZaisanScreen, NoteSurvivesReopeningAndPrints)
{
    // The first opening types a note on cash. The second opening below must still show it.
    run([](Tzaisan* d) { EXPECT_TRUE(typeNote(d, QStringLiteral("11000"), QStringLiteral("普通預金"))); });
    // Between openings the work balances of cash and of the asset total rise to 1,600,000. The
    // print then shows the note beside the new figure, and net assets of 1,600,000 − 400,000 =
    // 1,200,000.
    www().exec(QStringLiteral("UPDATE kamoku SET \"残高合計\" = 1600000 WHERE code IN ('11000', '19000')"));
    run([](Tzaisan* d) {
        // Choosing index 0 of RadioGroup1 makes Edit1 visible. The 4 typed there comes out in the
        // print as "- 4 -".
        d->options->setIndex(QStringLiteral("RadioGroup1"), 0);
        EXPECT_TRUE(d->options->control(QStringLiteral("Edit1"))->isVisibleTo(d));
        d->options->setText(QStringLiteral("Edit1"), QStringLiteral("4"));
        d->BtnPrint->click();
    });
    const QString t = printed();
    for (const char* s : {"財 産 目 録", "令和07年3月31日", "テスト学園", "高等学校", "（単位 円）", "資産・負債の内訳",
                          "現金預金 普通預金 1,600,000", "正味財産 1,200,000", "- 4 -"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The vehicle's zero balance leaves it off the print.
    EXPECT_FALSE(t.contains(QStringLiteral("車両"))) << "a zero balance is not printed";
}

TEST_F(ZaisanScreen, PrintOptionsHideNamesAndStopOnABadPitch)
{
    // A scripted prompt is installed so the message from the bad entry can be read back. The
    // previous prompt is restored once the screen has closed.
    auto prompt = std::make_shared<ui::ScriptedPrompt>();
    auto old = ui::Prompt::install(prompt);
    run([](Tzaisan* d) {
        // Edit1 is hidden until RadioGroup1 selects it.
        EXPECT_FALSE(d->options->control(QStringLiteral("Edit1"))->isVisibleTo(d));
        // With index 1 in RadioGroup2 and RadioGroup3, the first print leaves out the corporation
        // and school names.
        d->options->setIndex(QStringLiteral("RadioGroup2"), 1);
        d->options->setIndex(QStringLiteral("RadioGroup3"), 1);
        d->BtnPrint->click();
        // A non-numeric entry in Edit2 makes the second click report 「五」 as not a valid number
        // through the prompt.
        d->options->setText(QStringLiteral("Edit2"), QStringLiteral("五"));
        d->BtnPrint->click();
    });
    ui::Prompt::install(old);
    // Neither viewing nor printing creates a zaisan table in the data folder.
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("zaisan"))) << "looking and printing write nothing";
    const QString t = printed();
    EXPECT_TRUE(t.contains(QStringLiteral("正味財産 1,100,000"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("テスト学園"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("高等学校"))) << t.toStdString();
    EXPECT_EQ(prompt->lastText(), QStringLiteral("「五」は正しい数値ではありません。"));
}

TEST_F(ZaisanScreen, LockedFolderIsReadOnlyAndUnchanged)
{
    // The folder is locked before the screen opens.
    dm().state().LockFlg = 1;
    run([](Tzaisan* d) {
        EXPECT_TRUE(d->DBGrid1->isReadOnly());
        EXPECT_FALSE(typeNote(d, QStringLiteral("11000"), QStringLiteral("x")));
        d->BtnPrint->click();
    });
    // A locked data folder gets no zaisan table, yet the print still shows net assets of
    // 1,100,000.
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("zaisan")));
    EXPECT_TRUE(printed().contains(QStringLiteral("正味財産 1,100,000"))) << printed().toStdString();
}

}  // namespace

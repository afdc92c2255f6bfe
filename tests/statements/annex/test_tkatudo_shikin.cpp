// The funds statement by activity section on screen: opened through the registry from the data
// folder's lines, detail amounts open to typing unless the folder is locked, the sums on request
// and the print.
#include "AnnexYear.h"

#include "common/widgets/Modal.h"
#include "controls/grid/GridFixture.h"
#include "controls/TLibXGrid.h"
#include "core/schema/Catalogue.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/TkatudoShikin.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pel;
using pel::statements::TkatudoShikin;
using peltest::onModal;

namespace {

class KatudoShikinScreen : public annextest::AnnexYear {
protected:
    void SetUp() override
    {
        AnnexYear::SetUp();
        for (const char* t : {"kamoku2", "kamoku3"})
            www().createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
        aaa().createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku3")));
        struct L {
            int id;
            const char* name;
            int level, side, section, sub, indent;
        };
        const L lines[] = {{10, "教育活動による資金収支", 10, 1, 1, 1, 2},
                           {20, "学生生徒等納付金収入", 0, 1, 1, 1, 0},
                           {30, "寄付金収入", 0, 1, 1, 1, 0},
                           {40, "教育活動資金収入計", 4, 1, 1, 1, 1},
                           {50, "人件費支出", 0, 0, 1, 2, 0},
                           {60, "教育活動資金支出計", 4, 0, 1, 2, 1},
                           {70, "差引", 6, 0, 1, 2, 1},
                           {80, "教育活動資金収支差額", 7, 0, 1, 2, 2},
                           {90, "施設整備等活動による資金収支", 10, 1, 2, 1, 2},
                           {100, "施設設備補助金収入", 0, 1, 2, 1, 0},
                           {110, "施設整備等活動資金収入計", 4, 1, 2, 1, 1},
                           {120, "小計", 8, 0, 2, 2, 2}};
        for (const L& l : lines)
            aaa().exec(QStringLiteral("INSERT INTO kamoku3 (ID, \"科目名\", FlgA, FlgC, FlgK, FlgL, FlgM) "
                                      "VALUES (?,?,?,?,?,?,?)"),
                       {l.id, QString::fromUtf8(l.name), l.level, l.side, l.section, l.sub, l.indent});
        struct F {
            const char* code;
            int link, side;
            double yen;
        };
        for (const F& f : {F{"41000", 20, 1, 1000000}, F{"51000", 50, 0, 600000}})
            www().exec(QStringLiteral("INSERT INTO kamoku2 (code, FlgM, FlgC, \"残高合計\") VALUES (?,?,?,?)"),
                       {QString::fromLatin1(f.code), f.link, f.side, f.yen});
    }

    qint64 amount(int id)
    {
        return www().scalar(QStringLiteral("SELECT \"残高合計\" FROM kamoku3 WHERE ID = ?"), {id}).toLongLong();
    }
    static bool typeAmount(TkatudoShikin* d, int id, qint64 value)
    {
        return annextest::typeCell(d->DBGrid1, d->Table1, QStringLiteral("ID"), id, QStringLiteral("残高合計"), value);
    }
};

TEST_F(KatudoShikinScreen, TypedDetailAmountsReachTheTotalsOnCalculate)
{
    bool ran = false;
    onModal<TkatudoShikin>([&](TkatudoShikin* d) {
        ran = true;
        // The note says where the adjustments land and that facility ones are moved by hand.
        EXPECT_TRUE(d->Memo1->toPlainText().contains(QStringLiteral(
            "調整勘定等（未払金・前払金・未収入金・前受金）は\nすべて教育活動に集計されます。")));
        EXPECT_EQ(amount(40), 1000000);
        EXPECT_EQ(amount(120), 400000);
        EXPECT_FALSE(typeAmount(d, 40, 5)) << "a total is never typed";
        EXPECT_TRUE(typeAmount(d, 30, 200000));
        EXPECT_EQ(amount(40), 1000000) << "no sums before 計算";
        d->BtnCalc->click();
        EXPECT_EQ(amount(40), 1200000);
        EXPECT_EQ(amount(120), 600000);
        d->reject();
    });
    core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
    EXPECT_TRUE(ran);
}

// Closing after an amount was changed: the corrected amounts are not kept (the next opening fills
// the statement again), so the screen says so and asks whether to print first. はい prints and
// closes, いいえ closes, キャンセル stays; with nothing changed it closes without a word.
TEST_F(KatudoShikinScreen, ClosingAfterAChangeAsksWhetherToPrintFirst)
{
    const struct {
        const char* name;
        bool change;
        std::vector<ui::Answer> answers;  // to the questions in turn
        bool printed;
    } cases[] = {
        {"print first", true, {ui::Answer::Yes}, true},
        {"close without printing", true, {ui::Answer::No}, false},
        {"stay, then close", true, {ui::Answer::Cancel, ui::Answer::No}, false},
        {"nothing changed", false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        ui::ScopedScript script;
        for (ui::Answer a : c.answers) script->answer(a);
        bool ran = false;
        onModal<TkatudoShikin>([&](TkatudoShikin* d) {
            ran = true;
            if (c.change) {
                EXPECT_TRUE(typeAmount(d, 30, 200000));
                d->BtnCalc->click();
            }
            for (size_t i = 0; i < std::max<size_t>(c.answers.size(), 1); ++i) {
                d->BtnClose->click();
                EXPECT_EQ(d->isVisible(), i + 1 < c.answers.size()) << i;
            }
        });
        core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
        EXPECT_TRUE(ran);
        EXPECT_EQ(script->texts(), QStringList(qsizetype(c.answers.size()), statements::kKatudoChangedQuestion));
        EXPECT_EQ(!pages.isEmpty(), c.printed);
        if (c.printed) {
            EXPECT_TRUE(printed().contains(QStringLiteral("教育活動資金収入計 1,200,000"))) << printed().toStdString();
        }
        EXPECT_EQ(script->pending(), 0);
    }
    // Opened again, the statement is filled from the fund lines as before.
    onModal<TkatudoShikin>([&](TkatudoShikin* d) {
        EXPECT_EQ(amount(30), 0);
        EXPECT_EQ(amount(40), 1000000);
        d->BtnClose->click();
    });
    core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
}

// A level typed out of its range is refused with the field's message. Pressing 計算 while that
// message is open (the accessibility action can) does nothing, and the grid takes the next edit.
TEST_F(KatudoShikinScreen, CalculatePressedBehindTheRefusalDoesNothing)
{
    ui::ScopedScript script;
    bool ran = false;
    onModal<TkatudoShikin>([&](TkatudoShikin* d) {
        ran = true;
        EXPECT_TRUE(typeAmount(d, 30, 200000));
        script->whileOpen = [&](const ui::Shown&) {
            d->BtnCalc->click();
            d->BtnClose->click();
            // A real box runs the event loop: what was freed meanwhile is gone now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        pel::controls::TLibGrid* g = d->DBGrid1;
        d->activateWindow();
        EXPECT_TRUE(peltest::waitActive(d));
        g->setFocus();
        EXPECT_TRUE(d->Table1->locate(QStringLiteral("ID"), {50}));
        g->setCurrentIndex(g->model()->index(d->Table1->recNo() - 1, g->columnOfField(QStringLiteral("FlgA"))));
        gridtest::typeText(g, QStringLiteral("1000000"));
        gridtest::key(Qt::Key_Return);
        script->whileOpen = nullptr;
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("値 1000000 はフィールド FlgA の範囲外です。")});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(amount(40), 1000000) << "計算 did not run behind the box";
        // The grid goes on: another amount typed by keys, then 計算.
        EXPECT_TRUE(d->Table1->locate(QStringLiteral("ID"), {50}));
        g->setCurrentIndex(g->model()->index(d->Table1->recNo() - 1, g->columnOfField(QStringLiteral("残高合計"))));
        gridtest::typeText(g, QStringLiteral("700000"));
        gridtest::key(Qt::Key_Return);
        d->BtnCalc->click();
        EXPECT_EQ(amount(40), 1200000);
        EXPECT_EQ(amount(60), 700000);
        EXPECT_EQ(amount(70), 500000);
        script->answer(ui::Answer::No);
        d->BtnClose->click();
    });
    core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(script->texts().size(), 2);
}

TEST_F(KatudoShikinScreen, LockedFolderRefusesTypingAndIsLeftAsItWas)
{
    dm().state().LockFlg = 1;
    const QString all = QStringLiteral("SELECT * FROM kamoku3 ORDER BY ID");
    const QList<QVariantList> before = aaa().rows(all);
    onModal<TkatudoShikin>([&](TkatudoShikin* d) {
        EXPECT_TRUE(d->DBGrid1->isReadOnly());
        EXPECT_FALSE(typeAmount(d, 30, 200000));
        d->BtnPrint->click();
        d->reject();
    });
    core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
    EXPECT_EQ(aaa().rows(all), before) << "the data folder's lines are only read";
    EXPECT_FALSE(pages.isEmpty()) << "the print still runs";
}

TEST_F(KatudoShikinScreen, PrintShowsSectionsTotalsAndNoZeroDetail)
{
    onModal<TkatudoShikin>([&](TkatudoShikin* d) {
        d->BtnPrint->click();
        d->reject();
    });
    core::ScreenRegistry::open(QStringLiteral("TkatudoShikin"));
    ASSERT_FALSE(pages.isEmpty());
    const QString t = printed();
    for (const char* s : {"活動区分資金収支計算書", "第四号様式（第14条関係）", "（単位：円）", "高等学校",
                          "教育活動による資金収支", "収入", "支出", "学生生徒等納付金収入 1,000,000",
                          "人件費支出 600,000", "教育活動資金収支差額 400,000", "施設整備等活動資金収入計 0", "小計 400,000"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("寄付金収入"))) << "a zero detail line is not printed";
    EXPECT_FALSE(t.contains(QStringLiteral("施設設備補助金収入"))) << "a zero detail line is not printed";
}

}  // namespace

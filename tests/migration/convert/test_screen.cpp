// The conversion screen driven headless: the check on activation, linking by double-click, the
// question of 連結テーブル削除, the locked folder.
#include "../../journal/voucher/JournalFixture.h"
#include "common/widgets/Modal.h"

#include "controls/TLibGrid.h"
#include "core/schema/MakeTable.h"
#include "migration/convert/ConvLinks.h"
#include "migration/ui/TConvert.h"
#include "platform/db/Dataset.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <ostream>

// Lets Google Test print a QString in a failure message as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace pel;
using namespace pel::migration;

namespace {

// The folder of link files that SetUp loads into the Conv tables, the same fixture the table tests
// use.
const QString kConv = QStringLiteral(PEL_FIXTURES_DIR "/convert/Conv");

class ConvLinkScreen : public ::testing::Test {
protected:
    // Adds the level-7 account 19000 to the new chart so the double-click has an account of level
    // 7 to link to. LockFlg of -1 leaves the writing buttons usable; the second test sets 1 to see
    // them disabled.
    void SetUp() override
    {
        journaltest::prepareDataFolder(aaa, tmp.sub("data", true));
        aaa.exec("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('19000', '特定資産', 7, 1, 0)");
        www.open(tmp.sub("WKData", true));
        schema::TMakeTable::MakeTableW(www);
        ASSERT_EQ(loadLinkFiles(aaa, www, kConv), QString());
        st.LockFlg = -1;
    }
    // Waits until the screen is the active window, because the link check and its message come on
    // activation; asserting earlier would find no prompt.
    TConvert& open()
    {
        screen = std::make_unique<TConvert>(aaa, www, st, kConv);
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(peltest::waitActive(screen.get()));
        return *screen;
    }
    // Locating the value in the dataset moves the grid's current index to that row. The grid is
    // then brought on screen and scrolled so the clicks land on that cell's centre, and pending
    // events are processed so the link is written before the test reads it.
    void doubleClickNew(int tab, const QString& field, const QVariant& value)
    {
        controls::TLibGrid* g = screen->newGrid(tab);
        ASSERT_TRUE(screen->newData(tab).locate(field, {value}));
        screen->pages()->setCurrentIndex(tab);
        const QModelIndex i = g->currentIndex();
        g->scrollTo(i);
        const QPoint p = g->visualRect(i).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
    // An unlinked row reads "-", as a NULL Ncode.
    QString linkOf(const QString& code)
    {
        const QVariant v = aaa.scalar("SELECT Ncode FROM Convkamoku WHERE code = ?", {code});
        return v.isNull() ? QStringLiteral("-") : v.toString();
    }
    // Hides the screen before destroying it, so no window outlives the databases it uses.
    void TearDown() override
    {
        if (screen) screen->hide();
        screen.reset();
    }

    peltest::TempDir tmp;
    db::Database aaa;
    db::Database www;
    core::SharedState st;
    // Records each message box's text and gives the scripted answer.
    ui::ScopedScript prompt;
    std::unique_ptr<TConvert> screen;
};

}  // namespace

TEST_F(ConvLinkScreen, ActivationCheckAndLinkingByDoubleClick)
{
    // The link to 59999, absent from the new chart, makes the activation check fail: the screen
    // opens on page 1, says so, and clears the stale name.
    aaa.exec("UPDATE Convkamoku SET Ncode = '59999', N科目名 = '旧名' WHERE code = '411'");
    TConvert& s = open();
    EXPECT_EQ(s.pages()->currentIndex(), 1);
    EXPECT_EQ(prompt->texts(), QStringList{kMsgBadAccountLinks});
    EXPECT_EQ(aaa.scalar("SELECT COALESCE(N科目名, '-') FROM Convkamoku WHERE code = '411'").toString(), "-");
    prompt->clear();

    db::Dataset& links = s.linkData(0);
    // A total account of the new chart: the message, nothing linked.
    ASSERT_TRUE(links.locate("code", {"111"}));
    doubleClickNew(0, "code", "10000");
    EXPECT_EQ(prompt->texts(), QStringList{kMsgLevelZeroOnly});
    EXPECT_EQ(linkOf("111"), "11100");
    // The link grid on an old total row: nothing linked, on to the next row of level 0.
    ASSERT_TRUE(links.locate("code", {"100"}));
    // An old total row takes no link; the grid only moves on to 111.
    doubleClickNew(0, "code", "19000");
    EXPECT_EQ(linkOf("100"), "-");
    EXPECT_EQ(links.field("code").asString(), "111");
    // A level-7 account links; the grid moves on.
    doubleClickNew(0, "code", "19000");
    EXPECT_EQ(linkOf("111"), "19000");
    EXPECT_EQ(links.field("code").asString(), "411");
    // On the last row it links and stays.
    ASSERT_TRUE(links.locate("code", {"511"}));
    doubleClickNew(0, "code", "51100");
    EXPECT_EQ(linkOf("511"), "51100");
    EXPECT_EQ(links.field("code").asString(), "511");
    // Only the refusal from 220 was prompted since the clear; the later links asked nothing.
    EXPECT_EQ(prompt->texts(), QStringList{kMsgLevelZeroOnly});
}

TEST_F(ConvLinkScreen, DeleteAskedAndLockedFolder)
{
    TConvert& s = open();
    const qint64 before = aaa.scalar("SELECT COUNT(*) FROM Convkamoku").toLongLong();
    // Answering No keeps every link row.
    prompt->answer(ui::Answer::No);
    s.button("連結テーブル削除")->click();
    EXPECT_EQ(prompt->texts(), QStringList{kMsgDeleteLinks});
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM Convkamoku").toLongLong(), before);
    // No option chosen: the conversion does nothing.
    s.button("カデナデータからの変換")->click();
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM denpyou1").toLongLong(), 0);
    prompt->answer(ui::Answer::Yes);
    s.button("連結テーブル削除")->click();
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM Convkamoku").toLongLong(), 0);
    // Destroys the first screen before opening a locked one on the same state.
    screen.reset();

    st.LockFlg = 1;
    TConvert& locked = open();
    // A locked folder disables every writing button, keeps CSV output, and makes the link grid
    // read-only.
    for (const char* c : {"旧データのCSV取込", "カデナデータからの変換", "連結テーブル削除", "連結複写", "消費税複写"})
        EXPECT_FALSE(locked.button(c)->isEnabled()) << c;
    EXPECT_TRUE(locked.button("CSV出力")->isEnabled());
    EXPECT_TRUE(locked.linkGrid(0)->isReadOnly());
}

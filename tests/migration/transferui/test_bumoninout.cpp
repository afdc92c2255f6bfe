// The transfer screen: marks typed in the grid, the folder kept in headM, the questions and the
// refusals, export and import through the buttons.
#include "journal/tools/ToolsFixture.h"
#include "common/widgets/Modal.h"

#include "common/FileBytes.h"
#include "common/LockPeer.h"
#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "migration/transfer/DepartmentTransfer.h"
#include "migration/ui/TBumonInOut.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace pel;
using namespace pel::migration;
using namespace toolstest;
using ui::Answer;

namespace {

class BumonInOutTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        aaa.exec("UPDATE head SET 会計期首 = '2024-04-01'");
        add({{20001, 1, "2024-04-03", "51100", "11100", "100", "two", 2}, {30001, 1, "2024-04-04", "51100", "11100", "200", "three", 3}});
        st.DataPathName = aaa.folder() + "/";
        st.ProgramDir = tmp.sub("prog");
        st.WorkPath = tmp.sub("WKData") + "/";
        st.EditionCode = "Pelmora";
    }
    QPushButton* button(QWidget& w, const QString& caption)
    {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    }
    core::SharedState st;
};

TEST_F(BumonInOutTest, MarksFolderAndExportThenImport)
{
    const QString other = tmp.sub("out") + "/";
    {
        TBumonInOut w(aaa, hm, st);
        w.show();
        EXPECT_EQ(w.windowTitle(), "データパス名【" + st.DataPathName + "】　部門データの入力・出力");
        EXPECT_EQ(w.grid()->rowCount(), 4);
        // Opening writes nothing: department 0 is marked by the transfer the clerk runs.
        EXPECT_EQ(rows(aaa, "SELECT F15 FROM BUMON WHERE code = 0"), QStringList{"-"});
        w.grid()->item(1, 1)->setText("1");  // department 2
        EXPECT_EQ(rows(aaa, "SELECT code FROM BUMON WHERE F15 = 1 ORDER BY code"), (QStringList{"2"}));

        // The open folder is refused; a new folder is created after its question.
        w.folderBox()->setText(aaa.folder());
        prompt->answer(Answer::Yes);
        button(w, "エクスポート（出力）")->click();
        EXPECT_EQ(prompt->lastText(), kMsgWrongPath);
        w.folderBox()->setText(other);
        prompt->answer(Answer::Yes).answer(Answer::Yes);
        // A new folder: the question names it, and has no departments of its own to warn of.
        const QString ask = exportQuestion(other);
        EXPECT_EQ(ask, kAskExport + "\n出力先：" + other);
        button(w, "エクスポート（出力）")->click();
        EXPECT_EQ(prompt->texts().mid(2), (QStringList{ask, kAskCreateFolder}));
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(rows(aaa, "SELECT code FROM BUMON WHERE F15 = 1 ORDER BY code"), (QStringList{"0", "2"}));
    }
    EXPECT_EQ(rows(hm, "SELECT PathName3 FROM headM"), QStringList{other});
    {
        db::Database o;
        o.open(other);
        EXPECT_EQ(rows(o, "SELECT SNo FROM denpyou1"), QStringList{"20001"});
        o.exec("UPDATE denpyou1 SET tekiyou1 = 'back'");
    }
    prompt->clear();
    TBumonInOut w(aaa, hm, st);
    w.show();
    EXPECT_EQ(w.folderBox()->text(), other);
    prompt->answer(Answer::Yes);
    button(w, "インポート（入力）")->click();
    EXPECT_EQ(prompt->texts(), QStringList{kAskImport});
    EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 ORDER BY SNo"), (QStringList{"20001|back", "30001|three"}));
}

// Locked years: an export into a folder another program locked is refused after its question,
// naming that folder, with nothing written there (its file's bytes kept); on an open year the
// program knows is locked the import is refused before its question.
TEST_F(BumonInOutTest, LockedYearsRefuseTheTransferAndSaySo)
{
    const QString other = tmp.sub("out") + "/";
    aaa.exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
    exportDepartments(aaa, other, markedDepartments(aaa), {st.ProgramDir, st.WorkPath, st.EditionCode, {}});
    ASSERT_TRUE(peltest::lockInAnotherProgram(other));
    const QByteArray otherBefore = peltest::bytesOf(other + db::Database::FileName);
    ASSERT_FALSE(otherBefore.isEmpty());
    const QStringList before = rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 ORDER BY SNo");
    aaa.exec("UPDATE denpyou1 SET tekiyou1 = 'two-site' WHERE SNo = 20001");
    {
        TBumonInOut w(aaa, hm, st);
        w.show();
        w.folderBox()->setText(other);
        prompt->clear();
        prompt->answer(Answer::Yes);
        button(w, "エクスポート（出力）")->click();
        // A data folder already: named, and its unmarked departments' blanking told.
        EXPECT_EQ(prompt->texts(), (QStringList{kAskExport + "\n出力先：" + other + "\n" + kWarnExportBlanks,
                                                core::lockedFolderMessage(other)}));
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    {
        db::Database o;
        o.open(other);
        EXPECT_EQ(rows(o, "SELECT SNo, tekiyou1 FROM denpyou1 ORDER BY SNo"), QStringList{before.first()});
    }
    EXPECT_TRUE(peltest::bytesOf(other + db::Database::FileName) == otherBefore);
    ASSERT_EQ(core::writeLock(aaa, QDate(2025, 3, 31)), core::LockResult::Locked);
    core::applyLockGuard(aaa, true);
    st.LockFlg = 1;
    TBumonInOut w(aaa, hm, st);
    w.show();
    w.folderBox()->setText(other);
    prompt->clear();
    button(w, "インポート（入力）")->click();
    EXPECT_EQ(prompt->texts(), QStringList{"このデータはロックされていますので、変更できません。（伝票）"});
    EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 ORDER BY SNo"), (QStringList{"20001|two-site", "30001|three"}));
}

// A year whose lock row another program left unreadable: the import is refused in those words
// (not as a lock) before its question, and the year keeps its bytes.
TEST_F(BumonInOutTest, AnUnreadableLockIsNotCalledALock)
{
    ASSERT_TRUE(peltest::lockInAnotherProgram(aaa.folder(), peltest::LockLeft::Unreadable));
    core::applyLockGuard(aaa, true);
    st.LockFlg = 1;
    const QString file = aaa.folder() + "/" + db::Database::FileName;
    const QByteArray before = peltest::bytesOf(file);
    TBumonInOut w(aaa, hm, st);
    w.show();
    w.folderBox()->setText(tmp.sub("out") + "/");
    prompt->clear();
    button(w, "インポート（入力）")->click();
    EXPECT_EQ(prompt->texts(), QStringList{db::Database::unreadableLockMessage()});
    EXPECT_TRUE(peltest::bytesOf(file) == before);
}

// A year another program locked is exported all the same: the marks typed are held in memory for
// the run (the year's file keeps its bytes), and the target gets the marked departments' vouchers
// and names, the others blanked.
TEST_F(BumonInOutTest, ALockedYearExportsWithTheMarksOfTheRun)
{
    const QString other = tmp.sub("out") + "/";
    aaa.exec("UPDATE BUMON SET F15 = NULL");
    ASSERT_TRUE(peltest::lockInAnotherProgram(aaa.folder()));
    const QString file = aaa.folder() + "/" + db::Database::FileName;
    const QByteArray before = peltest::bytesOf(file);
    TBumonInOut w(aaa, hm, st);
    w.show();
    w.setMark(2, true);
    w.folderBox()->setText(other);
    prompt->clear();
    prompt->answer(Answer::Yes).answer(Answer::Yes);
    button(w, "エクスポート（出力）")->click();
    EXPECT_EQ(prompt->texts(), (QStringList{kAskExport + "\n出力先：" + other, kAskCreateFolder}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(peltest::bytesOf(file) == before);
    db::Database o;
    o.open(other);
    EXPECT_EQ(rows(o, "SELECT SNo FROM denpyou1"), QStringList{"20001"});
    EXPECT_EQ(rows(o, "SELECT code FROM BUMON WHERE F15 = 1 ORDER BY code"), (QStringList{"0", "2"}));
    EXPECT_EQ(rows(o, "SELECT code FROM BUMON WHERE Bumonmei IS NOT NULL AND code > 0 ORDER BY code"), QStringList{"2"});
}

// Marks typed by keys: "1 Enter 1 Enter" marks two departments one after the other; Enter on a row
// not being edited moves on without pressing any of the screen's buttons.
TEST_F(BumonInOutTest, EnterMovesToTheNextRow)
{
    aaa.exec("UPDATE BUMON SET F15 = NULL");
    TBumonInOut w(aaa, hm, st);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(peltest::waitActive(&w));
    QTableWidget* g = w.grid();
    ASSERT_GE(g->rowCount(), 4);
    g->setFocus();
    g->setCurrentCell(0, 1);
    auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(QApplication::focusWidget(), "1");
        enter();
    }
    EXPECT_EQ(g->currentRow(), 2);
    enter();
    EXPECT_EQ(g->currentRow(), 3);
    const QString first = g->item(0, 0)->data(Qt::UserRole).toString();
    const QString second = g->item(1, 0)->data(Qt::UserRole).toString();
    EXPECT_EQ(rows(aaa, "SELECT code FROM BUMON WHERE F15 = 1 AND code > 0 ORDER BY code"), (QStringList{first, second}));
    EXPECT_TRUE(prompt->shown.isEmpty());
    EXPECT_TRUE(w.isVisible());
}

}  // namespace

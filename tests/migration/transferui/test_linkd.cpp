// The sibling import screen: the kept folder, the load, the links by double-click and the import.
#include "journal/tools/ToolsFixture.h"
#include "common/widgets/Modal.h"

#include "common/FileBytes.h"
#include "controls/TypedWork.h"
#include "core/dm/SharedState.h"
#include "migration/transfer/SiblingImport.h"
#include "migration/ui/TLinkD.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace pel;
using namespace pel::migration;
using namespace toolstest;
using ui::Answer;

namespace {

class LinkDTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        aaa.exec("INSERT INTO kamoku2 (SNo, 科目名, FlgA, FlgC, code) VALUES (1, '授業料収入', 0, 1, '41100'), "
                 "(2, '教員人件費', 0, 0, '51100')");
        st.ProgramDir = tmp.sub("prog");
        st.DataPathName = aaa.folder() + "/";
        st.CurBumonNo = 2;
        st.CurBumonCode = "2";
        st.CurBumonMei = "高等学校";
        st.HeadPM1 = 1;
    }
    int rowOf(QTableWidget* t, const QString& code)
    {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == code) return r;
        return -1;
    }
    core::SharedState st;
};

TEST_F(LinkDTest, LoadLinkAndImport)
{
    {
        TLinkD w(aaa, www, hm, st);
        EXPECT_EQ(w.windowTitle(), "データパス名【" + st.DataPathName + "】　ソルダのインポート");
        EXPECT_EQ(w.Edit1->text(), st.ProgramDir);
        EXPECT_EQ(w.PageControl1->currentIndex(), 1);
        EXPECT_EQ(w.Edit2->text(), "高等学校");
        w.Edit1->setText(PEL_FIXTURES_DIR "/sibling");
        w.button("社福データ読込")->click();
        EXPECT_EQ(w.LibXGrid2->rowCount(), 6);
        EXPECT_EQ(w.DBGrid1->rowCount(), 3);

        // A heading of this chart: nothing; a sibling heading: the message.
        w.LibXGrid2->setCurrentCell(rowOf(w.LibXGrid2, "1000"), 0);
        w.LibXGrid1DblClick(rowOf(w.LibXGrid1, "10000"));
        EXPECT_TRUE(prompt->texts().isEmpty());
        w.LibXGrid1DblClick(rowOf(w.LibXGrid1, "11100"));
        EXPECT_EQ(prompt->texts(), QStringList{kMsgNoLinkNeeded});
        // Linking moves on to the next row.
        for (const auto& [s, g] : std::vector<std::pair<QString, QString>>{
                 {"1110", "11100"}, {"4110", "41100"}, {"5110", "51100"}, {"5210", "52100"}}) {
            w.LibXGrid2->setCurrentCell(rowOf(w.LibXGrid2, s), 0);
            w.LibXGrid1DblClick(rowOf(w.LibXGrid1, g));
        }
        EXPECT_EQ(w.LibXGrid2->currentRow(), rowOf(w.LibXGrid2, "9999"));
        // A link typed away keeps nothing of the account.
        const int cash = rowOf(w.LibXGrid2, "1110");
        w.LibXGrid2->item(cash, 2)->setText("");
        EXPECT_EQ(rows(aaa, "SELECT Gkamoku_CD, Gkamokumei, GFlgA FROM LinkD WHERE Skamoku_CD = '1110'"), QStringList{"-|-|-"});
        w.LibXGrid2->setCurrentCell(cash, 0);
        w.LibXGrid1DblClick(rowOf(w.LibXGrid1, "11100"));
        w.button("資金収支自動連結")->click();
        EXPECT_EQ(rows(aaa, "SELECT Gkamoku_SNo FROM LinkCFD WHERE Skamoku_SNo = 1"), QStringList{"2"});

        prompt->clear();
        prompt->answer(Answer::Yes);
        w.button("インポートの実行")->click();
        EXPECT_EQ(prompt->texts().first(), kAskSiblingImport);
        EXPECT_TRUE(prompt->texts().last().contains("スキップします。"));
        EXPECT_EQ(rows(aaa, "SELECT COUNT(DISTINCT SNo) FROM denpyou1 WHERE FlgT = 2"), QStringList{"4"});
        w.reject();
    }
    EXPECT_EQ(readSiblingFolder(hm), QStringLiteral(PEL_FIXTURES_DIR "/sibling"));
}

// Opened on a writable year and closed again without a command: the year's file keeps its bytes
// (no link table made on opening, nothing written on closing); the first command that writes
// the links makes them.
TEST_F(LinkDTest, OpeningAndClosingWriteNothingToTheYear)
{
    const QString file = aaa.filePath();
    const QByteArray before = peltest::bytesOf(file);
    const QString mark = aaa.stateMark();
    {
        TLinkD w(aaa, www, hm, st);
        EXPECT_EQ(w.LibXGrid2->rowCount(), 0);
        w.reject();
    }
    EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join("\n").toStdString();
    EXPECT_FALSE(aaa.tableExists("LinkD"));
    EXPECT_FALSE(aaa.tableExists("LinkCFD"));
    EXPECT_EQ(aaa.stateMark(), mark);
    EXPECT_TRUE(peltest::bytesOf(file) == before);
    {
        TLinkD w(aaa, www, hm, st);
        w.button("資金収支自動連結")->click();
        w.Edit1->setText(PEL_FIXTURES_DIR "/sibling");
        w.button("社福データ読込")->click();
        EXPECT_EQ(w.LibXGrid2->rowCount(), 6);
        w.reject();
    }
    EXPECT_TRUE(aaa.tableExists("LinkD"));
}

// A locked year and a view-only login (whose year and settings connections are read-only) open
// the screen without a message, with every writing button and grid shut, and write nothing.
TEST_F(LinkDTest, LockedYearAndViewOnlyWriteNothing)
{
    const struct {
        const char* name;
        int lockFlg, mirudakeFlg;
    } cases[] = {{"view-only login", 0, 1}, {"locked year", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        st.LockFlg = c.lockFlg;
        st.MirudakeFlg = c.mirudakeFlg;
        aaa.setReadOnly(c.mirudakeFlg == 1);
        hm.setReadOnly(c.mirudakeFlg == 1);
        prompt->clear();
        const QString kept = readSiblingFolder(hm);
        {
            TLinkD w(aaa, www, hm, st);
            for (const char* b : {"社福データ読込", "資金収支科目テーブル作成・更新", "資金収支自動連結", "インポートの実行"})
                EXPECT_FALSE(w.button(QString::fromUtf8(b))->isEnabled()) << b;
            EXPECT_TRUE(w.button("参　照")->isEnabled());
            for (QTableWidget* t : {w.LibXGrid2, w.LibXGrid3, w.DBGrid1})
                EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
            EXPECT_EQ(w.LibXGrid2->rowCount(), 0);
            EXPECT_EQ(w.LibXGrid4->rowCount(), 2);
            w.Edit1->setText("/elsewhere/");
            w.reject();
        }
        EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join("\n").toStdString();
        EXPECT_FALSE(aaa.tableExists("LinkD"));
        EXPECT_FALSE(aaa.tableExists("LinkCFD"));
        EXPECT_EQ(readSiblingFolder(hm), c.mirudakeFlg == 1 ? kept : QStringLiteral("/elsewhere/"));
    }
}

}  // namespace

// A 選択 typed by keys and still open in its cell (a cell writes as it is committed), then each
// way out: the question; はい writes it, いいえ leaves the department as stored, キャンセル keeps the
// typed text and the cursor in the cell. Escape belongs to the cell first: はい and いいえ end the
// cell and the screen stays. Shown: P1 of the department as stored.
TEST_F(LinkDTest, EveryWayOutOfATypedChoiceAsks)
{
    const struct {
        const char* way;
        std::function<void(TLinkD*)> take;
        const char* yes;
        const char* no;
    } ways[] = {
        {"Escape", [](TLinkD*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, "1, open, cell shut",
         "-, open, cell shut"},
        {"閉じる", [](TLinkD* w) { QTest::keyClick(w->button("閉じる"), Qt::Key_Space); }, "1, closed", "-, closed"},
        {"the window's close", [](TLinkD* w) { w->close(); }, "1, closed", "-, closed"},
    };
    for (const auto& way : ways)
        for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            const char* expected = answer == Answer::Yes ? way.yes : answer == Answer::No ? way.no : "-, open, cell shows 1";
            SCOPED_TRACE(std::string(way.way) + " " + expected);
            {
                TLinkD load(aaa, www, hm, st);
                load.Edit1->setText(PEL_FIXTURES_DIR "/sibling");
                load.button("社福データ読込")->click();
            }
            www.exec("UPDATE SDbumon SET P1 = NULL");
            TLinkD w(aaa, www, hm, st);
            ASSERT_GT(w.DBGrid1->rowCount(), 0);
            const QString dept = w.DBGrid1->item(0, 0)->text();
            w.show();
            QApplication::setActiveWindow(&w);
            ASSERT_TRUE(peltest::waitActive(&w));
            w.DBGrid1->setCurrentCell(0, 2);
            w.DBGrid1->setFocus();
            QTest::keyClick(w.DBGrid1, Qt::Key_1);
            QWidget* cell = QApplication::focusWidget();
            prompt->clear();
            prompt->answer(answer);
            way.take(&w);
            QString result = rows(www, "SELECT P1 FROM SDbumon WHERE code = " + dept).join(",");
            result += w.isVisible() ? ", open" : ", closed";
            if (w.isVisible()) {
                auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                result += e && QApplication::focusWidget() == cell ? ", cell shows " + e->text() : QStringLiteral(", cell shut");
            }
            EXPECT_EQ(result.toStdString(), expected);
            EXPECT_EQ(prompt->texts().join("/").toStdString(), controls::kMsgAskSave.toStdString());
            prompt->answer(Answer::No);
            w.reject();
        }
}

// The transfer screen: marks typed in the grid, the folder kept in headM, the questions and the
// refusals, export and import through the buttons.
#include "journal/tools/ToolsFixture.h"

#include "core/dm/SharedState.h"
#include "migration/transfer/DepartmentTransfer.h"
#include "migration/ui/TBumonInOut.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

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
        EXPECT_EQ(w.windowTitle(), "データパス名【" + st.DataPathName + "】");
        EXPECT_EQ(w.grid()->rowCount(), 4);
        EXPECT_EQ(rows(aaa, "SELECT F15 FROM BUMON WHERE code = 0"), QStringList{"1"});
        w.grid()->item(1, 1)->setText("1");  // department 2
        EXPECT_EQ(rows(aaa, "SELECT code FROM BUMON WHERE F15 = 1 ORDER BY code"), (QStringList{"0", "2"}));

        // The open folder is refused; a new folder is created after its question.
        w.folderBox()->setText(aaa.folder());
        prompt->answer(Answer::Yes);
        button(w, "エクスポート（出力）")->click();
        EXPECT_EQ(prompt->lastText(), kMsgWrongPath);
        w.folderBox()->setText(other);
        prompt->answer(Answer::Yes).answer(Answer::Yes);
        button(w, "エクスポート（出力）")->click();
        EXPECT_EQ(prompt->texts().mid(2), (QStringList{kAskExport, kAskCreateFolder}));
        EXPECT_EQ(w.result(), QDialog::Accepted);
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

}  // namespace

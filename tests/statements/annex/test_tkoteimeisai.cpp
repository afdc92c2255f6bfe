// The fixed-asset schedule on screen: remarks typed in the grid, the print with its marks, totals
// and notes, and a locked folder left as it was.
#include "AnnexYear.h"

#include "common/widgets/Modal.h"
#include "controls/TLibXGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "core/schema/Catalogue.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Cp932.h"
#include "statements/annex/KoteimeisaiPrint.h"
#include "statements/ui/Tkoteimeisai.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pel;
using pel::statements::Tkoteimeisai;
using peltest::onModal;

namespace {

// Fixture for the fixed-asset screen tests: on top of the annex year it gives the work folder a
// kamoku chart of five accounts, which both tests read.
class KoteimeisaiScreen : public annextest::AnnexYear {
protected:
    void SetUp() override
    {
        // The base setup runs first, before any table is created or written here.
        AnnexYear::SetUp();
        www().createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku")));
        // One chart row. level goes into FlgA, opening into 前残高, debit into 借方 and closing into
        // 残高合計. 貸方 is always inserted as 0.
        struct A {
            const char* code;
            const char* name;
            int level;
            double opening, debit, closing;
        };
        // The rows are a level-2 heading, land, a building, the building's accumulated
        // depreciation (held negative) and equipment of 100. For the building, 10,000,000 opening
        // plus 500,000 debit gives the 10,500,000 closing that the print checks.
        for (const A& a : {A{"11000", "有形固定資産", 2, 0, 0, 0}, A{"11100", "土地", 0, 5000000, 0, 5000000},
                           A{"11200", "建物", 0, 10000000, 500000, 10500000},
                           A{"11210", "建物減価償却累計額", 0, -2800000, 0, -3000000},
                           A{"11300", "機器備品", 0, 100, 0, 100}})
            www().exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, \"前残高\", \"借方\", \"貸方\", "
                                      "\"残高合計\") VALUES (?,?,?,?,?,0,?)"),
                       {QString::fromLatin1(a.code), QString::fromUtf8(a.name), a.level, a.opening, a.debit, a.closing});
    }
    // Opens the screen registered under "Tkoteimeisai" and hands it to act.
    static void run(const std::function<void(Tkoteimeisai*)>& act)
    {
        annextest::runScreen(QStringLiteral("Tkoteimeisai"), act);
    }
    // Types into the tekiyou cell of the grid row whose code matches. The tests expect true on an
    // open folder and false on a locked one.
    static bool typeRemark(Tkoteimeisai* d, const QString& code, const QString& text)
    {
        return annextest::typeCell(d->LibXGrid1, d->Query1, QStringLiteral("code"), code, QStringLiteral("tekiyou"), text);
    }
};

TEST_F(KoteimeisaiScreen, RemarkAndPrintWithTotalsAndNotes)
{
    // The notes file is written in Cp932 with a CRLF ending, and its text must then appear at the
    // foot of the print.
    QFile f(statements::koteimeisaiNotesFile(dm()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text::toCp932(QStringLiteral("減価償却は定額法\r\n")));
    f.close();
    // Only looking writes nothing: the rows are shown from the work folder's copy.
    run([](Tkoteimeisai* d) { EXPECT_EQ(d->Query1->recordCount(), 4); });
    // After a run that only looks, the data folder still has no koteimeisai table.
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("koteimeisai")));
    QString texts;
    run([&](Tkoteimeisai* d) {
        // Five accounts are inserted but four are listed: the accumulated-depreciation account
        // 11210 is left out of the grid.
        EXPECT_EQ(d->Query1->recordCount(), 4) << "the depreciation row is not listed";
        EXPECT_TRUE(typeRemark(d, QStringLiteral("11200"), QStringLiteral("本館")));
        d->options->setIndex(QStringLiteral("RadioGroup3"), 0);
        d->Button1->click();
        // Exports the grid into the xl subfolder of tmp and collects its texts, so the column
        // titles below can be checked.
        texts = annextest::exportedTexts(d->LibXGrid1, tmp.sub(QStringLiteral("xl"), true));
    });
    for (const char* title : {"コード", "科目名", "期首金額", "借方金額", "貸方金額", "期末残高", "減価償却累計額",
                              "差引残高", "摘要名"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
    // Typing and printing stored the remark in the data folder's koteimeisai table, against code
    // 11200.
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT tekiyou FROM koteimeisai WHERE code = '11200'")).toString(),
              QStringLiteral("本館"));
    // The remark is stored beside the figures it was typed against.
    EXPECT_EQ(aaa().rows(QStringLiteral("SELECT code, kisyukin, zankin FROM koteimeisai WHERE code = '11200'")),
              (QList<QVariantList>{{QStringLiteral("11200"), 10000000, 10500000}}));
    // The building line reads 10,500,000 closing less 3,000,000 depreciation, giving 7,500,000.
    // The totals line sums the opening figures 5,000,000 + 10,000,000 + 100 = 15,000,100, and
    // 15,500,100 closing less 3,000,000 gives 12,500,100. Equipment has no depreciation account,
    // so it shows ― in that column.
    const QString t = printed();
    for (const char* s : {"固 定 資 産 明 細 表", "第八号様式（第36条関係）", "有形固定資産",
                          "建物 10,000,000 500,000 0 10,500,000 3,000,000 7,500,000 本館", "機器備品 100 0 0 100 ― 100",
                          "計 15,000,100 500,000 0 15,500,100 3,000,000 12,500,100", "減価償却は定額法"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The depreciation account is folded into the building's line and never printed on a line of
    // its own.
    EXPECT_FALSE(t.contains(QStringLiteral("建物減価償却累計額")));
    EXPECT_FALSE(t.contains(QStringLiteral("テスト学園"))) << "the corporation name is off by default";
}

TEST_F(KoteimeisaiScreen, LockedFolderIsReadOnlyAndUnchanged)
{
    // The folder is locked before the screen opens, so the grid starts read-only.
    dm().state().LockFlg = 1;
    run([](Tkoteimeisai* d) {
        EXPECT_TRUE(d->LibXGrid1->isReadOnly());
        EXPECT_FALSE(typeRemark(d, QStringLiteral("11200"), QStringLiteral("x")));
        d->options->setIndex(QStringLiteral("RadioGroup3"), 0);
        // With CheckBox1 ticked, the print carries the 基準36関係 form heading instead of 第36条関係.
        d->CheckBox1->setChecked(true);
        d->Button1->click();
    });
    EXPECT_TRUE(printed().contains(QStringLiteral("第八号様式（基準36関係）")));
    // A locked data folder gets no koteimeisai table. The print still shows the 7,500,000 net
    // figure taken from the work chart.
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("koteimeisai")));
    EXPECT_TRUE(printed().contains(QStringLiteral("7,500,000"))) << printed().toStdString();
}

}  // namespace

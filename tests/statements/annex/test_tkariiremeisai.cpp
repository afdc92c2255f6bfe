// The borrowings schedule on screen: the rate typed in the grid, the print with its lender groups,
// transfers, totals, options and notes, the export's column titles and a locked folder left as
// it was.
#include "AnnexYear.h"
#include "WorkTables.h"

#include "controls/TLibXGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Cp932.h"
#include "statements/annex/KariiremeisaiPrint.h"
#include "statements/ui/Tkariiremeisai.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace pel;
using annextest::Amounts;
using pel::statements::Tkariiremeisai;

namespace {

// Long-term borrowings 23100 hold two lenders, sub-accounts 101 and 205. 25200 (level 221) holds
// the part due within a year, and hojokamoku lists both lenders in the data folder.
class KariiremeisaiScreen : public annextest::AnnexYear {
protected:
    void SetUp() override
    {
        AnnexYear::SetUp();
        aaa().createTable(schema::table(schema::Folder::Data, QStringLiteral("hojokamoku")));
        annextest::WorkTables w(www());
        w.account(QStringLiteral("23100"), QStringLiteral("長期借入金"), 210);
        w.account(QStringLiteral("25200"), QStringLiteral("１年以内返済予定長期借入金"), 221,
                  Amounts{0, 200000, 50000, 100000, 250000});
        w.sub(QStringLiteral("23100"), QStringLiteral("101"), QStringLiteral("私学事業団"),
              Amounts{0, 5000000, 100000, 0, 4900000});
        w.sub(QStringLiteral("23100"), QStringLiteral("205"), QStringLiteral("みずほ銀行"),
              Amounts{0, 3000000, 0, 1000000, 4000000});
        for (const char* hojo : {"101", "205"})
            aaa().exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD) VALUES ('23100', ?)"),
                       {QString::fromLatin1(hojo)});
        // Three movements: 100,000 moves from lender 101 to 25200 (printed with a star as a
        // transfer), 50,000 of 25200 is repaid, and lender 205 borrows 1,000,000 more.
        w.line(QStringLiteral("2024-06-01"), QStringLiteral("23100"), QStringLiteral("101"), QStringLiteral("25200"), {},
               100000);
        w.line(QStringLiteral("2024-07-01"), QStringLiteral("25200"), {}, QStringLiteral("11100"), {}, 50000);
        w.line(QStringLiteral("2024-08-01"), QStringLiteral("11100"), {}, QStringLiteral("23100"), QStringLiteral("205"),
               1000000);
    }
    static void run(const std::function<void(Tkariiremeisai*)>& act)
    {
        annextest::runScreen(QStringLiteral("Tkariiremeisai"), act);
    }
    // Types into the tekiyou1 cell of the row whose hojo_CD matches. Returns false when the grid
    // refuses the edit.
    static bool typeRate(Tkariiremeisai* d, const QString& hojo, const QString& text)
    {
        return annextest::typeCell(d->LibXGrid1, d->Table1, QStringLiteral("hojo_CD"), hojo, QStringLiteral("tekiyou1"),
                                   text);
    }
};

TEST_F(KariiremeisaiScreen, RateTypedAndPrintedByLenderGroup)
{
    // The notes file is written in CP932 with CRLF endings, as the print reads it. Its line is
    // expected at the foot of the print.
    QFile f(statements::kariiremeisaiNotesFile(dm()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text::toCp932(QStringLiteral("担保に供している資産はない\r\n")));
    f.close();
    run([](Tkariiremeisai* d) {
        EXPECT_EQ(d->Table1->recordCount(), 3);
        EXPECT_TRUE(typeRate(d, QStringLiteral("101"), QStringLiteral("1.5%")));
        EXPECT_TRUE(d->CheckBox1->isHidden()) << "shown only while 様式の表示 is する";
        // Index 0 of RadioGroup3 is the choice that brings CheckBox1 into view; the next assertion
        // checks that.
        d->options->radio(QStringLiteral("RadioGroup3"), 0)->click();
        EXPECT_FALSE(d->CheckBox1->isHidden());
        d->options->radio(QStringLiteral("RadioGroup1"), 0)->click();
        d->Button1->click();
    });
    // The typed rate is stored in the data folder's kariiremeisai table once the screen has run.
    EXPECT_EQ(aaa().scalar(QStringLiteral("SELECT tekiyou1 FROM kariiremeisai WHERE hojo_CD = '101'")).toString(),
              QStringLiteral("1.5%"));
    // Worked: lender 101 opens at 5,000,000, moves *100,000 and closes at 4,900,000; lender 205
    // goes from 3,000,000 plus 1,000,000 to 4,000,000. Together they give 8,000,000 and 8,900,000,
    // and the grand total adds 25200's 200,000 to reach 8,200,000.
    const QString t = printed();
    // The transfers print above the plain movements, each cell's two lines one under the other.
    for (const char* s : {"借 入 金 明 細 表", "第九号様式（第36条関係）", "テスト学園",
                          "長期借入金\n 私学事業団 5,000,000 *100,000 4,900,000 1.5%\n",
                          "公的金融機関 小計 5,000,000 *100,000 4,900,000\n0 0\n",
                          " みずほ銀行 3,000,000 4,000,000\n1,000,000\n",
                          "市中金融機関 小計 3,000,000 4,000,000\n1,000,000 0\n",
                          "計 8,000,000 *100,000 8,900,000\n1,000,000 0\n短期借入金\n",
                          "１年以内返済予定長期借入金 200,000 *100,000 250,000\n50,000\n計 200,000",
                          "合 計 8,200,000 *100,000 *100,000 9,150,000\n1,000,000 50,000\n",
                          "担保に供している資産はない"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // One subtotal per lender group, two in all.
    EXPECT_EQ(t.count(QStringLiteral("小計")), 2) << "no subtotal under the 221 account's own row";
}

TEST_F(KariiremeisaiScreen, Kijun36FormAndExportTitles)
{
    QString texts;
    run([&](Tkariiremeisai* d) {
        d->options->radio(QStringLiteral("RadioGroup3"), 0)->click();
        // With RadioGroup3 at index 0, ticking CheckBox1 switches the form line to the 基準36
        // wording.
        d->CheckBox1->setChecked(true);
        d->Button1->click();
        texts = annextest::exportedTexts(d->LibXGrid1, tmp.sub(QStringLiteral("xl"), true));
    });
    EXPECT_TRUE(printed().contains(QStringLiteral("第九号様式（基準36関係）"))) << printed().toStdString();
    EXPECT_TRUE(printed().contains(QStringLiteral("4,900,000"))) << printed().toStdString();
    // Nothing was typed in this run, so no schedule table appears in the data folder.
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("kariiremeisai"))) << "looking and printing write nothing";
    EXPECT_FALSE(printed().contains(QStringLiteral("テスト学園"))) << "the corporation name is off by default";
    for (const char* title : {"科目コード", "補助コード", "科目名", "期首残高", "当期増加額", "当期減少額", "短期振替",
                              "期末残高", "利率", "返済期限", "摘要名"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
}

TEST_F(KariiremeisaiScreen, LockedFolderIsReadOnlyAndUnchanged)
{
    // A set LockFlg makes the grid read-only. The print still runs from the work data, and no
    // table is created.
    dm().state().LockFlg = 1;
    run([](Tkariiremeisai* d) {
        EXPECT_TRUE(d->LibXGrid1->isReadOnly());
        EXPECT_FALSE(typeRate(d, QStringLiteral("101"), QStringLiteral("x")));
        d->Button1->click();
    });
    EXPECT_FALSE(aaa().tableExists(QStringLiteral("kariiremeisai")));
    EXPECT_TRUE(printed().contains(QStringLiteral("4,900,000"))) << printed().toStdString();
}

}  // namespace

// The basic-fund schedule on screen: the blocks ticked for the print, the dashes, the form number,
// notes and the export's titles, a row edited before printing, and a locked folder.
#include "AnnexYear.h"
#include "WorkTables.h"

#include "controls/TLibXGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "platform/db/Database.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/db/Dataset.h"
#include "platform/report/ReportFixtures.h"
#include "platform/text/Cp932.h"
#include "statements/annex/Kihonkin.h"
#include "statements/annex/KihonkinPrint.h"
#include "statements/ui/Tkihonmeisai.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pel;
using annextest::Amounts;
using pel::statements::Tkihonmeisai;

namespace {

// 31010 holds sub-account 100 and receives 1,000,000 from sub 101 of 87080 on one dated line named
// 本館建築. 31020 has an opening balance only, and 31040 is all zero.
class KihonkinScreen : public annextest::AnnexYear {
protected:
    void SetUp() override
    {
        AnnexYear::SetUp();
        annextest::WorkTables w(www());
        w.account(QStringLiteral("31000"), QStringLiteral("基本金"), 0, Amounts{6000000, 0, 0, 1000000, 7000000});
        // As its sub-account 100 and the total 31000 have it.
        w.account(QStringLiteral("31010"), QStringLiteral("第１号基本金"), 0, Amounts{4000000, 0, 0, 1000000, 5000000});
        w.account(QStringLiteral("31020"), QStringLiteral("第２号基本金"), 0, Amounts{2000000, 0, 0, 0, 2000000});
        w.account(QStringLiteral("31040"), QStringLiteral("第４号基本金"), 0, Amounts{0, 0, 0, 0, 0});
        w.sub(QStringLiteral("31010"), QStringLiteral("100"), QStringLiteral("組入済"), Amounts{4000000});
        w.sub(QStringLiteral("87080"), QStringLiteral("101"), QStringLiteral("校舎建築"), Amounts{0, 0, 1000000});
        // Worked: 31010 opens at 4,000,000 and takes 1,000,000, so the print shows a closing
        // balance of 5,000,000 with nothing left unincorporated.
        w.line(QStringLiteral("2024-05-01"), QStringLiteral("87080"), QStringLiteral("101"), QStringLiteral("31010"),
               QStringLiteral("100"), 1000000, QStringLiteral("本館建築"));
    }
    static void run(const std::function<void(Tkihonmeisai*)>& act)
    {
        annextest::runScreen(QStringLiteral("Tkihonmeisai"), act);
    }
};

TEST_F(KihonkinScreen, TickedBlocksDashesAndNotes)
{
    QFile f(statements::kihonkinNotesFile(dm()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text::toCp932(QStringLiteral("基本金の組入れは取得時\r\n")));
    f.close();
    run([](Tkihonmeisai* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("基本金明細表"));
        // Row 1111 is the 本館建築 line. Its typed remark 校舎棟 is expected at the end of that printed
        // row.
        EXPECT_TRUE(annextest::typeCell(d->LibXGrid1, d->Table1, QStringLiteral("ID"), 1111, QStringLiteral("tekiyou"),
                                        QStringLiteral("校舎棟")));
        // Unticking CheckBox2 and CheckBox3 leaves the 第２号 block out of the print, as the closing
        // assertions check. The 第４号 block, all zero, still prints.
        d->CheckBox2->setChecked(false);
        d->CheckBox3->setChecked(false);
        d->options->setIndex(QStringLiteral("RadioGroup3"), 0);
        d->Button1->click();
    });
    const QString t = printed();
    for (const char* s : {"基 本 金 明 細 表", "第十号様式（第36条関係）", "事 項 要組入高 組入高 未組入高 摘 要",
                          "第１号基本金\n 前期繰越高 4,000,000 4,000,000 0\n 当期組入高\n 校舎建築\n"
                          " 本館建築 1,000,000 1,000,000 校舎棟\n 小 計 1,000,000 1,000,000 0\n",
                          " 計 1,000,000 1,000,000 0\n 当期末残高 5,000,000 5,000,000 0\n第４号基本金\n",
                          "合 計\n 前期繰越高 ― 6,000,000 0\n 当期組入高 ― 1,000,000 ―\n",
                          "基本金の組入れは取得時"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("第２号基本金"))) << "unticked";
    EXPECT_FALSE(t.contains(QStringLiteral("第３号基本金")));
}

TEST_F(KihonkinScreen, Kijun36AndExportTitles)
{
    QString texts;
    run([&](Tkihonmeisai* d) {
        d->options->setIndex(QStringLiteral("RadioGroup3"), 0);
        // With RadioGroup3 at index 0, ticking CheckBox5 gives the 基準36 form line. The 第２号 block
        // then prints with dashes in its first and third columns.
        d->CheckBox5->setChecked(true);
        d->Button1->click();
        texts = annextest::exportedTexts(d->LibXGrid1, tmp.sub(QStringLiteral("xl"), true));
    });
    EXPECT_TRUE(printed().contains(QStringLiteral("第十号様式（基準36関係）")));
    EXPECT_TRUE(printed().contains(QStringLiteral("第２号基本金\n 前期繰越高 ― 2,000,000 ―"))) << printed().toStdString();
    for (const char* title : {"事項", "要組入高", "組入高", "未組入高", "摘要"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
}

TEST_F(KihonkinScreen, ALongItemKeepsItsRowAndTheTotalKeepsItsPage)
{
    // The schedule as the print reads it: a first fund of n item lines, the first of them with a
    // long 事項, and the total's five rows. Whatever n puts the page break, the long item prints
    // whole on the row of its amounts, and the total's block shares one page.
    // 事項 holds 50 bytes: three blanks of indent and 22 characters, wider than its column.
    const QString item = QStringLiteral("　　　第二体育館及び武道場並びに附属屋外運動場改築");
    // Stepping n from 30 to 40 walks the page break through the first fund's item lines and up to
    // the total. Each pass rebuilds the kihonkin table from nothing.
    for (int n = 30; n <= 40; ++n) {
        SCOPED_TRACE(n);
        www().dropTable(QStringLiteral("kihonkin"));
        www().createTable(statements::kihonkinTable());
        int rowNo = 0;
        // A row without kumi is a heading with null amounts. Otherwise youkumi equals kumi and
        // mikumi is 0; the total's rows pass P1 = 2, all others 0.
        auto row = [&](int id, const QString& name, std::optional<qint64> kumi, int p1 = 0) {
            www().exec(QStringLiteral("INSERT INTO kihonkin (RowNo, ID, meisyo, youkumi, kumi, mikumi, P1) "
                                      "VALUES (?,?,?,?,?,?,?)"),
                       {++rowNo, id, name, kumi ? QVariant(double(*kumi)) : QVariant(),
                        kumi ? QVariant(double(*kumi)) : QVariant(), kumi ? QVariant(0.0) : QVariant(), p1});
        };
        row(1000, QStringLiteral("第１号基本金"), std::nullopt);
        // Item i carries 1000 * i, so the long first item prints "1,000 1,000 0".
        for (int i = 1; i <= n; ++i) row(1110 + i, i == 1 ? item : QStringLiteral("　　　備品%1").arg(i), 1000 * i);
        row(10000, QStringLiteral("合　　計"), std::nullopt);
        int id = 10000;
        for (const char* name : {"　前期繰越高", "　当期組入高", "　当期取崩高", "　当期末残高"})
            row(++id, QString::fromUtf8(name), 5000, 2);
        // The print is prepared straight from the job with the schedule's default options,
        // exported to PDF and read back as plain text per page.
        core::print::OptionValues o(statements::schedulePrintOptions());
        statements::AnnexPrintJob job = statements::setupKihonkinPrint(dm(), o, false, {});
        report::Document doc;
        ASSERT_TRUE(core::print::PrepareWithHead(*job.report, job.query.get(), doc, false));
        const QString pdf = tmp.path() + QStringLiteral("/kihonkin%1.pdf").arg(n);
        ASSERT_TRUE(doc.exportPdf(pdf));
        const QStringList pages = reporttest::pdfPages(pdf);
        // first is the page of the 合 計 heading; last is the page of the 当期末残高 line found after it.
        // Equal pages mean the total's block was not split.
        int first = -1, last = -1;
        bool longRow = false;
        for (int p = 0; p < pages.size(); ++p)
            for (const QString& line : reporttest::plain(pages[p]).split(QLatin1Char('\n'))) {
                const QString l = line.trimmed();
                if (l == QStringLiteral("合 計")) first = p;
                if (l.startsWith(QStringLiteral("当期末残高")) && first >= 0) last = p;
                // Matches only when the whole long item and its three amounts share one printed
                // line.
                longRow = longRow || l == reporttest::plain(item).trimmed() + QStringLiteral(" 1,000 1,000 0");
            }
        EXPECT_TRUE(longRow) << pages.join(QLatin1Char('\f')).toStdString();
        EXPECT_GE(first, 0);
        EXPECT_EQ(first, last) << "the total's block split over pages";
    }
}

// Each name must be registered, or opening that screen through the registry cannot reach it.
TEST_F(KihonkinScreen, TheBrowsersScheduleButtonsReachTheScreens)
{
    // The statements browser opens its 借入金明細表 and 基本金明細表 buttons by these names.
    for (const char* name : {"Tkariiremeisai", "Tkihonmeisai", "Tkoteimeisai", "Tzaisan", "TkatudoShikin"})
        EXPECT_TRUE(core::ScreenRegistry::has(QString::fromLatin1(name))) << name;
}

TEST_F(KihonkinScreen, LockedFolderIsReadOnly)
{
    // Locked, the grid refuses the remark. The print still shows the work data.
    dm().state().LockFlg = 1;
    run([](Tkihonmeisai* d) {
        EXPECT_TRUE(d->LibXGrid1->isReadOnly());
        EXPECT_FALSE(annextest::typeCell(d->LibXGrid1, d->Table1, QStringLiteral("ID"), 1111,
                                         QStringLiteral("tekiyou"), QStringLiteral("x")));
        d->Button1->click();
    });
    EXPECT_TRUE(printed().contains(QStringLiteral("本館建築 1,000,000 1,000,000"))) << printed().toStdString();
    // An empty table list shows that neither typing nor printing created anything in the data
    // folder.
    EXPECT_EQ(aaa().tableNames(), QStringList()) << "nothing is written to the data folder";
}

}  // namespace

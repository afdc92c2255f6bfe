// The annex prints on the annex fixture year (the statements' year with land and borrowings
// added, and the lines of the funds statement by activity section): the borrowings schedule, the
// property inventory, the funds statement by activity section and (with their own layers)
// the fixed-asset and basic-fund schedules of 高校 exported to PDF read back
// as the lines derived by hand in tests/fixtures/annex_year/, and their grids exported to a
// spreadsheet read back with their column titles.
#include "AnnexYear.h"
#include "statements/kessan/StatementsGoldenYear.h"
#include "platform/report/ReportFixtures.h"

#include "controls/TLibXGrid.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/TkatudoShikin.h"
#include "statements/ui/Tkariiremeisai.h"
#include "statements/ui/Tkihonmeisai.h"
#include "statements/ui/Tkoteimeisai.h"
#include "statements/ui/Tzaisan.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString annexYearFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/annex_year/") + name; }

QStringList expectedLines(const QString& name)
{
    QFile f(annexYearFile(QStringLiteral("expected/") + name + QStringLiteral(".txt")));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no expected lines " << name.toStdString();
        return {};
    }
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
}

class AnnexGoldenYear : public stmttest::StatementsGoldenYear {
protected:
    void SetUp() override
    {
        StatementsGoldenYear::SetUp();
        if (!aaa().tableExists(QStringLiteral("kamoku3")))
            aaa().createTable(pel::schema::table(pel::schema::Folder::Data, QStringLiteral("kamoku3")));
        runScript(QStringLiteral("year.sql"));
        pel::schema::MkheadM((*dm)->HM());
        pel::statements::registerStatementScreens();
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString&) {
            const QString pdf = tmp.path() + QStringLiteral("/annex.pdf");
            QString err;
            ASSERT_TRUE(doc.exportPdf(pdf, &err)) << err.toStdString();
            lines = stmttest::pdfLines(pdf);
        });
    }
    void TearDown() override
    {
        pel::core::print::setPreviewRunner(nullptr);
        StatementsGoldenYear::TearDown();
    }
    // Runs a script of the annex year on the data folder, in one transaction.
    void runScript(const QString& name)
    {
        QFile f(annexYearFile(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        pel::db::Transaction tx(aaa());
        aaa().exec(QString::fromUtf8(f.readAll()));
        tx.commit();
    }
    // The texts of the grid exported to a spreadsheet.
    QString exported(pel::controls::TLibGrid* grid)
    {
        return annextest::exportedTexts(grid, tmp.sub(QStringLiteral("xl"), true));
    }
    static void expectTitles(const QString& texts, std::initializer_list<const char*> titles)
    {
        for (const char* t : titles) EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    }
    // Prints a schedule screen (印刷 with its design options) and returns its grid's exported texts.
    template <class D>
    QString printSchedule(const QString& screen)
    {
        QString texts;
        annextest::runScreen<D>(screen, [&](D* d) {
            d->Button1->click();
            texts = exported(d->LibXGrid1);
        });
        return texts;
    }
    QStringList lines;
};

TEST_F(AnnexGoldenYear, KariiremeisaiOfTheInputDepartment)
{
    runYear(2);
    QString texts;
    annextest::runScreen<pel::statements::Tkariiremeisai>(QStringLiteral("Tkariiremeisai"),
                                                          [&](pel::statements::Tkariiremeisai* d) {
                                                              d->Button1->click();
                                                              texts = exported(d->LibXGrid1);
                                                          });
    EXPECT_EQ(lines, expectedLines(QStringLiteral("kariiremeisai_2"))) << lines.join(QLatin1Char('\n')).toStdString();
    expectTitles(texts, {"科目コード", "補助コード", "科目名", "期首残高", "当期増加額", "当期減少額", "短期振替",
                         "期末残高", "利率", "返済期限", "摘要名", "日本私立学校振興・共済事業団"});
}

TEST_F(AnnexGoldenYear, KariiremeisaiOfTheTotalCountsEachLineOnce)
{
    // 中学 has no borrowings: 学校 (高校 + 中学) prints 高校's schedule, each line once.
    runYear(1);
    annextest::runScreen<pel::statements::Tkariiremeisai>(
        QStringLiteral("Tkariiremeisai"), [](pel::statements::Tkariiremeisai* d) { d->Button1->click(); });
    EXPECT_EQ(lines, expectedLines(QStringLiteral("kariiremeisai_2"))) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AnnexGoldenYear, ZaisanOfTheInputDepartment)
{
    runYear(2);
    QString texts;
    annextest::runScreen<pel::statements::Tzaisan>(QStringLiteral("Tzaisan"), [&](pel::statements::Tzaisan* d) {
        d->BtnPrint->click();
        texts = exported(d->DBGrid1);
    });
    EXPECT_EQ(lines, expectedLines(QStringLiteral("zaisan_2"))) << lines.join(QLatin1Char('\n')).toStdString();
    expectTitles(texts, {"code", "科目名", "注記", "年度末", "正味財産"});
}

TEST_F(AnnexGoldenYear, KatudoShikinOfTheInputDepartment)
{
    runYear(2);
    QString texts;
    annextest::runScreen<pel::statements::TkatudoShikin>(QStringLiteral("TkatudoShikin"),
                                                         [&](pel::statements::TkatudoShikin* d) {
                                                             d->BtnPrint->click();
                                                             texts = exported(d->DBGrid1);
                                                         });
    EXPECT_EQ(lines, expectedLines(QStringLiteral("katudoShikin_2"))) << lines.join(QLatin1Char('\n')).toStdString();
    expectTitles(texts, {"ID", "科目名", "金　　額", "教育活動資金収支差額"});
}

TEST_F(AnnexGoldenYear, KoteimeisaiOfTheInputDepartment)
{
    runScript(QStringLiteral("fixed_assets.sql"));
    runYear(2);
    const QString texts = printSchedule<pel::statements::Tkoteimeisai>(QStringLiteral("Tkoteimeisai"));
    EXPECT_EQ(lines, expectedLines(QStringLiteral("koteimeisai_2"))) << lines.join(QLatin1Char('\n')).toStdString();
    expectTitles(texts, {"コード", "科目名", "期首金額", "借方金額", "貸方金額", "期末残高", "減価償却累計額",
                         "差引残高", "摘要名", "土地"});
}

TEST_F(AnnexGoldenYear, KihonkinOfTheInputDepartment)
{
    runScript(QStringLiteral("fixed_assets.sql"));
    runScript(QStringLiteral("basic_fund.sql"));
    runYear(2);
    const QString texts = printSchedule<pel::statements::Tkihonmeisai>(QStringLiteral("Tkihonmeisai"));
    EXPECT_EQ(lines, expectedLines(QStringLiteral("kihonmeisai_2"))) << lines.join(QLatin1Char('\n')).toStdString();
    expectTitles(texts, {"ID", "事項", "要組入高", "組入高", "未組入高", "摘要", "新校舎建築"});
}

TEST_F(AnnexGoldenYear, KihonkinContinuationPageCarriesTheTitleAndThePeriod)
{
    // Sixty more lines of 図書購入 push the schedule past one page (the total's block moves whole
    // to the next): every page, the continuation too, starts with the title and the period above
    // the column headings, so that a loose page still says what it is.
    runScript(QStringLiteral("fixed_assets.sql"));
    runScript(QStringLiteral("basic_fund.sql"));
    {
        pel::db::Transaction tx(aaa());
        for (int i = 0; i < 60; ++i)
            aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, "
                                      "Lkingaku, Rkingaku, tekiyou1, FlgT) VALUES (?, 1, '2024-10-01', '87080', '31010', "
                                      "'102', '100', 1000, 1000, ?, 2)"),
                       {20100 + i, QStringLiteral("図書購入%1").arg(i + 1)});
        tx.commit();
    }
    runYear(2);
    printSchedule<pel::statements::Tkihonmeisai>(QStringLiteral("Tkihonmeisai"));
    const QStringList pages = reporttest::pdfPages(tmp.path() + QStringLiteral("/annex.pdf"));
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        QStringList lines;
        for (const QString& l : pages[i].split(QLatin1Char('\n')))
            if (const QString t = reporttest::plain(l).trimmed(); !t.isEmpty()) lines << t;
        ASSERT_GE(lines.size(), 5) << i;
        EXPECT_EQ(lines.mid(0, 5), (QStringList{QStringLiteral("基 本 金 明 細 表"), QStringLiteral("(自)2024年 4月 1日"),
                                                QStringLiteral("(至)2025年 3月31日"), QStringLiteral("（単位：円）"),
                                                QStringLiteral("事 項 要組入高 組入高 未組入高 摘 要")}))
            << "page " << i + 1 << "\n" << pages[i].toStdString();
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("合　　計")) || reporttest::plain(pages.last()).contains(QStringLiteral("合 計")));
}

}  // namespace

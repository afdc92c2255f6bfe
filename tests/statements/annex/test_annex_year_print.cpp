// The annex prints on the annex fixture year (the statements' year with land and borrowings
// added, and the lines of the funds statement by activity section): the borrowings schedule, the
// property inventory and the funds statement by activity section of 高校 exported to PDF read back
// as the lines derived by hand in tests/fixtures/annex_year/, and their grids exported to a
// spreadsheet read back with their column titles.
#include "AnnexYear.h"
#include "statements/kessan/StatementsGoldenYear.h"

#include "controls/TLibXGrid.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/TkatudoShikin.h"
#include "statements/ui/Tkariiremeisai.h"
#include "statements/ui/Tzaisan.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString annexYearFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/annex_year/") + name; }

// The text of a PDF as pdftotext reads it: blanks (full-width ones included) as one blank, every
// line trimmed, empty lines left out.
QStringList pdfLines(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QChar(0x3000), QLatin1Char(' '));
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.simplified();
        if (!line.isEmpty()) out << line;
    }
    return out;
}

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
        QFile f(annexYearFile(QStringLiteral("year.sql")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (!aaa().tableExists(QStringLiteral("kamoku3")))
            aaa().createTable(pel::schema::table(pel::schema::Folder::Data, QStringLiteral("kamoku3")));
        pel::db::Transaction tx(aaa());
        aaa().exec(QString::fromUtf8(f.readAll()));
        tx.commit();
        pel::schema::MkheadM((*dm)->HM());
        pel::statements::registerStatementScreens();
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString&) {
            const QString pdf = tmp.path() + QStringLiteral("/annex.pdf");
            QString err;
            ASSERT_TRUE(doc.exportPdf(pdf, &err)) << err.toStdString();
            lines = pdfLines(pdf);
        });
    }
    void TearDown() override
    {
        pel::core::print::setPreviewRunner(nullptr);
        StatementsGoldenYear::TearDown();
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

}  // namespace

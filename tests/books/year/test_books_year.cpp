// The books on the fixture year (the engine's year with the books' vouchers on top), computed by
// the real engine for department 1 (a total of 高校 and 中学) over May 2024: every trial-balance
// template and the three breakdown templates read back from their PDF equal to the expected
// texts, spreadsheets hold amounts as numbers, and the description breakdown agrees with the
// trial-balance row under the adjusting and unsettled choices.
#include "books/DescriptionTotals.h"
#include "books/TotalsPrint.h"
#include "books/TrialBalancePrint.h"
#include "books/common/BooksYear.h"

#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pel::books;
namespace cp = pel::core::print;

namespace {

using bookstest::booksFile;

class BooksYear : public bookstest::BooksYear {
protected:
    using bookstest::BooksYear::pdfText;
    // Prepares a report with a fixed heading dataset, exports it to PDF and reads the text back.
    QString pdfText(pel::report::Report& r, const QString& name, QString* xlsxSheet = nullptr)
    {
        pel::report::MemoryTable head{{QStringLiteral("法人名"), QStringLiteral("施設名")}};
        head.addRow({QStringLiteral("学校法人テスト学園"), QStringLiteral("学校")});
        r.setDataSource(QStringLiteral("frxDBDatasetHead"), &head);
        if (auto* o = r.findObject(QStringLiteral("SysMemo2"))) o->visible = false;  // the print date
        pel::report::Document doc;
        QString err;
        EXPECT_TRUE(r.prepare(doc, false, &err)) << err.toStdString();
        r.setDataSource(QStringLiteral("frxDBDatasetHead"), static_cast<pel::report::DataSource*>(nullptr));
        return pdfText(doc, name, xlsxSheet);
    }
};

}  // namespace

TEST_F(BooksYear, Tshisanhyou1PFormTemplatesReadBackAsExpected)
{
    run(1);
    cp::OptionValues o(trialBalancePrintOptions());
    o.setIndex(QStringLiteral("RadioGroup14"), 1);  // no print date
    struct Case {
        PrintKind kind;
        int view;
    } cases[] = {
        {PrintKind::A, 0}, {PrintKind::B, 0}, {PrintKind::C, 0}, {PrintKind::A, 1},
        {PrintKind::B, 1}, {PrintKind::C, 1}, {PrintKind::A, 2}, {PrintKind::A, 3},
    };
    // A number cell (no shared-string type) of at least four digits: an amount, not a text.
    const QRegularExpression numberCell(QStringLiteral("<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>-?[0-9]{4,}</v>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + c.view);
        auto job = setupTrialBalancePrint(c.kind, c.view, o, 0, www());
        ASSERT_TRUE(job);
        const QString name = QStringLiteral("%1_%2%3").arg(job->report->name()).arg(QLatin1Char("ABC"[int(c.kind)])).arg(c.view);
        QString sheet;
        expectText(name, pdfText(*job->report, name, &sheet));
        EXPECT_TRUE(sheet.contains(numberCell)) << name.toStdString();
    }
}

TEST_F(BooksYear, BreakdownTemplatesReadBackAsExpected)
{
    run(1);
    buildDescriptionTotals(www(), {QStringLiteral("52000"), true, 0, 0, (*dm)->period()});
    struct Case {
        const char* name;
        std::function<TotalsPrintJob()> make;
    } cases[] = {
        {"shisanhyou2_frxReport1", [&] { return subAccountPrint(www(), kAllAccounts); }},
        {"shisanhyou3_frxReport1", [&] { return descriptionPrint(www(), QStringLiteral("教育研究経費")); }},
        {"shisanhyou3_frxReport2", [&] { return descriptionDetailPrint(www(), QStringLiteral("O'Brien書店")); }},
        {"shisanhyou3_frxReport2_kaigihi", [&] { return descriptionDetailPrint(www(), QStringLiteral("会議費")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TotalsPrintJob job = c.make();
        expectText(QString::fromLatin1(c.name), pdfText(*job.report, QString::fromLatin1(c.name)));
    }
}

TEST_F(BooksYear, Tshisanhyou3AgreesWithTheTrialBalanceRow)
{
    struct Case {
        const char* name;
        int department, seiri, mikessai;
    } cases[] = {
        {"total department, everything", 1, 0, 0},
        {"total department, adjusting and unsettled left out", 1, 1, 1},
        {"input department, adjusting only", 2, 2, 0},
        {"input department, adjusting left out", 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.department, c.seiri, c.mikessai);
        for (const char* code : {"52000", "11100", "51000"}) {
            buildDescriptionTotals(www(), {QString::fromLatin1(code), st().InputBumon == 0, c.seiri, c.mikessai, (*dm)->period()});
            // The row's 前残高 less the year's opening, which no voucher line holds.
            const auto tb = www().rows(QStringLiteral("SELECT COALESCE(\"前残高\", 0) - COALESCE(\"期首繰越\", 0), "
                                                      "\"借方\", \"貸方\" FROM kamoku WHERE code = ?"),
                                       {QString::fromLatin1(code)});
            const auto sums = www().rows(kDescriptionTotalsSql);
            ASSERT_EQ(tb.size(), 1);
            // Carried in, 借方, 貸方 in turn.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pel::db::Currency::fromDouble(sums[0].value(i).toDouble()),
                          pel::db::Currency::fromDouble(tb[0].value(i).toDouble())) << code << " column " << i;
        }
    }
}

// The breakdown screens opened from the trial balance as a user would: 補助科目集計 on a row
// without sub-accounts shows every sub-account, a pick narrows it; 摘要名集計 on a posting row
// breaks the account down and prints the lines of a description holding an apostrophe; the
// trial balance's エクセル出力 writes the tab's amounts as numbers.
#include "books/ui/TotalsScreens.h"
#include "books/ui/Tshisanhyou1.h"
#include "books/ui/Tshisanhyou2.h"
#include "books/ui/Tshisanhyou3.h"

#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/dm/DM.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "engine/WorkChart.h"
#include "engine/WorkJournalStep.h"
#include "common/NotedRun.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace pel::books;
using pel::core::ScopedDM;

namespace {

class TotalsScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<ScopedDM>(tmp.path());
        (*dm)->state().DataPathName = QStringLiteral("2024");
        (*dm)->state().WorkPath.clear();
        (*dm)->state().InputBumon = 1;
        (*dm)->DataPath();
        pel::schema::MkheadM((*dm)->HM());
        auto& www = (*dm)->WWW();
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "head", "denpyou1"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        pel::engine::recreateWTBL7(www);
        www.exec(QStringLiteral("INSERT INTO head (\"法人名\", \"会計期首\", \"自期日\", \"至期日\") VALUES "
                                "('テスト学園', '2024-04-01', '2024-05-01', '2024-05-31')"));
        www.exec(QStringLiteral(
            "INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgD, \"前残高\", \"借方\", \"貸方\", \"残高合計\") VALUES "
            "('01100', '現金', 0, 2, 0, NULL, 0, 0, 0, 0), ('05100', '会議費', 0, 2, 0, NULL, 0, 1250, 0, 1250), "
            "('02100', '借入金', 0, 2, 1, 1, 0, 0, 3000, 3000), ('05000', '管理経費', 3, 2, 0, NULL, 0, 1250, 0, 1250)"));
        www.exec(QStringLiteral(
            "INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"前残高\", \"借方\", \"貸方\", \"残高\", \"残高合計\") VALUES "
            "('02100', '001', 'A銀行', 100, 0, 1000, 1000, 1100), ('02100', '002', 'B銀行', 0, 0, 2000, 2000, 2000), "
            "('05100', '001', '本部', 0, 1250, 0, 1250, 1250)"));
        auto line = [&](int sno, const char* date, int amount, const char* text) {
            www.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, FlgT, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                    "tekiyou1) VALUES (?, 1, 0, ?, '05100', '01100', ?, ?, ?)"),
                     {sno, QString::fromUtf8(date), amount, amount, QString::fromUtf8(text)});
        };
        line(1, "2024-05-02", 1000, "会議費／弁当代");
        line(2, "2024-05-03", 200, "会議費");
        line(3, "2024-05-07", 50, "O'Brien");
        // The work tables stand for a ledgers' run of the period, as its note tells the readers.
        pel::core::Period run;
        run.K = QDate(2024, 4, 1);
        run.S = QDate(2024, 5, 1);
        run.E = QDate(2024, 5, 31);
        run.ran = true;
        run.form = pel::core::PeriodForm::Kikan1B;
        run.bumonNo = (*dm)->state().CurBumonNo;
        run.inputBumon = 1;
        peltest::noteRun(**dm, run);
        prompt = std::make_shared<pel::ui::ScriptedPrompt>();
        old = pel::ui::Prompt::install(prompt);
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
            previews << key;
            pages.clear();
            for (int p = 0; p < doc.pageCount(); ++p) pages += doc.pageText(p);
            pdf = tmp.path() + QStringLiteral("/%1.pdf").arg(previews.size());
            EXPECT_TRUE(doc.exportPdf(pdf));
        });
        pel::controls::setExcelExportFolder(tmp.path() + QStringLiteral("/excel"));
        registerBookScreens();
    }
    void TearDown() override
    {
        Tshisanhyou1::setSubAccountTotals(nullptr);
        Tshisanhyou1::setDescriptionTotals(nullptr);
        pel::controls::setExcelExportFolder(QString());
        pel::core::print::setPreviewRunner(nullptr);
        pel::ui::Prompt::install(old);
    }
    static QStringList column(pel::controls::TLibGrid* g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r) out << g->cellText(r, c);
        return out;
    }
    static QStringList totals(QLineEdit* const* e)
    {
        return {e[0]->text(), e[1]->text(), e[2]->text(), e[3]->text()};
    }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> old;
    QStringList previews;
    QString pages;
    QString pdf;  // the last preview, exported
};

// Where each word stands on the first page of a PDF, as pdftotext reads it back: top edges in
// points by the word's text.
QMultiMap<QString, double> wordTops(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(peltest::kWaitMs);
    QMultiMap<QString, double> tops;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        tops.insert(m.captured(2).replace(QStringLiteral("&apos;"), QStringLiteral("'")), m.captured(1).toDouble());
    }
    return tops;
}

}  // namespace

TEST_F(TotalsScreens, Tshisanhyou2)
{
    Tshisanhyou1 s;
    s.show();
    s.PageControl1->setCurrentIndex(1);
    // 現金 has no sub-accounts: every account's sub-accounts, with the grand totals.
    s.grid(1)->setCurrentCell(0, 0);
    ASSERT_EQ(s.grid(1)->item(0, 0)->text(), QStringLiteral("01100"));
    bool seen = false;
    peltest::onModal<Tshisanhyou2>([&](Tshisanhyou2* d) {
        seen = true;
        EXPECT_EQ(d->DBLookupComboBox1->currentData().toString(), QStringLiteral("00000"));
        EXPECT_EQ(d->DBLookupComboBox1->count(), 3);
        EXPECT_EQ(d->DBLookupComboBox1->itemText(0), QStringLiteral("　　　（　す　べ　て　表　示　）　　　　"));
        EXPECT_EQ(column(d->DBGrid1, 0), (QStringList{"02100", "02100", "05100"}));
        EXPECT_EQ(column(d->DBGrid1, 3), (QStringList{"A銀行", "B銀行", "本部"}));
        EXPECT_EQ(column(d->DBGrid1, 1).value(0), QStringLiteral("借入金"));
        EXPECT_EQ(totals(d->Total), (QStringList{"100", "1,250", "3,000", "4,350"}));
        // Picking one account narrows rows and totals.
        const int i = d->DBLookupComboBox1->findData(QStringLiteral("02100"));
        d->DBLookupComboBox1->setCurrentIndex(i);
        emit d->DBLookupComboBox1->activated(i);
        EXPECT_EQ(column(d->DBGrid1, 2), (QStringList{"001", "002"}));
        EXPECT_EQ(totals(d->Total), (QStringList{"100", "0", "3,000", "3,100"}));
        d->BtnPrint->click();
        d->accept();
    });
    s.BtnHojo->click();
    EXPECT_TRUE(seen);
    ASSERT_EQ(previews, QStringList{QStringLiteral("shisanhyou2_frxReport1")});
    EXPECT_TRUE(pages.contains(QStringLiteral("補助科目による金額集計")));
    EXPECT_TRUE(pages.contains(QStringLiteral("B銀行")));
    EXPECT_FALSE(pages.contains(QStringLiteral("本部")));
    EXPECT_TRUE(pages.contains(QStringLiteral("1 / 1")));
    s.reject();
}

TEST_F(TotalsScreens, Tshisanhyou3)
{
    Tshisanhyou1 s;
    s.show();
    s.PageControl1->setCurrentIndex(1);
    int row = -1;
    for (int r = 0; r < s.grid(1)->rowCount(); ++r)
        if (s.grid(1)->item(r, 0)->text() == QStringLiteral("05100")) row = r;
    ASSERT_GE(row, 0);
    s.grid(1)->setCurrentCell(row, 0);
    bool seen = false;
    peltest::onModal<Tshisanhyou3>([&](Tshisanhyou3* d) {
        seen = true;
        EXPECT_EQ(d->TekiyouKamokuCode, QStringLiteral("05100"));
        EXPECT_EQ(d->Label1->text(), QStringLiteral("会議費"));
        EXPECT_EQ(column(d->DBGrid1, 0), (QStringList{"O'Brien", "会議費"}));
        EXPECT_EQ(column(d->DBGrid1, 1), (QStringList{"1", "2"}));
        EXPECT_EQ(totals(d->Total), (QStringList{"0", "1,250", "0", "1,250"}));
        d->BtnPrint->click();
        EXPECT_TRUE(pages.contains(QStringLiteral("会議費の摘要名による金額集計")));
        // The detail print of the description under the cursor, apostrophe and all.
        d->DBGrid1->setFocus();
        d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(0, 0));
        d->BtnDetail->click();
        EXPECT_TRUE(pages.contains(QStringLiteral("O'Brienの明細書印刷")));
        EXPECT_TRUE(pages.contains(QStringLiteral("2024/05/07")));  // dates as every print has them
        EXPECT_TRUE(pages.contains(QStringLiteral("現金")));
        // エクセル出力 of the grid.
        QStringList opened;
        pel::controls::ScopedDocumentOpener opener([&](const QString& path) {
            opened << path;
            return true;
        });
        prompt->answer(pel::ui::Answer::Yes);
        d->BtnExcel->click();
        EXPECT_EQ(opened.size(), 1);
        d->accept();
    });
    s.BtnTekiyou->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(previews, (QStringList{"shisanhyou3_frxReport1", "shisanhyou3_frxReport2"}));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Excelに出力しますか？")});
    s.reject();
}

// Another clerk writes the year after the period run (here: any write of the year): 摘要名集計
// says the totals must be run again and opens no window, not an empty one.
TEST_F(TotalsScreens, Tshisanhyou3RefusedAfterAChangeOpensNoWindow)
{
    Tshisanhyou1 s;
    s.show();
    s.PageControl1->setCurrentIndex(1);
    for (int r = 0; r < s.grid(1)->rowCount(); ++r)
        if (s.grid(1)->item(r, 0)->text() == QStringLiteral("05100")) s.grid(1)->setCurrentCell(r, 0);
    (*dm)->AAA().exec(QStringLiteral("CREATE TABLE another_clerk (a INTEGER)"));
    (*dm)->AAA().exec(QStringLiteral("INSERT INTO another_clerk VALUES (1)"));
    prompt->clear();
    {
        peltest::NoModalWhile noWindow;
        s.BtnTekiyou->click();
    }
    EXPECT_EQ(prompt->texts(), QStringList{pel::engine::kWorkJournalNotCurrentMessage});
    s.reject();
}

TEST_F(TotalsScreens, TrialBalanceExcelExport)
{
    QStringList opened;
    pel::controls::ScopedDocumentOpener opener([&](const QString& path) {
        opened << path;
        return true;
    });
    Tshisanhyou1 s;
    s.show();
    s.PageControl1->setCurrentIndex(1);
    prompt->answer(pel::ui::Answer::No);
    s.BtnExcel->click();
    EXPECT_TRUE(opened.isEmpty());
    prompt->answer(pel::ui::Answer::Yes);
    s.BtnExcel->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(s.BtnExcel->isEnabled());
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), opened[0], QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(peltest::kWaitMs);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // 借入金's 3,000 as a number cell, the code as text.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>3000</v>"))) << sheet.toStdString();
    EXPECT_EQ(prompt->texts(), (QStringList{"Excelに出力しますか？", "Excelに出力しますか？"}));
    s.reject();
}

// Each printed row of the two breakdowns and of the detail print stands a full row below the one
// before it (the standard pitch of 18 report units is 13.5 points), so no row prints over another.
TEST_F(TotalsScreens, PrintedRowsDoNotOverprint)
{
    Tshisanhyou1 s;
    s.show();
    s.PageControl1->setCurrentIndex(1);
    struct Case {
        const char* name;
        QStringList rows;  // a word of each row, top to bottom
    };
    std::vector<std::pair<Case, QString>> printed;  // the case and its PDF
    s.grid(1)->setCurrentCell(0, 0);
    peltest::onModal<Tshisanhyou2>([&](Tshisanhyou2* d) {
        d->BtnPrint->click();
        printed.push_back({{"補助科目集計", {"A銀行", "B銀行", "本部"}}, pdf});
        d->accept();
    });
    s.BtnHojo->click();
    for (int r = 0; r < s.grid(1)->rowCount(); ++r) {
        if (s.grid(1)->item(r, 0)->text() == QStringLiteral("05100")) s.grid(1)->setCurrentCell(r, 0);
    }
    peltest::onModal<Tshisanhyou3>([&](Tshisanhyou3* d) {
        d->BtnPrint->click();
        printed.push_back({{"摘要名集計", {"O'Brien", "会議費"}}, pdf});
        d->DBGrid1->setFocus();
        d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 0));
        d->BtnDetail->click();
        printed.push_back({{"明細", {"2024/05/02", "2024/05/03"}}, pdf});
        d->accept();
    });
    s.BtnTekiyou->click();
    ASSERT_EQ(printed.size(), 3u);
    for (const auto& [c, file] : printed) {
        SCOPED_TRACE(c.name);
        const QMultiMap<QString, double> tops = wordTops(file);
        double above = -1;
        for (const QString& w : c.rows) {
            // The row's word is the lowest one of that text: the title above repeats some of them.
            const QList<double> all = tops.values(w);
            ASSERT_FALSE(all.isEmpty()) << w.toStdString();
            const double top = *std::max_element(all.begin(), all.end());
            if (above >= 0) {
                EXPECT_GE(top - above, 13.4) << w.toStdString();
            }
            above = top;
        }
    }
    s.reject();
}

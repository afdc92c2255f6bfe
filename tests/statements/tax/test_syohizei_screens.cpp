// The tax screens driven as a user would: the period spin edits, 実　行, the result screen's tabs
// and its export, the simplified dialog's rounding kept between openings.
#include "TaxYear.h"

#include "common/widgets/Modal.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/tax/ConsumptionTax.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/TaxPeriodEdits.h"
#include "statements/ui/U_syohizei.h"
#include "statements/ui/U_syohizei2.h"
#include "statements/ui/U_syohizei_fm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace taxtest;
using peltest::onModal;
using pel::statements::Tsyohizei;
using pel::statements::Tsyohizei2;
using pel::statements::Tsyohizei_fm;

namespace {

void setPeriod(pel::statements::TaxPeriodEdits* p, QDate s, QDate e)
{
    p->setPeriod(s, e);
}

// The texts of one column of a grid, row by row, as shown.
QStringList column(pel::controls::TLibXGrid* g, const QString& field)
{
    QStringList out;
    // Reads the model's display text, so the expectations see formatted amounts such as 1,234,567
    // and blanks for zeros.
    const int c = g->columnOfField(field);
    for (int r = 0; r < g->model()->rowCount(); ++r) out << g->model()->index(r, c).data().toString();
    return out;
}

// unzip -p writes the member to standard output. If it fails or times out, the result is empty and
// the contains checks fail.
QByteArray unzipMember(const QString& zip, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(peltest::kWaitMs);
    return p.readAllStandardOutput();
}

}  // namespace

class Syohizei_fm : public TaxYear {
protected:
    // The statement screens are registered so that ScreenRegistry::open can find Tsyohizei and
    // Tsyohizei2 by name.
    void SetUp() override
    {
        TaxYear::SetUp();
        pel::statements::registerStatementScreens();
        selectInput(1);
    }
};

TEST_F(Syohizei_fm, ListsTabsFootersAndExport)
{
    // A default Line is SNo 1, dated 2024-05-01, with FlgT 1, inside the period set below.
    Line a;  // income category 0, recording exception 2
    a.Lcode = QStringLiteral("11100"), a.Rcode = QStringLiteral("41000");
    a.Lkingaku = a.Rkingaku = 1234567;
    a.RflgS = 0;
    a.FlgX = 2;
    Line b;  // expense category 1
    b.SNo = 2, b.Lcode = QStringLiteral("52000"), b.Rcode = QStringLiteral("11100");
    b.Lkingaku = b.Rkingaku = 5000;
    b.LflgS = 1;
    Line c;  // expense posted without a category: in neither list
    c.SNo = 3, c.Lcode = QStringLiteral("53000"), c.Rcode = QStringLiteral("11100");
    c.Lkingaku = c.Rkingaku = 800;
    for (const Line& l : {a, b, c}) add(l);
    // Replaces the table with one row whose SkisaiID is 2, the FlgX of line a, so the third tab
    // shows that row's name.
    aaa().exec(QStringLiteral("DELETE FROM syohizeiset"));
    aaa().exec(QStringLiteral("INSERT INTO syohizeiset (SkisaiID, Skisaimei) VALUES (2, '帳簿のみ保存（自販機）')"));

    peltest::TempDir out;
    // Exports go to a temporary folder, and the scoped opener records each file instead of opening
    // it.
    pel::controls::setExcelExportFolder(out.path());
    QStringList opened;
    pel::controls::ScopedDocumentOpener opener([&](const QString& f) { opened << f; return true; });
    pel::ui::ScopedScript script;
    // Answers the Excel question asked by Button1 with Yes.
    script->answer(pel::ui::Answer::Yes);  // Excelに出力しますか？

    bool sawResult = false;
    // onModal runs its handler when that dialog is shown modally. The result screen opens from the
    // BitBtn1 click below, so the inner handler runs inside that click.
    onModal<Tsyohizei>([&](Tsyohizei* d) {
        setPeriod(d->period, QDate(2024, 4, 1), QDate(2025, 3, 31));
        onModal<Tsyohizei_fm>([&](Tsyohizei_fm* f) {
            sawResult = true;
            EXPECT_EQ(f->PageControl1->tabText(0), QStringLiteral("収入科目の集計"));
            EXPECT_EQ(column(f->LibXGrid1, QStringLiteral("code")), QStringList{QStringLiteral("41000")});
            EXPECT_EQ(column(f->LibXGrid1, QStringLiteral("kin0")), QStringList{QStringLiteral("1,234,567")});
            // A zero amount is shown blank, not as 0.
            EXPECT_EQ(column(f->LibXGrid1, QStringLiteral("kin1")), QStringList{QString()});  // zero blank
            // LibXGrid4 is the footer of the first list and shows the total.
            EXPECT_EQ(column(f->LibXGrid4, QStringLiteral("kin")), QStringList{QStringLiteral("1,234,567")});
            f->PageControl1->setCurrentIndex(1);
            EXPECT_EQ(column(f->LibXGrid3, QStringLiteral("code")), QStringList{QStringLiteral("52000")});
            EXPECT_EQ(column(f->LibXGrid5, QStringLiteral("kin1")), QStringList{QStringLiteral("5,000")});
            // Back on the first tab, its grid still lists 41000.
            f->PageControl1->setCurrentIndex(0);
            EXPECT_EQ(column(f->LibXGrid1, QStringLiteral("code")), QStringList{QStringLiteral("41000")});
            f->PageControl1->setCurrentIndex(2);
            // Two rows: line a with its recording name, and line b, which has no FlgX, blank. Line
            // c has no category and appears nowhere.
            EXPECT_EQ(column(f->LibXGrid2, QStringLiteral("FlgXmei")),
                      (QStringList{QStringLiteral("帳簿のみ保存（自販機）"), QString()}));
            // Exports the current tab to Excel; the opener records the file.
            f->Button1->click();
            f->BtnClose->click();
        });
        d->BitBtn1->click();
    });
    // Here 1, after a run that showed the result screen. The error test below gets 0.
    EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("Tsyohizei")), 1);
    EXPECT_TRUE(sawResult);
    ASSERT_EQ(opened.size(), 1);
    const QByteArray strings = unzipMember(opened.first(), QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(QString::fromUtf8(strings).contains(QStringLiteral("帳簿のみ保存（自販機）")));
    EXPECT_TRUE(QString::fromUtf8(strings).contains(QStringLiteral("記載事項")));
}

TEST_F(Syohizei_fm, EmptyPeriodGivesEmptyListsAndBlankFooters)
{
    onModal<Tsyohizei>([&](Tsyohizei* d) {
        setPeriod(d->period, QDate(2024, 4, 1), QDate(2025, 3, 31));
        onModal<Tsyohizei_fm>([&](Tsyohizei_fm* f) {
            // With no lines, both lists are empty and the footer has one blank cell rather than 0.
            EXPECT_EQ(f->LibXGrid1->model()->rowCount(), 0);
            EXPECT_EQ(f->LibXGrid2->model()->rowCount(), 0);
            EXPECT_EQ(column(f->LibXGrid4, QStringLiteral("kin")), QStringList{QString()});
            f->BtnClose->click();
        });
        d->BitBtn1->click();
    });
    EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("Tsyohizei")), 1);
}

TEST_F(Syohizei_fm, DateThatDoesNotExistIsRefusedInBothDialogs)
{
    struct Case {
        const char* name;
        QDate start;
        int endMonth, endDay;
        const char* focus;
    };
    // 2025 is a common year, so 29 February does not exist, and neither does 31 April.
    const Case cases[] = {
        {"31 April as the end", QDate(2024, 4, 1), 4, 31, "SpinEdit6"},
        {"29 February of a common year as the end", QDate(2024, 4, 1), 2, 29, "SpinEdit6"},
    };
    for (const char* screen : {"Tsyohizei", "Tsyohizei2"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(screen) + ": " + c.name);
            // The period is reset and WTBL9b dropped on every pass, so a run that went ahead would
            // make the table appear again.
            pel::core::setWorkPeriod(dm(), QDate(2024, 4, 1), QDate(2025, 3, 31));
            www().dropTable(QStringLiteral("WTBL9b"));
            pel::ui::ScopedScript script;
            auto drive = [&](QDialog* d, pel::statements::TaxPeriodEdits* p, QPushButton* run, QPushButton* close) {
                // The day is set to 1 first, so the year and month changes pass only through valid
                // dates and the one message comes from the final day.
                p->SpinEdit6->setValue(1);
                p->SpinEdit4->setValue(2025);
                p->SpinEdit5->setValue(c.endMonth);
                // This gives the first of the two messages checked below; the run click gives the
                // second.
                p->SpinEdit6->setValue(c.endDay);  // reported at once
                run->click();                       // and again at the run, nothing written
                EXPECT_TRUE(d->isVisible());
                // Focus goes to the day edit, SpinEdit6, in both cases.
                EXPECT_EQ(d->focusWidget() ? d->focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
                close->click();
            };
            if (QByteArray(screen) == "Tsyohizei")
                onModal<Tsyohizei>([&](Tsyohizei* d) { drive(d, d->period, d->BitBtn1, d->BtnClose); });
            else
                onModal<Tsyohizei2>([&](Tsyohizei2* d) { drive(d, d->period, d->BitBtn1, d->BtnClose); });
            pel::core::ScreenRegistry::open(QString::fromLatin1(screen));
            EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("日付に誤りがあります。"),
                                                    QStringLiteral("日付に誤りがあります。")}));
            EXPECT_FALSE(www().tableExists(QStringLiteral("WTBL9b")));
            // head keeps the period set above, so nothing was written.
            EXPECT_EQ(www().scalar(QStringLiteral("SELECT 至期日 FROM head")).toString(), QStringLiteral("2025-03-31"));
        }
}

TEST_F(Syohizei_fm, SimplifiedDialogKeepsItsRoundingAndStaysOpenAfterAPrint)
{
    int printed = -1;
    // The printer is replaced with a recorder of the chosen print and reset at the end, so later
    // tests get the default again.
    Tsyohizei2::setPrinter([&](QWidget*, int choice) { printed = choice; });
    onModal<Tsyohizei2>([&](Tsyohizei2* d) {
        EXPECT_EQ(d->chosenRounding(), pel::statements::TaxRounding::Down);  // no saved row
        // Panel8 stays disabled while no help address is set.
        EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("Panel8"))->isEnabled());  // no help address set
        // Button id 2 is 切り上げ, which is checked on the second opening.
        d->rounding->button(2)->click();                                    // 切り上げ
        d->printChoice->button(1)->click();
        d->BitBtn1->click();
        EXPECT_TRUE(d->isVisible());
        d->BtnClose->click();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tsyohizei2"));
    EXPECT_EQ(printed, 1);
    // The print went through the computation, which left WTBL9 behind.
    EXPECT_TRUE(www().tableExists(QStringLiteral("WTBL9")));
    onModal<Tsyohizei2>([&](Tsyohizei2* d) {
        // The rounding chosen in the first opening is selected again, while the print choice goes
        // back to 0.
        EXPECT_EQ(d->rounding->checkedButton()->text(), QStringLiteral("切り上げ"));
        EXPECT_EQ(d->printChoice->checkedId(), 0);  // the print choice is not kept
        d->BtnClose->click();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tsyohizei2"));
    Tsyohizei2::setPrinter({});
}

TEST_F(Syohizei_fm, DatabaseErrorIsShownWithTheEngineMessage)
{
    add(voucherLine(1, QDate(2024, 5, 1), "52000", "11100", 1000, 1, QVariant()));
    // With the work kamoku table dropped, the run fails before any result screen opens.
    www().dropTable(QStringLiteral("kamoku"));  // the work chart is missing: the run cannot start
    pel::ui::ScopedScript script;
    onModal<Tsyohizei>([&](Tsyohizei* d) {
        setPeriod(d->period, QDate(2024, 4, 1), QDate(2025, 3, 31));
        d->BitBtn1->click();  // the error box, then the dialog closes without a result screen
    });
    // 0, because the result screen never opened.
    EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("Tsyohizei")), 0);
    // Exactly one message box, and its text names the missing table.
    ASSERT_EQ(script->shown.size(), 1);
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("kamoku"), Qt::CaseInsensitive)) << script->lastText().toStdString();
    // denpyou1 still has its one line after the failed run.
    EXPECT_EQ(aaa().rowCount(QStringLiteral("denpyou1")), 1);
}

// 繰越金設定 and 前年度事業活動実績 from the registry over a year of the start-up fixture: typing and
// Enter update the totals and move down, the zero option hides rows and leaves the totals, a locked
// folder is read-only and unchanged, the prints' PDF text, and the print options kept in Regist 206.
#include "core/startup/StartupFixture.h"
#include "common/widgets/Modal.h"

#include "common/ClerkPeer.h"
#include "common/FileBytes.h"
#include "common/LockPeer.h"

#include "controls/TLibGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "migration/opening/OpeningPrint.h"
#include "platform/report/ReportFixtures.h"
#include "core/startup/EditLock.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/TBumonM.h"
#include "migration/ui/ConvertScreens.h"
#include "migration/ui/MigrationScreens.h"
#include "migration/ui/TConvert.h"
#include "migration/ui/TLinkD.h"
#include "migration/ui/TransferScreens.h"
#include "migration/ui/Tkurikoshi.h"
#include "migration/ui/TkurikoshiPForm.h"
#include "migration/ui/Tzenjitu.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

using namespace pel;
using namespace startup_test;

namespace {

// Fixture for one data year starting 2025-04-01, with the same ten-account chart seeded into
// departments 0, 1 and 2. When locked is true the year is locked before the program logs in. The
// steps run in order: the rows are seeded and the lock is taken, then headM is pointed at the
// year, then ScopedDM is built on the program folder and Tmain on it. Department 1 is left
// current.
struct Year {
    ProgramFolder prog;
    std::unique_ptr<core::ScopedDM> dm;
    std::unique_ptr<core::Tmain> w;
    explicit Year(bool locked = false) {
        DataFolderSetup setup;
        setup.kisyu = QDate(2025, 4, 1);
        makeDataFolder(prog.dir + QStringLiteral("/2025"), setup);
        {
            db::Database d;
            d.open(prog.dir + QStringLiteral("/2025"));
            // Every department gets identical rows, and all ten placeholders are bound to b. The
            // only opening balances are 現金 1000 and 借入金 1500. The only prior-year actuals are 授業料
            // 300 and 入学金 0. Headings and totals start as NULL, so the figures the tests expect
            // for them come from the screens' own totalling.
            for (int b : {0, 1, 2}) {
                d.exec(QStringLiteral(
                           "INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, FlgE, 期首繰越, 前年実績) VALUES"
                           " (?, '10000', '資産の部', 3, 1, 0, 0, NULL, NULL), (?, '11010', '現金', 0, 1, 0, 0, 1000, NULL),"
                           " (?, '11020', '預金', 0, 1, 0, 0, NULL, NULL), (?, '19000', '資産の部合計', 4, 1, 0, 0, NULL, NULL),"
                           " (?, '20000', '負債の部', 3, 1, 1, 0, NULL, NULL), (?, '21010', '借入金', 0, 1, 1, 0, 1500, NULL), (?, '29000', '負債の部合計', 4, 1, 1, 0, NULL, NULL),"
                           " (?, '41000', '学納金', 1, 2, 1, 0, NULL, NULL), (?, '41010', '授業料', 0, 2, 1, 1, NULL, 300),"
                           " (?, '41020', '入学金', 0, 2, 1, 1, NULL, 0)"),
                       {b, b, b, b, b, b, b, b, b, b});
            }
            // Locked last, as a clerk locks a year whose figures are in: a locked year takes no rows.
            if (locked) lockDataFolder(d);
        }
        // PathName1 names the year's subfolder, and it is set before ScopedDM opens the program
        // folder.
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2025/'"));
        dm = std::make_unique<core::ScopedDM>(prog.dir);
        // A script scoped to the constructor, so any prompt raised by the login or the start
        // sequence is not counted by a test's own script.
        ui::ScopedScript start;
        LoginAs login(kDefaultPassword);
        w = std::make_unique<core::Tmain>(**dm);
        w->startSequence();
        migration::registerMigrationScreens();
        // Department 1, code "1", is made current, so the screens work on the B_ID = 1 rows unless
        // a test picks another department first.
        st().CurBumonNo = 1;
        st().CurBumonCode = QStringLiteral("1");
    }
    // Shortcuts to the year's database and the shared state of the data manager built in the
    // constructor.
    db::Database& aaa() { return (*dm)->AAA(); }
    core::SharedState& st() { return (*dm)->state(); }
    // Lists "code=amount" in code order for department b, leaving out accounts whose column is
    // NULL. Values are read as integers, so a stored 0 still shows, as "11020=0". The column name
    // is put into the SQL with quoteIdent, not bound. For example, the seeded department 1 gives
    // {"11010=1000", "21010=1500"} for 期首繰越.
    QStringList amounts(const QString& column, int b = 1) {
        QStringList out;
        for (const QVariantList& r : aaa().rows(QStringLiteral("SELECT code, %1 FROM Mkamoku WHERE B_ID = ? AND %1 IS NOT NULL"
                                                               " ORDER BY code")
                                                    .arg(db::Database::quoteIdent(column)),
                                                {b}))
            out << r.value(0).toString() + QLatin1Char('=') + QString::number(r.value(1).toLongLong());
        return out;
    }
};

// Exports the document to out.pdf in the given folder and returns its text lines. If the export
// fails it returns a one-element list holding the error text, so the test's comparison fails and
// shows the reason.
QStringList pdfText(const report::Document& doc, const QString& folder) {
    const QString pdf = folder + QStringLiteral("/out.pdf");
    QString error;
    if (!doc.exportPdf(pdf, &error)) return {error};
    return reporttest::pdfLines(pdf);
}

// Covers 繰越金設定 on department 1: typing, Enter, navigation, 再計算, the zero option, the print, and
// the saved option.
TEST(Kurikoshi, TypingEnterZeroOptionAndThePrint) {
    Year y;
    ui::ScopedScript script;
    QStringList printed;
    // Replaces the print preview with a capture of the PDF's text. The previous runner is returned
    // and is put back once the screen has closed.
    const auto previous = core::print::setPreviewRunner(
        [&](const report::Document& doc, const QString&) { printed = pdfText(doc, y.prog.tmp.path()); });
    // The handler is registered before ScreenRegistry::open below, and it runs while that call
    // shows the dialog. BitBtn1 closes the dialog at the end, which lets open return.
    peltest::onModal<migration::Tkurikoshi>([&](migration::Tkurikoshi* d) {
        EXPECT_TRUE(d->gridWritable());
        EXPECT_FALSE(d->Labelbumon->isVisibleTo(d));
        // The two totals as seeded: the assets hold only 現金 1000, and the liabilities hold only
        // 借入金 1500.
        EXPECT_EQ(d->EditEx1->text(), QStringLiteral("1000"));
        EXPECT_EQ(d->EditEx2->text(), QStringLiteral("1500"));
        // recNo is 1-based, so row is 預金's 0-based row in the grid.
        ASSERT_TRUE(d->AMkamokuTB.locate(QStringLiteral("code"), {QStringLiteral("11020")}));
        const int row = d->AMkamokuTB.recNo() - 1;
        QAbstractItemModel* m = d->FixDBGrid1->model();
        const int col = d->FixDBGrid1->columnOfField(QStringLiteral("期首繰越"));
        // A total row takes no typing.
        EXPECT_FALSE(m->flags(m->index(0, col)) & Qt::ItemIsEditable);
        d->FixDBGrid1->setFocus();
        d->FixDBGrid1->setCurrentIndex(m->index(row, col));
        // The value is put into the model directly, and Enter then commits it. The asset total is
        // expected to go from 1000 to 1000 + 500 = 1500, with the current record one row down.
        m->setData(m->index(row, col), 500, Qt::EditRole);
        QTest::keyClick(d->FixDBGrid1, Qt::Key_Return);
        EXPECT_EQ(d->EditEx1->text(), QStringLiteral("1500"));
        EXPECT_EQ(d->AMkamokuTB.recNo() - 1, row + 1);
        // The navigation buttons are found by object name. Last should give recNo equal to
        // recordCount, and First should give 1.
        d->findChild<QPushButton*>(QStringLiteral("NavLast"))->click();
        EXPECT_EQ(d->AMkamokuTB.recNo(), d->AMkamokuTB.recordCount());
        d->findChild<QPushButton*>(QStringLiteral("NavFirst"))->click();
        EXPECT_EQ(d->AMkamokuTB.recNo(), 1);
        d->Button1->click();  // 再計算: the totals follow
        // After 再計算, each of the seven balance-sheet accounts has a non-zero amount, so hiding
        // zeros still leaves seven rows and the asset total stays 1500.
        d->ZeroHide->setChecked(true);
        EXPECT_EQ(d->AMkamokuTB.recordCount(), 7);
        EXPECT_EQ(d->EditEx1->text(), QStringLiteral("1500"));
        // The print-options form is opened by Button2 below. RadioGroup1B must be shown, and it is
        // set to index 0, which Regist 206's P3 is expected to hold afterwards. Button1Click
        // prints through the capturing runner, and reject then closes the form.
        peltest::onModal<migration::TkurikoshiPForm>([&](migration::TkurikoshiPForm* p) {
            EXPECT_FALSE(p->Options->control(QStringLiteral("RadioGroup1B"))->isHidden());
            p->Options->setIndex(QStringLiteral("RadioGroup1B"), 0);
            p->Button1Click();
            p->reject();
        });
        d->Button2->click();
        d->BitBtn1->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tkurikoshi"));
    core::print::setPreviewRunner(previous);
    // No prompt text may have been shown. If any was, the texts are printed with the failure.
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('\n')).toStdString();
    // 預金 is stored as typed (500). The headings and totals were filled in by 再計算: 資産の部 and 資産の部合計
    // both 1500, and 負債の部 and 負債の部合計 both 1500.
    EXPECT_EQ(y.amounts(QStringLiteral("期首繰越")),
              (QStringList{"10000=1500", "11010=1000", "11020=500", "19000=1500", "20000=1500", "21010=1500", "29000=1500"}));
    // One page with assets and liabilities side by side, dated 2025年3月31日 for a year starting
    // 2025-04-01, and with amounts grouped by thousands.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("貸借対照表"), QStringLiteral("高等学校"),
                                    QStringLiteral("2025年3月31日 （単位 円）"),
                                    QStringLiteral("勘 定 科 目 期首繰越金 勘 定 科 目 期首繰越金"),
                                    QStringLiteral("資産の部 1,500 負債の部 1,500"), QStringLiteral("現金 1,000 借入金 1,500"),
                                    QStringLiteral("預金 500 負債の部合計 1,500"), QStringLiteral("資産の部合計 1,500"),
                                    QStringLiteral("1/1")}));
    // The option chosen on the print form is kept as P3 of Regist row 206.
    EXPECT_EQ((*y.dm)->HM().scalar(QStringLiteral("SELECT P3 FROM Regist WHERE ID = 206")).toInt(), 0);
}

// Choosing another department by keyboard in the department list hands the keys to the grid's
// balance column, so the amount typed next lands in that department's account.
TEST(Kurikoshi, AfterADepartmentChangeTheKeysGoToTheGrid) {
    Year y;
    ui::ScopedScript script;
    peltest::onModal<migration::Tkurikoshi>([&](migration::Tkurikoshi* d) {
        // The department is chosen from the opened list (the arrows on the closed list pass over it).
        d->ComboBox1->setFocus();
        // Alt+Down opens the list's popup. If it never becomes visible, the test closes the screen
        // and returns, rather than sending keys to a closed list.
        QTest::keyClick(d->ComboBox1, Qt::Key_Down, Qt::AltModifier);
        if (!peltest::waitUntil([d] { return d->ComboBox1->view()->isVisible(); })) return d->BitBtn1->click();
        // In the open list, Down and Return pick the next department, which has code "2".
        QTest::keyClick(d->ComboBox1->view(), Qt::Key_Down);
        QTest::keyClick(d->ComboBox1->view(), Qt::Key_Return);
        EXPECT_EQ(y.st().CurBumonCode, QStringLiteral("2"));
        QWidget* focus = d->focusWidget();
        EXPECT_EQ(focus, d->FixDBGrid1);
        // If the grid did not get the focus, the screen is closed here, so the keys below do not
        // land on some other widget.
        if (focus != d->FixDBGrid1) return d->BitBtn1->click();
        EXPECT_EQ(d->FixDBGrid1->currentIndex().column(), d->FixDBGrid1->columnOfField(QStringLiteral("期首繰越")));
        QTest::keyClick(focus, Qt::Key_Down);  // from the heading to 11010 現金
        // Each key to whatever holds the focus then: the first opens the cell's editor.
        for (const char key : {'7', '0', '0'}) {
            // Events are processed before each key, so the editor opened by the first digit has
            // the focus when the next digit is sent.
            QApplication::processEvents();
            QTest::keyClick(d->focusWidget(), key);
        }
        QApplication::processEvents();
        // Enter commits 700 to department 2's 現金, which replaces its seeded 1000. The asset total
        // becomes 700.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(d->EditEx1->text(), QStringLiteral("700"));
        d->BitBtn1->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tkurikoshi"));
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('\n')).toStdString();
    // Department 2 after the screen closed: 現金 is 700, and 預金, seeded NULL, is stored as 0. The
    // liabilities keep 借入金's 1500.
    EXPECT_EQ(y.amounts(QStringLiteral("期首繰越"), 2),
              (QStringList{"10000=700", "11010=700", "11020=0", "19000=700", "20000=1500", "21010=1500", "29000=1500"}));
}

// With heigouShow set, department 0 is a total of departments 1 and 2, which are marked F11 = 1.
TEST(Kurikoshi, TotalDepartmentShowsTheMembersSumsReadOnly) {
    Year y;
    (*y.dm)->heigouShow = 1;  // the members are the departments marked in BUMON
    // Department 2's 預金 is given 700, so the members' sums differ from any single department.
    y.aaa().exec(QStringLiteral("UPDATE BUMON SET F11 = 1 WHERE code IN (1, 2); UPDATE BUMON SET F11 = 0 WHERE code = 0;"
                                "UPDATE Mkamoku SET 期首繰越 = 700 WHERE B_ID = 2 AND code = '11020'"));
    y.st().CurBumonNo = 0;
    y.st().CurBumonCode = QStringLiteral("0");
    ui::ScopedScript script;
    peltest::onModal<migration::Tkurikoshi>([&](migration::Tkurikoshi* d) {
        EXPECT_FALSE(d->gridWritable());
        EXPECT_TRUE(d->Labelbumon->isVisibleTo(d));
        EXPECT_EQ(d->Labelbumon->text(), QStringLiteral("計の部門なので、データ入力は出来ません。"));
        // The asset total is a sum over the members: department 1 has 1000, and department 2 has
        // 1000 + 700, giving 2700.
        EXPECT_EQ(d->EditEx1->text(), QStringLiteral("2700"));
        d->BitBtn1->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tkurikoshi"));
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('\n')).toStdString();
    // The sums are stored in department 0's rows even though the grid is read-only. 現金 is 1000 +
    // 1000 = 2000, 預金 is 700, and 借入金 is 1500 + 1500 = 3000.
    EXPECT_EQ(y.amounts(QStringLiteral("期首繰越"), 0),
              (QStringList{"10000=2700", "11010=2000", "11020=700", "19000=2700", "20000=3000", "21010=3000", "29000=3000"}));
}

// A locked year, locked before the login or by another program since: 繰越金設定 and 前年度実績
// are read-only; their 再計算, which would write the year, is not offered where the lock is known.
// Where it is not yet known, the first write the screen tries (on opening or by 再計算) is refused
// in the lock's words, once, and the screen turns read-only as a locked opening shows it, rather
// than trying again without a word. The year's file keeps its bytes.
TEST(OpeningScreens, LockedFolderIsReadOnlyAndUnchanged) {
    // The refusal expected once, and only in the cases where the lock was taken after the login.
    const QString refusal = QStringLiteral("再計算ができませんでした。変更は取り消されました。\n"
                                           "このデータはロックされていますので、変更できません。（勘定科目）");
    enum class Locked { BeforeTheLogin, ByAnotherProgram };
    const struct {
        const char* name;
        const char* screen;
        Locked locked;
    } cases[] = {
        {"繰越金設定, locked before the login", "Tkurikoshi", Locked::BeforeTheLogin},
        {"前年度実績, locked before the login", "Tzenjitu", Locked::BeforeTheLogin},
        {"繰越金設定, locked by another program", "Tkurikoshi", Locked::ByAnotherProgram},
        {"前年度実績, locked by another program", "Tzenjitu", Locked::ByAnotherProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Year(true) locks the year before ScopedDM and the login. In the other cases the lock is
        // taken afterwards by a separate peer.
        Year y(c.locked == Locked::BeforeTheLogin);
        if (c.locked == Locked::ByAnotherProgram) ASSERT_TRUE(peltest::lockInAnotherProgram(y.aaa().folder()));
        // The year's database file is captured before the screen opens, so any write would show up
        // as a change in its bytes.
        const QString file = y.aaa().folder() + QStringLiteral("/") + db::Database::FileName;
        const QByteArray before = peltest::bytesOf(file);
        ui::ScopedScript script;
        // Shared by both screens. 再計算 is clicked only while it is still enabled, which happens
        // where the lock is not yet known. The screen must then be read-only with 再計算 disabled.
        // The second click on a disabled QPushButton does nothing in Qt, so at most one refusal
        // can be shown.
        const auto look = [](auto* d, QPushButton* recalc) {
            if (recalc->isEnabled()) recalc->click();
            EXPECT_FALSE(d->gridWritable());
            EXPECT_FALSE(recalc->isEnabled());
            recalc->click();
            d->BitBtn1->click();
        };
        // The two screens have different 再計算 buttons: Button1 on Tkurikoshi and Button3 on
        // Tzenjitu.
        if (QLatin1String(c.screen) == QLatin1String("Tkurikoshi"))
            peltest::onModal<migration::Tkurikoshi>([&](migration::Tkurikoshi* d) { look(d, d->Button1); });
        else
            peltest::onModal<migration::Tzenjitu>([&](migration::Tzenjitu* d) { look(d, d->Button3); });
        core::ScreenRegistry::open(QString::fromLatin1(c.screen));
        // A lock known at the login gives no prompt at all. A lock found later gives the refusal
        // exactly once.
        const QStringList told = c.locked == Locked::BeforeTheLogin ? QStringList() : QStringList{refusal};
        EXPECT_EQ(script->texts(), told) << script->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(peltest::bytesOf(file) == before);
    }
}

// Covers 前年度事業活動実績: totals, zero hiding, the print, and then a view-only login on the same year.
TEST(Zenjitu, TotalsThePrintAndAViewOnlyLogin) {
    Year y;
    ui::ScopedScript script;
    QStringList printed;
    const auto previous = core::print::setPreviewRunner(
        [&](const report::Document& doc, const QString&) { printed = pdfText(doc, y.prog.tmp.path()); });
    peltest::onModal<migration::Tzenjitu>([&](migration::Tzenjitu* d) {
        EXPECT_TRUE(d->gridWritable());
        // Only the 事業活動 page is offered.
        EXPECT_EQ(d->PageControl1->count(), 1);
        EXPECT_EQ(d->PageControl1->tabText(0), QStringLiteral("事業活動"));
        d->ZeroHide->setChecked(true);
        EXPECT_EQ(d->Table1.recordCount(), 2);  // 学納金 and 授業料; 入学金 0 hidden
        d->Button2->click();
        d->BitBtn1->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tzenjitu"));
    core::print::setPreviewRunner(previous);
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('\n')).toStdString();
    // 学納金 is totalled from 授業料 300 and 入学金 0, giving 300. 入学金 is stored as 0, not left NULL.
    EXPECT_EQ(y.amounts(QStringLiteral("前年実績")), (QStringList{"41000=300", "41010=300", "41020=0"}));
    ASSERT_GE(printed.size(), 3);
    EXPECT_EQ(printed[0], QStringLiteral("前 年 度 実 績"));
    // The print is expected to carry the year's start date, and 入学金, hidden by the zero option, is
    // left out of it.
    EXPECT_TRUE(printed.join(QLatin1Char(' ')).contains(QStringLiteral("会計期首2025年4月1日")));
    EXPECT_FALSE(printed.join(QLatin1Char(' ')).contains(QStringLiteral("入学金")));

    // A view-only login: read-only, no error box, nothing written.
    y.st().MirudakeFlg = 1;
    // The change is made in every department with no B_ID filter. The read-only screen must not
    // total it back to 300, so 5 is still there afterwards.
    y.aaa().exec(QStringLiteral("UPDATE Mkamoku SET 前年実績 = 5 WHERE code = '41000'"));
    peltest::onModal<migration::Tzenjitu>([&](migration::Tzenjitu* d) {
        EXPECT_FALSE(d->gridWritable());
        d->BitBtn1->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tzenjitu"));
    EXPECT_TRUE(script->texts().isEmpty());
    EXPECT_EQ(y.amounts(QStringLiteral("前年実績")), (QStringList{"41000=5", "41010=300", "41020=0"}));
}

}  // namespace

// 部門登録 renumbers the departments, 繰越金設定 and 前年度実績 write the year's openings and
// actuals, ソルダのインポート adds accounts and vouchers, カデナからのデータ変換 replaces the chart and
// the journal: each has the year to itself. While a clerk
// of another program enters vouchers, each is refused with the usual text and opens nothing; while
// one is open, no clerk may start entering vouchers.
TEST(YearWideScreens, WaitForTheClerksAndKeepThemOut) {
    // Registers the master, transfer and convert screens on top of the migration screens, so all
    // five year-wide screens can be opened by name.
    Year y;
    masters::registerMasterScreens();
    migration::registerTransferScreens();
    migration::registerConvertScreens();
    const QString folder = y.aaa().folder();
    const QString refused = QStringLiteral("他のユーザーが編集中なので実行できません。");
    const char* const screens[] = {"TBumonM", "Tkurikoshi", "Tzenjitu", "TLinkD", "TConvert"};
    // Department 1 is located on the main window before the screens are opened from it.
    ASSERT_TRUE(y.w->locateBumon(1));

    // A peer holds the year as a clerk entering vouchers, and it must really be holding before the
    // refusals are checked.
    peltest::ClerkInVoucherEntry clerk(folder);
    ASSERT_TRUE(clerk.holding()) << clerk.said();
    const QStringList mkamoku = y.amounts(QStringLiteral("期首繰越"));
    for (const char* name : screens) {
        SCOPED_TRACE(name);
        ui::ScopedScript script;
        // No dialog may appear while each open is refused. open must return 0, and the only prompt
        // must be the refusal text.
        peltest::NoModalWhile refusedOnly;
        EXPECT_EQ(core::ScreenRegistry::open(QString::fromLatin1(name), y.w.get()), 0);
        EXPECT_EQ(script->texts(), QStringList{refused});
    }
    // The refusals wrote nothing: department 1's opening balances are as they were before.
    EXPECT_EQ(y.amounts(QStringLiteral("期首繰越")), mkamoku);
    clerk.leave();

    for (const char* name : screens) {
        SCOPED_TRACE(name);
        ui::ScopedScript script;
        bool opened = false, clerkCame = true;
        // Runs while the screen is open. A shared EditLock taken as a clerk would must fail, with
        // the same refusal text, and the screen is then closed.
        const auto meanwhile = [&](QDialog* screen) {
            opened = true;
            core::EditLock another;
            clerkCame = another.tryAcquire(folder, core::EditHold::Shared);
            EXPECT_EQ(another.refusal(), refused);
            screen->close();
        };
        if (QLatin1String(name) == QLatin1String("TBumonM")) onModal<masters::TBumonM>(meanwhile);
        else if (QLatin1String(name) == QLatin1String("Tkurikoshi")) onModal<migration::Tkurikoshi>(meanwhile);
        else if (QLatin1String(name) == QLatin1String("Tzenjitu")) onModal<migration::Tzenjitu>(meanwhile);
        else if (QLatin1String(name) == QLatin1String("TLinkD")) onModal<migration::TLinkD>(meanwhile);
        else onModal<migration::TConvert>(meanwhile);
        core::ScreenRegistry::open(QString::fromLatin1(name), y.w.get());
        EXPECT_TRUE(opened);
        EXPECT_FALSE(clerkCame);
        // After each screen closes, its hold on the year must be released.
        EXPECT_TRUE(core::EditLock::isFree(folder));
    }
    // The registry is reached through static calls, so the names registered here are removed
    // before the test ends.
    for (const char* name : {"TBumonM", "Tkamoku", "Tanbunsette", "Tkamoku_Pelm", "TBumonInOut", "TLinkD", "TConvert"})
        core::ScreenRegistry::remove(QString::fromLatin1(name));
}

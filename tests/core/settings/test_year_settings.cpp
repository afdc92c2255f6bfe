// The year settings: rules, the screen's round trip, refusals and failures that write nothing.
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "controls/TLibEdit.h"
#include "core/dm/DM.h"
#include "core/dm/TaxConstants.h"
#include "core/schema/MakeTable.h"
#include "core/settings/ui/RegisterScreens.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/settings/YearSettings.h"
#include "core/startup/DataLock.h"
#include "core/startup/EditLock.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/Passwords.h"
#include "core/startup/ui/U_PassChk.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace pel::core;
using namespace pel::core::settings;

// The end is the day before the same date one year later. The cases cover an end that lands on a
// leap day and a leap-day start whose twin in the next year does not exist.
TEST(YearSettingsRules, FiscalYearEnd) {
    const struct {
        QDate start, end;
    } cases[] = {
        {QDate(2024, 4, 1), QDate(2025, 3, 31)},
        {QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {QDate(2023, 3, 1), QDate(2024, 2, 29)},   // the end falls on a leap day
        {QDate(2024, 2, 29), QDate(2025, 2, 28)},  // the day before 1 March of the next year
        {QDate(2024, 2, 28), QDate(2025, 2, 27)},
    };
    // Streaming the start date labels the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(fiscalYearEnd(c.start), c.end) << c.start.toString().toStdString();
}

// radioIndex maps a stored value to a radio item. An empty value becomes item 0, a value past the
// last item is clamped (3 with 3 items gives 2), and a negative value passes through. parseDate
// accepts full-width digits and slashes, and refuses an impossible day and era text.
TEST(YearSettingsRules, RadioIndexAndDates) {
    EXPECT_EQ(radioIndex(QVariant(), 2), 0);  // empty reads as the first item
    EXPECT_EQ(radioIndex(1, 2), 1);
    EXPECT_EQ(radioIndex(3, 3), 2);  // above the last: the last
    EXPECT_EQ(radioIndex(-1, 3), -1);
    EXPECT_EQ(parseDate(QStringLiteral("2024/04/01")), QDate(2024, 4, 1));
    EXPECT_EQ(parseDate(QStringLiteral("２０２４／４／１")), QDate(2024, 4, 1));
    EXPECT_FALSE(parseDate(QStringLiteral("2023/02/29")).isValid());
    EXPECT_FALSE(parseDate(QStringLiteral("令和6年")).isValid());
}

namespace {

// Gives each test a data module on a temporary folder, with head rows in AAA and WWW, a headM row
// in HM and a stored user password digest. open builds the Thead screen on that module. The
// ScopedScript member records the texts of the boxes the screen shows and supplies their answers.
class HeadScreen : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<ScopedDM>(tmp.path());
        TDM& d = **dm;
        SharedState& st = d.state();
        st.DataPathName = tmp.sub(QStringLiteral("data"), true) + QLatin1Char('/');
        st.WorkPath = tmp.sub(QStringLiteral("WKData"), true) + QLatin1Char('/');
        d.DataPath();
        pel::schema::TMakeTable::MakeHeadM(d.HM());
        pel::schema::TMakeTable::MakeTableA(d.AAA());
        pel::schema::TMakeTable::MakeTableW(d.WWW());
        // PM5 starts at 0, so no reset value is pending. The postcode and address here are the
        // values RoundTrip expects to find copied into WWW's head.
        d.HM().exec(QStringLiteral("INSERT INTO headM (\"法人名\", \"郵便番号\", \"住所\", \"電話\", PM5, PM4) "
                                   "VALUES ('学校法人みなと学園', '100-0001', '東京都千代田区1-1', '03-0000-0000', 0, 0)"));
        // PM2 is NULL, which reads as the first item. PM4 is 3, past the last item of RadioGroup3,
        // which the screen clamps and saves back as 2.
        d.AAA().exec(QStringLiteral("INSERT INTO head (PM1, PM2, PM3, PM4, PM5, \"会計期首\", \"職印１\") "
                                    "VALUES (1, NULL, 0, 3, 0, '2024-04-01', '理事長')"));
        // WWW's head has a period of its own, so RoundTrip can see it recomputed from the new
        // 会計期首.
        d.WWW().exec(QStringLiteral("INSERT INTO head (\"会計期首\", \"自期日\", \"至期日\") "
                                    "VALUES ('2024-04-01', '2024-04-01', '2025-03-31')"));
        // Only the user password gets a digest. The view password has none, which RoundTrip and
        // the reset tests rely on.
        writeSetting(d.HM(), QString::fromLatin1(setting::UserPasswordDigest), hashPassword(QStringLiteral("1111")));
    }
    TDM& d() { return **dm; }
    // head and work read one column of the head row the fixture inserted into AAA or WWW, with
    // quoteIdent letting the Japanese column names through.
    QVariant head(const QString& f) {
        return d().AAA().scalar(QStringLiteral("SELECT %1 FROM head").arg(pel::db::Database::quoteIdent(f)));
    }
    QVariant work(const QString& f) {
        return d().WWW().scalar(QStringLiteral("SELECT %1 FROM head").arg(pel::db::Database::quoteIdent(f)));
    }
    QString userDigest() { return readSetting(d().HM(), QString::fromLatin1(setting::UserPasswordDigest)); }
    QString viewDigest() { return readSetting(d().HM(), QString::fromLatin1(setting::ViewPasswordDigest)); }
    // A snapshot of head, headM and PelSettings in all three databases, used to show that a
    // refused or failed close wrote nothing. A table a database lacks is skipped.
    QStringList dumpAll() {
        QStringList out;
        for (pel::db::Database* db : {&d().AAA(), &d().HM(), &d().WWW()})
            for (const QString& t : {QStringLiteral("head"), QStringLiteral("headM"), QStringLiteral("PelSettings")}) {
                if (!db->tableExists(t)) continue;
                for (const QVariantList& r : db->rows(QStringLiteral("SELECT * FROM %1").arg(t))) {
                    QStringList cells;
                    for (const QVariant& v : r) cells << v.toString();
                    out << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
                }
            }
        return out;
    }
    // A new screen replaces any earlier one. processEvents lets the pending show events run before
    // a test checks visibility.
    void open() {
        screen = std::make_unique<Thead>(d());
        screen->show();
        QApplication::processEvents();
    }
    void check(QGroupBox* g, int item) {
        // Selects a radio button by its position among the group's buttons; item must be below the
        // button count.
        g->findChildren<QRadioButton*>()[item]->setChecked(true);
    }
    // A synthetic left double-click at local point (2, 2), sent straight to the widget so no real
    // mouse is needed.
    void dblClick(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
    // Members are destroyed in reverse order: the screen first, then the script, the data module
    // and finally the temporary folder, so the screen never outlives the data it edits.
    pel::ui::ScopedScript script;
    std::unique_ptr<Thead> screen;
};

}  // namespace

// Opening reads the stored values: the clamped PM4, the empty PM2 as item 0, and RadioGroup3, its
// help button and RadioGroup4 kept hidden.
TEST_F(HeadScreen, OpensWithTheStoredSettings) {
    open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("データパス名【") + d().state().DataPathName + QStringLiteral("】　会計期首"));
    EXPECT_EQ(screen->DBEditKisyu->text(), QStringLiteral("2024/04/01"));
    EXPECT_EQ(screen->DBEditSeal[0]->text(), QStringLiteral("理事長"));
    EXPECT_EQ(screen->itemIndex(screen->RadioGroup1), 0);  // empty PM2: Japanese era
    EXPECT_EQ(screen->itemIndex(screen->RadioGroup3), 2);  // PM4 3: the last item
    EXPECT_FALSE(screen->RadioGroup3->isVisible());
    EXPECT_FALSE(screen->BtnNaitoriHelp->isVisible());
    EXPECT_FALSE(screen->RadioGroup4->isVisible());
    EXPECT_TRUE(screen->RadioGroup2->isVisible());
    EXPECT_TRUE(screen->EditUserPass->text().isEmpty());  // passwords are never shown
    EXPECT_EQ(screen->EditUserPass->PasswordChar(), QLatin1Char('*'));
}

// A valid close writes AAA's head and copies 会計期首 into WWW's head together with a period of one
// year less a day. It also copies the corporate details from headM, stores the new user digest and
// refreshes the shared state.
TEST_F(HeadScreen, RoundTrip) {
    open();
    screen->DBEditKisyu->setText(QStringLiteral("2025/04/01"));
    check(screen->RadioGroup2, 1);  // 簡易計算
    check(screen->RadioGroup1, 1);  // 西暦表示
    screen->DBEditSeal[1]->setText(QStringLiteral("会計責任者"));
    screen->EditUserPass->setText(QStringLiteral("2468"));
    EXPECT_TRUE(screen->close());
    // An empty script means no box appeared while closing; the joined texts show any box that did.
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('/')).toStdString();

    EXPECT_EQ(head(QStringLiteral("会計期首")).toString(), QStringLiteral("2025-04-01"));
    EXPECT_EQ(head(QStringLiteral("PM2")).toInt(), 1);
    EXPECT_EQ(head(QStringLiteral("PM3")).toInt(), 1);
    EXPECT_EQ(head(QStringLiteral("PM4")).toInt(), 2);  // 3 saved back as the last item
    EXPECT_EQ(head(QStringLiteral("職印２")).toString(), QStringLiteral("会計責任者"));
    EXPECT_EQ(head(QStringLiteral("自期日")).isNull(), true);  // the year's period is not touched here

    EXPECT_EQ(work(QStringLiteral("会計期首")).toString(), QStringLiteral("2025-04-01"));
    EXPECT_EQ(work(QStringLiteral("自期日")).toString(), QStringLiteral("2025-04-01"));
    EXPECT_EQ(work(QStringLiteral("至期日")).toString(), QStringLiteral("2026-03-31"));
    EXPECT_EQ(work(QStringLiteral("郵便番号")).toString(), QStringLiteral("100-0001"));
    EXPECT_EQ(work(QStringLiteral("住所")).toString(), QStringLiteral("東京都千代田区1-1"));

    EXPECT_TRUE(verifyPassword(QStringLiteral("2468"), userDigest()));
    EXPECT_TRUE(viewDigest().isEmpty());  // not typed: unchanged
    // A normal save leaves PM5 at 0, so no reset is requested.
    EXPECT_EQ(d().HM().scalar(QStringLiteral("SELECT PM5 FROM headM")).toInt(), 0);

    const SharedState& st = d().state();
    EXPECT_EQ(st.SyohizeiMode, 1);
    EXPECT_EQ(st.WarekiFlg, 1);
    EXPECT_EQ(st.HeadPM1, 1);
    EXPECT_EQ(st.NaitoriMode, 2);
    EXPECT_EQ(st.HoujinMei, QStringLiteral("学校法人みなと学園"));
    // Compares against tables that fillTaxTables builds for a fresh state set to the same method,
    // so the test need not know their contents.
    SharedState simplified;
    simplified.SyohizeiMode = 1;
    fillTaxTables(simplified);
    EXPECT_EQ(st.TaxCodeName, simplified.TaxCodeName);  // the tax tables follow the new method
}

// The data lock freezes the books, not the year's settings: on a locked year the screen opens and
// closes without a message, an unchanged close writes nothing, a change is saved, and every other
// table stays refused.
TEST_F(HeadScreen, LockedYearSettingsOpenCloseAndSave) {
    // The lock row is inserted first, and then applyLockGuard turns the guard on. The snapshot is
    // taken after both steps.
    d().AAA().exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (1844, '2025-05-31')"));
    applyLockGuard(d().AAA(), true);
    const QStringList before = dumpAll();
    open();
    EXPECT_TRUE(screen->close());
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(dumpAll(), before);

    open();
    screen->DBEditSeal[1]->setText(QStringLiteral("会計責任者"));
    EXPECT_TRUE(screen->close());
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(head(QStringLiteral("職印２")).toString(), QStringLiteral("会計責任者"));

    // A direct write to head outside the screen must still fail. The lock message is compared
    // without regard to case.
    try {
        d().AAA().exec(QStringLiteral("UPDATE head SET PM1 = 0"));
        ADD_FAILURE() << "a write past the screen passed the lock";
    } catch (const pel::db::DbError& e) {
        EXPECT_EQ(e.message().compare(QStringLiteral("このデータはロックされていますので、変更できません。（年度の設定）"),
                                      Qt::CaseInsensitive),
                  0)
            << e.message().toStdString();
    }
    // Any DbError will do for denpyou1, which is refused as well.
    EXPECT_THROW(d().AAA().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)")),
                 pel::db::DbError);
}

// Each case sets one invalid field after choosing item 2 of RadioGroup2. It expects exactly that
// message, the screen still shown, nothing written and SyohizeiMode still 0, which proves the tax
// choice was not applied on refusal.
TEST_F(HeadScreen, RefusedInputWritesNothing) {
    const struct {
        const char* name;
        QString kisyu, user, view, message;
    } cases[] = {
        {"not a date", QStringLiteral("2025/13/01"), {}, {}, kBadDateMessage.arg(QStringLiteral("2025/13/01"))},
        {"no date", QString(), {}, {}, kNoKisyuMessage},
        {"short user password", QStringLiteral("2025/04/01"), QStringLiteral("12"), {}, kUserPasswordMessage},
        {"letters in the view password", QStringLiteral("2025/04/01"), {}, QStringLiteral("12a45"), kViewPasswordMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = dumpAll();
        open();
        check(screen->RadioGroup2, 2);
        screen->DBEditKisyu->setText(c.kisyu);
        screen->EditUserPass->setText(c.user);
        screen->EditViewPass->setText(c.view);
        // Clearing drops the boxes of earlier cases, so the expectation below sees only this
        // close's message.
        script->clear();
        EXPECT_FALSE(screen->close());
        EXPECT_EQ(script->texts(), QStringList{c.message});
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(dumpAll(), before);
        EXPECT_EQ(d().state().SyohizeiMode, 0);
        // Valid input and the original tax choice are restored, so this screen closes cleanly
        // before the next case opens a new one.
        screen->DBEditKisyu->setText(QStringLiteral("2024/04/01"));
        screen->EditUserPass->clear();
        screen->EditViewPass->clear();
        check(screen->RadioGroup2, 0);
        EXPECT_TRUE(screen->close());
    }
}

// With HM read-only, writing the view password fails. The screen asks kWriteFailedQuestion, and
// the answer No keeps it open. The dump shows that AAA's head was not written either. Once HM is
// writable again, the same close saves both.
TEST_F(HeadScreen, FailedWriteOfThePasswordsLeavesTheYearUnchanged) {
    open();
    screen->DBEditKisyu->setText(QStringLiteral("2025/04/01"));
    screen->EditViewPass->setText(QStringLiteral("13579"));
    const QStringList before = dumpAll();
    d().HM().setReadOnly(true);
    script->answer(pel::ui::Answer::No);  // stay on the screen
    EXPECT_FALSE(screen->close());
    // Exactly one box: the failure question with no further message.
    ASSERT_EQ(script->shown.size(), 1);
    EXPECT_TRUE(script->lastText().startsWith(Thead::kWriteFailedQuestion));
    d().HM().setReadOnly(false);
    EXPECT_EQ(dumpAll(), before);
    // Once the folder can be written again the same close succeeds.
    EXPECT_TRUE(screen->close());
    EXPECT_EQ(head(QStringLiteral("会計期首")).toString(), QStringLiteral("2025-04-01"));
    EXPECT_TRUE(verifyPassword(QStringLiteral("13579"), viewDigest()));
}

// PM5 holds the number whose digest is stored under UserPasswordResetDigest. Opening and closing
// the screen then clears the user digest and sets PM5 back to 0.
TEST_F(HeadScreen, ResetValueSendsTheUserPasswordBackToTheDefault) {
    writeSetting(d().HM(), QStringLiteral("UserPasswordResetDigest"), hashPassword(QStringLiteral("97531")));
    d().HM().exec(QStringLiteral("UPDATE headM SET PM5 = 97531"));
    ASSERT_FALSE(userDigest().isEmpty());
    open();
    EXPECT_TRUE(screen->close());  // closed at once
    EXPECT_TRUE(userDigest().isEmpty());
    EXPECT_EQ(d().HM().scalar(QStringLiteral("SELECT PM5 FROM headM")).toInt(), 0);
}

// A PM5 whose number does not match the reset digest is left alone, and the existing user password
// still verifies.
TEST_F(HeadScreen, OtherStoredNumbersAreNoReset) {
    writeSetting(d().HM(), QStringLiteral("UserPasswordResetDigest"), hashPassword(QStringLiteral("97531")));
    d().HM().exec(QStringLiteral("UPDATE headM SET PM5 = 97532"));
    open();
    EXPECT_TRUE(screen->close());
    EXPECT_TRUE(verifyPassword(QStringLiteral("1111"), userDigest()));
}

// image2 starts non-NULL, so its deletion can be seen. A file that is not a picture gets
// kBadImageMessage. A BMP fills DBImage[0], and on close image1 holds the file's exact bytes. The
// delete answered No keeps image2; the one answered Yes clears it.
TEST_F(HeadScreen, SealImagesLoadAndDelete) {
    d().AAA().exec(QStringLiteral("UPDATE head SET image2 = ?"), {QByteArray("old")});
    const QString bmp = tmp.sub(QStringLiteral("seal.bmp"));
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(bmp, "BMP"));
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString junk = tmp.sub(QStringLiteral("junk.bmp"));
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a picture");
    j.close();

    open();
    // An answer given as a path is what the file dialog returns.
    script->answer(junk);
    screen->BtnLoad[0]->click();
    EXPECT_EQ(script->texts(), QStringList{Thead::kBadImageMessage});
    script->answer(bmp);
    screen->BtnLoad[0]->click();
    EXPECT_FALSE(screen->DBImage[0]->pixmap().isNull());
    script->answer(pel::ui::Answer::No);
    screen->BtnDelete[1]->click();  // declined: kept
    script->answer(pel::ui::Answer::Yes);
    screen->BtnDelete[1]->click();
    EXPECT_EQ(script->texts().count(Thead::kDeleteImageQuestion), 2);
    // The last question, the confirmed delete, carries a warning icon.
    EXPECT_EQ(script->shown.back().icon, pel::ui::Icon::Warning);
    EXPECT_TRUE(screen->close());
    EXPECT_EQ(head(QStringLiteral("image1")).toByteArray(), bytes);
    EXPECT_TRUE(head(QStringLiteral("image2")).isNull());
}

// A double-click on LabelHidden reveals RadioGroup4. With PM5 0 it shows kPageSizeNote and the
// group is editable. With PM5 1 it shows kPageSizeLocked and the group stays disabled until
// LabelKisyu is double-clicked. Item 0 saves PM5 as 0 and sets MaxGyou to 20.
TEST_F(HeadScreen, PageSizeChoice) {
    // 20 lines: revealed with the note and left open.
    open();
    dblClick(screen->LabelHidden);
    EXPECT_EQ(script->lastText(), Thead::kPageSizeNote);
    EXPECT_TRUE(screen->RadioGroup4->isVisible());
    EXPECT_TRUE(screen->RadioGroup4->isEnabled());
    EXPECT_TRUE(screen->close());

    // 99 lines: revealed locked; a double-click on 会計期首 opens it, and 20 is saved as 0.
    d().AAA().exec(QStringLiteral("UPDATE head SET PM5 = 1"));
    open();
    dblClick(screen->LabelHidden);
    EXPECT_EQ(script->lastText(), Thead::kPageSizeLocked);
    EXPECT_FALSE(screen->RadioGroup4->isEnabled());
    dblClick(screen->LabelKisyu);
    EXPECT_TRUE(screen->RadioGroup4->isEnabled());
    check(screen->RadioGroup4, 0);
    EXPECT_TRUE(screen->close());
    EXPECT_EQ(head(QStringLiteral("PM5")).toInt(), 0);
    EXPECT_EQ(d().state().MaxGyou, 20);
}

// The screen as the user sees it. The picture is written to PEL_SCREENSHOT_DIR when it is set
// (run under xvfb-run with QT_QPA_PLATFORM=xcb to look at it).
TEST_F(HeadScreen, Screenshot) {
    open();
    dblClick(screen->LabelHidden);  // the support choice too
    QApplication::processEvents();
    const QPixmap shot = screen->grab();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("PEL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/Thead.png")));
    }
    // Every main input, the close button and the seal row at index 4 must be visible on the
    // grabbed screen; objectName names a widget that is not.
    for (QWidget* w : std::initializer_list<QWidget*>{screen->DBEditKisyu, screen->RadioGroup1, screen->RadioGroup2,
                                                      screen->EditUserPass, screen->EditViewPass, screen->BtnClose,
                                                      screen->BtnLoad[4], screen->BtnDelete[4], screen->DBImage[4]})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(screen->close());
}

// registerDeptselScreens makes Thead openable by name. onModal acts once the screen runs modally:
// it sets 職印３ and clicks close, so open returns 1 and the value is saved. bumonChk then accepts
// department 1 once a BUMON row exists, and sets CurBumonNo.
TEST_F(HeadScreen, OpenedThroughTheMenuRegistry) {
    registerDeptselScreens();
    ASSERT_TRUE(ScreenRegistry::has(QStringLiteral("Thead")));
    ASSERT_TRUE(bumonChk());
    peltest::onModal<Thead>([](Thead* t) {
        t->DBEditSeal[2]->setText(QStringLiteral("事務長"));
        t->BtnClose->click();
    });
    EXPECT_EQ(ScreenRegistry::open(QStringLiteral("Thead")), 1);
    EXPECT_EQ(head(QStringLiteral("職印３")).toString(), QStringLiteral("事務長"));  // written on closing
    EXPECT_EQ(head(QStringLiteral("PM4")).toInt(), 2);
    d().AAA().exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (1, '本部', 1, 1)"));
    EXPECT_TRUE(bumonChk()(1, true));
    EXPECT_EQ(d().state().CurBumonNo, 1);
    // Clearing the check and the registration keeps later tests from seeing this test's registry.
    setBumonChk({});
    ScreenRegistry::remove(QStringLiteral("Thead"));
}

// The screen holds the data folder's editing lock while it is open, and does not open while
// someone else holds it.
TEST_F(HeadScreen, CheckExclusiveTheScreenHoldsTheEditingLock) {
    registerDeptselScreens();
    // The lock is keyed by AAA's folder, so EditLock checks that folder alone.
    const QString folder = d().AAA().folder();
    bool freeWhileOpen = true;
    peltest::onModal<Thead>([&](Thead* t) {
        freeWhileOpen = EditLock::isFree(folder);
        t->BtnClose->click();
    });
    EXPECT_EQ(ScreenRegistry::open(QStringLiteral("Thead")), 1);
    EXPECT_FALSE(freeWhileOpen);
    EXPECT_TRUE(EditLock::isFree(folder));

    // Another holder takes the lock first, so the registry refuses to open, shows the editing
    // message and returns 0.
    EditLock other;
    ASSERT_TRUE(other.tryAcquire(folder));
    // A screen opened in spite of the lock is closed at once, so that the check fails fast.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* t = qobject_cast<Thead*>(QApplication::activeModalWidget())) {
            opened = true;
            t->BtnClose->click();
        }
    });
    EXPECT_EQ(ScreenRegistry::open(QStringLiteral("Thead")), 0);
    // Runs the timer if open returned without a modal loop, so opened is true only if a Thead ever
    // became the active modal widget.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("他のユーザーが編集中なので実行できません。")});
    setBumonChk({});
    ScreenRegistry::remove(QStringLiteral("Thead"));
}

// The login runs before the year settings can be opened; a short reset value must survive it.
TEST_F(HeadScreen, ResetValueSurvivesTheLogin) {
    // A five-digit and a four-digit reset value are both tried. readSecrets must leave PM5 as
    // stored, and then the screen's close performs the reset.
    for (const char* value : {"97531", "1357"}) {
        SCOPED_TRACE(value);
        writeSetting(d().HM(), QStringLiteral("UserPasswordResetDigest"),
                     hashPassword(QString::fromLatin1(value)));
        d().HM().exec(QStringLiteral("UPDATE headM SET PM5 = ?"), {QString::fromLatin1(value).toInt()});
        TPassChk::readSecrets(d().HM());
        EXPECT_EQ(d().HM().scalar(QStringLiteral("SELECT PM5 FROM headM")).toInt(),
                  QString::fromLatin1(value).toInt());
        open();
        EXPECT_TRUE(screen->close());
        EXPECT_TRUE(userDigest().isEmpty());
        EXPECT_EQ(d().HM().scalar(QStringLiteral("SELECT PM5 FROM headM")).toInt(), 0);
    }
}


// The entry screen's print buttons open their screens: 単票印刷 on the voucher shown, 伝票印刷,
// 日記帳印刷 and 調　書 with both range entries the voucher shown.
#include "core/startup/StartupFixture.h"

#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "journal/ui/JournalScreens.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput3Pform.h"
#include "journal/ui/TInput3Pform2.h"
#include "journal/ui/Tcyosyosettei.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pel;
using namespace startup_test;

// Opens voucher 7 in the correction screen and clicks the four print buttons in turn, recording
// what each opened screen shows.
TEST(TInput3PrintButtons, OpenTheirScreens)
{
    MenuOnYear menu;
    core::ScopedDM& dm = menu.dm;
    std::unique_ptr<core::Tmain>& w = menu.w;
    journal::registerJournalScreens();
    ui::ScopedScript script;
    // Department 1 is selected in the main window, the department named by the inserted voucher's
    // FlgT.
    ASSERT_TRUE(w->locateBumon(1));
    // A voucher of department 1 to show (単票印刷 prints the voucher on the screen).
    dm->AAA().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                                  "VALUES (7, 1, '2024-05-10', '11100', '41100', 1000, 1000, 1)"));
    QString shown;
    QStringList opened;
    // The handler is registered before openVoucherCorrection runs, so it fires once the entry
    // screen goes modal.
    onModal<journal::TInput3>([&](journal::TInput3* s) {
        shown = s->numberField()->text();
        // Each nested handler is set just before its click and rejects its screen, so the click
        // returns and the next button can be tried.
        onModal<journal::TInput3Pform>([&](journal::TInput3Pform* f) {
            opened << QStringLiteral("単票:%1:%2-%3").arg(f->TanpyoF).arg(f->fromNo()->text(), f->toNo()->text());
            f->reject();
        });
        QTest::mouseClick(s->button(QStringLiteral("単票印刷")), Qt::LeftButton);
        onModal<journal::TInput3Pform>([&](journal::TInput3Pform* f) {
            opened << QStringLiteral("伝票:%1").arg(f->TanpyoF);
            f->reject();
        });
        QTest::mouseClick(s->button(QStringLiteral("伝票印刷")), Qt::LeftButton);
        onModal<journal::TInput3Pform2>([&](journal::TInput3Pform2* f) {
            opened << QStringLiteral("日記帳");
            f->reject();
        });
        QTest::mouseClick(s->button(QStringLiteral("日記帳印刷")), Qt::LeftButton);
        onModal<journal::Tcyosyosettei>([&](journal::Tcyosyosettei* f) {
            opened << QStringLiteral("調書:%1-%2").arg(f->fromNo()->text(), f->toNo()->text());
            f->reject();
        });
        QTest::mouseClick(s->button(QStringLiteral("調　書")), Qt::LeftButton);
        // Closing the entry screen ends its modal run, so openVoucherCorrection returns.
        s->close();
    });
    journal::openVoucherCorrection(7, w.get());
    EXPECT_EQ(shown, QStringLiteral("7"));
    EXPECT_EQ(opened, QStringList({QStringLiteral("単票:1:%1-%1").arg(shown), QStringLiteral("伝票:0"),
                                   QStringLiteral("日記帳"), QStringLiteral("調書:%1-%1").arg(shown)}));
    // The TInput3 registration is removed so it does not outlive this test.
    core::ScreenRegistry::remove(QStringLiteral("TInput3"));
}

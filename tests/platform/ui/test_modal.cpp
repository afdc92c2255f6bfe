// The test helper that answers modal dialogs: it answers the dialog it waits for, and a dialog
// that never appears fails the test by name within the deadline instead of hanging it.
#include <gtest/gtest-spi.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QInputDialog>
#include <QTimer>

#include "common/widgets/Modal.h"

namespace {

// Keeps the event loop running for `ms` (the helper's timer runs meanwhile).
void runEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(ModalHelper, AnswersTheDialogItWaitsFor) {
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("期間設定"));
    bool answered = false;
    peltest::onModal<QDialog>([&](QDialog* d) {
        answered = d->windowTitle() == QStringLiteral("期間設定");
        d->accept();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(answered);
}

TEST(ModalHelper, ADialogThatNeverAppearsFailsByNameAfterTheDeadline) {
    // Nothing modal: the failure names the dialog waited for.
    EXPECT_NONFATAL_FAILURE(
        {
            peltest::onModal<QInputDialog>([](QInputDialog*) {}, 50);
            runEvents(300);
        },
        "modal dialog QInputDialog did not appear within 50 ms");

    // Another dialog blocks instead: it is named and closed, so that the test goes on.
    QDialog other;
    other.setWindowTitle(QStringLiteral("確認"));
    int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            peltest::onModal<QInputDialog>([](QInputDialog*) {}, 50);
            result = other.exec();
        },
        "shown instead: QDialog \"確認\"");
    EXPECT_EQ(result, QDialog::Rejected);
}

// A window that opens late (a busy machine, a slow step before it) is waited for, not raced: a
// screen that takes ten seconds to open is still answered.
TEST(ModalHelper, AWindowThatOpensTenSecondsLateIsStillAnswered) {
    QDialog late;
    late.setWindowTitle(QStringLiteral("元帳"));
    int result = -1;
    QTimer::singleShot(10000, &late, [&] { result = late.exec(); });
    bool answered = false;
    peltest::onModal<QDialog>([&](QDialog* d) {
        answered = true;
        d->accept();
    });
    ASSERT_TRUE(peltest::waitUntil([&] { return result != -1; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, QDialog::Accepted);
}

// A wait that did end in vain has failed the test; the window that comes after it must not then
// wait for an answer nobody gives (the test would run into CTest's timeout): it is named and
// closed, and the test ends at once.
TEST(ModalHelper, AWindowAfterAMissedWaitIsClosedAndNamed) {
    QDialog late;
    late.setWindowTitle(QStringLiteral("印刷"));
    int result = -1;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter record(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        peltest::onModal<QInputDialog>([](QInputDialog*) {}, 50);
        QTimer::singleShot(300, &late, [&] { result = late.exec(); });
        ASSERT_TRUE(peltest::waitUntil([&] { return result != -1; }));
    }
    ASSERT_EQ(failures.size(), 2);
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                ::testing::HasSubstr("modal dialog QInputDialog did not appear within 50 ms"));
    EXPECT_THAT(failures.GetTestPartResult(1).message(),
                ::testing::HasSubstr("a window opened after its wait had ended and was closed: QDialog \"印刷\""));
    EXPECT_EQ(result, QDialog::Rejected);
}

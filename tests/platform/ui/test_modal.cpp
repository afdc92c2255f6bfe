// The test helper that answers modal dialogs: it answers the dialog it waits for, and a dialog
// that never appears fails the test by name within the deadline instead of hanging it.
#include <gtest/gtest-spi.h>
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

#include "common/widgets/Modal.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>

namespace peltest {

QWidget* clerkWindow() {
    QWidget* w = QApplication::activeModalWidget();
    return qobject_cast<QProgressDialog*>(w) ? nullptr : w;
}

bool waitActive(QWidget* w) {
    return QTest::qWaitForWindowActive(w, kWaitMs);
}

NoModalWhile::NoModalWhile(int deadlineMs) : timer_(new QTimer(qApp)) {
    timer_->setInterval(5);
    auto* since = new QElapsedTimer;
    QObject::connect(timer_, &QTimer::destroyed, [since] { delete since; });
    QObject::connect(timer_, &QTimer::timeout, [since, deadlineMs] {
        QWidget* shown = clerkWindow();
        if (!shown) {
            since->invalidate();
            return;
        }
        if (!since->isValid()) since->start();
        if (since->elapsed() < deadlineMs) return;
        ADD_FAILURE() << "a modal window opened where none should: "
                      << QString::fromLatin1(shown->metaObject()->className()).toStdString() << " \""
                      << shown->windowTitle().toStdString() << "\"";
        since->invalidate();
        if (auto* d = qobject_cast<QDialog*>(shown)) d->reject();
        else shown->close();
    });
    timer_->start();
}

NoModalWhile::~NoModalWhile() {
    timer_->stop();
    delete timer_;
}

}  // namespace peltest

namespace peltest::detail {

namespace {

int armed = 0;

void closeWindow(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else if (w) w->close();
}

QString named(QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                         w->windowTitle());
}

// After a missed wait the test has failed; a window that opens later (the one waited for, come
// too late, or one the test's next step opens) would wait for an answer nobody gives. Until the
// test ends, such a window is named and closed as soon as no other wait is armed for it.
void closeLateWindows() {
    static QPointer<QTimer> closer;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (closer) closer->deleteLater();
    closer = new QTimer(qApp);
    closer->setInterval(5);
    QTimer* timer = closer;
    QObject::connect(timer, &QTimer::timeout, [timer, test] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (armed > 0) return;
        QWidget* late = clerkWindow();
        if (!late) return;
        ADD_FAILURE() << "a window opened after its wait had ended and was closed: "
                      << named(late).toStdString();
        closeWindow(late);
    });
    timer->start();
}

}  // namespace

void waitArmed() { ++armed; }
void waitEnded() { --armed; }

void modalMissed(const QString& waitedFor, int deadlineMs) {
    QWidget* shown = QApplication::activeModalWidget();
    ADD_FAILURE() << "modal dialog " << waitedFor.toStdString() << " did not appear within "
                  << deadlineMs << " ms"
                  << (shown ? "; shown instead: " + named(shown).toStdString() : std::string());
    closeWindow(shown);
    closeLateWindows();
}

}  // namespace peltest::detail

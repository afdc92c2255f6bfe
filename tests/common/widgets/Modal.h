#pragma once
// Answering a modal dialog in a test of screens: the test arms the answer before the action that
// opens the dialog, and the answer runs once the dialog is shown (inside its exec()).
//
// A dialog that never appears must not hang the test: after the bound the test fails naming the
// dialog it waited for (and the modal window shown instead, if any, which is closed so that the
// test can end), and any window that comes after that is closed as well, so that it never waits
// for an answer that will not come.
#include "common/Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace peltest {

// The modal window a clerk acts on. A progress dialog is the program's own wait, shown once a
// step lasts longer than its delay (on a slow machine, often): it is no window of a test's, and
// closing it would stop the work under it.
QWidget* clerkWindow();

// Waits until `w` is the active window (the one the keys go to).
bool waitActive(QWidget* w);

namespace detail {
// Reports the missed dialog as a test failure and closes whatever modal window blocks the test;
// from then on until the test ends, a clerk window that opens while no wait is armed is named
// and closed.
void modalMissed(const QString& waitedFor, int deadlineMs);
// Waits armed and not yet answered or missed: the closer of late windows leaves them their window.
void waitArmed();
void waitEnded();
}  // namespace detail

// Runs `act` on the next modal dialog of type Dlg once it is the active modal window.
template <class Dlg>
void onModal(std::function<void(Dlg*)> act, int deadlineMs = kWaitMs) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QElapsedTimer since;
    since.start();
    detail::waitArmed();
    QObject::connect(timer, &QTimer::timeout, [timer, act, since, deadlineMs] {
        if (auto* w = qobject_cast<Dlg*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            detail::waitEnded();
            act(w);
            return;
        }
        if (since.elapsed() < deadlineMs) return;
        timer->stop();
        timer->deleteLater();
        detail::waitEnded();
        detail::modalMissed(QString::fromLatin1(Dlg::staticMetaObject.className()), deadlineMs);
    });
    timer->start();
}

// For an action that must open no modal window (a screen that is to be refused): while the guard
// lives, a modal window that stays up for deadlineMs fails the test, naming it, and is closed, so
// that the test ends instead of waiting for a user who never comes.
class NoModalWhile {
public:
    explicit NoModalWhile(int deadlineMs = 1000);
    ~NoModalWhile();
    NoModalWhile(const NoModalWhile&) = delete;
    NoModalWhile& operator=(const NoModalWhile&) = delete;

private:
    QTimer* timer_;
};

}  // namespace peltest

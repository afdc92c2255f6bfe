#include "common/widgets/Modal.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QProgressDialog>

namespace peltest {

QWidget* clerkWindow() {
    QWidget* w = QApplication::activeModalWidget();
    return qobject_cast<QProgressDialog*>(w) ? nullptr : w;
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

void modalMissed(const char* waitedFor, int deadlineMs) {
    QWidget* shown = QApplication::activeModalWidget();
    ADD_FAILURE() << "modal dialog " << waitedFor << " did not appear within " << deadlineMs
                  << " ms"
                  << (shown ? QStringLiteral("; shown instead: %1 \"%2\"")
                                  .arg(QString::fromLatin1(shown->metaObject()->className()),
                                       shown->windowTitle())
                                  .toStdString()
                            : std::string());
    if (auto* d = qobject_cast<QDialog*>(shown)) d->reject();
    else if (shown) shown->close();
}

}  // namespace peltest::detail

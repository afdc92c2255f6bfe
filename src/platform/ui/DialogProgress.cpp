#include "platform/ui/DialogProgress.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace pel::ui {

namespace {
// QProgressDialog counts in int; larger totals are scaled to per-mille.
constexpr qint64 kScaled = 1000;
int scaled(qint64 done, qint64 total) {
    if (total <= 0) return 0;
    done = std::clamp<qint64>(done, 0, total);
    return total > INT_MAX ? static_cast<int>(done * kScaled / total) : static_cast<int>(done);
}
}  // namespace

DialogProgress::DialogProgress(QWidget* parent) : parent_(parent) {}

DialogProgress::~DialogProgress() { end(); }

void DialogProgress::start(const QString& what, qint64 total) {
    end();
    cancelled_ = false;
    total_ = total;
    const int max = total <= 0 ? 0 : total > INT_MAX ? int(kScaled) : int(total);
    dialog_ = new QProgressDialog(what, QStringLiteral("中止"), 0, max, parent_);
    dialog_->setWindowTitle(what);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(500);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    sinceEvents_.start();
    serveWindow();
}

bool DialogProgress::step(qint64 done) {
    if (!dialog_) return true;
    if (sinceEvents_.elapsed() >= 100) {
        dialog_->setValue(scaled(done, total_));
        // Until the dialog shows, the window under it is not blocked: a click there would run
        // its command inside this work (and inside the statement this step may be called from).
        // The input waits; once the dialog shows, it takes what is meant for 中止.
        QApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        sinceEvents_.restart();
        cancelled_ = dialog_->wasCanceled();
    }
    return !cancelled_;
}

void DialogProgress::end() {
    if (!dialog_) return;
    dialog_->close();
    delete dialog_;
    dialog_ = nullptr;
    serveWindow();
}

void DialogProgress::serveWindow() {
    // Between two pieces of work (a commit, a file handed to the system, the next piece's first
    // query) nothing else runs the event loop: each piece's start and end do, so that such waits
    // add up to no long freeze. The user's input waits for the next step, as it does while the
    // dialog is not yet shown.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace pel::ui

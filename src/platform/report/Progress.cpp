/*
 * Shows long report work in a window-modal Qt progress dialog. start() replaces any earlier
 * dialog, step() refreshes it and reads the cancel button at most every 100 ms, and end() closes
 * and deletes it; the destructor calls end().
 */
#include "platform/report/Progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace pel::report {

QString cancelledMessage() { return QStringLiteral("処理を中止しました。"); }

DialogProgress::DialogProgress(QWidget* parent) : parent_(parent) {}

DialogProgress::~DialogProgress() { end(); }

void DialogProgress::start(const QString& what, int total) {
    end();
    cancelled_ = false;
    dialog_ = new QProgressDialog(what, QStringLiteral("中止"), 0, total, parent_);
    dialog_->setWindowTitle(what);
    dialog_->setWindowModality(Qt::WindowModal);
    // The dialog appears only when the work lasts longer than 500 ms.
    dialog_->setMinimumDuration(500);
    // With auto close and auto reset off, reaching the maximum does not hide or reset the dialog;
    // only end() does.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    sinceEvents_.start();
}

bool DialogProgress::step(int done) {
    if (!dialog_) return true;
    if (sinceEvents_.elapsed() >= 100) {
        // A maximum of 0 shows the busy indicator, so the value stays 0; otherwise done is clamped
        // to the maximum.
        dialog_->setValue(dialog_->maximum() > 0 ? std::min(done, dialog_->maximum()) : 0);
        QApplication::processEvents();
        sinceEvents_.restart();
        // Cancellation is read only at a refresh, and the flag stays set until the next start().
        cancelled_ = dialog_->wasCanceled();
    }
    return !cancelled_;
}

void DialogProgress::end() {
    if (!dialog_) return;
    dialog_->close();
    delete dialog_;
    dialog_ = nullptr;
}

}  // namespace pel::report

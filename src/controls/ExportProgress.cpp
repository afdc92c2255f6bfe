/*
 * Shows a fixed-size, always-on-top progress window centred on the primary screen, and keeps its
 * owning form disabled from construction until destruction. Callers set the maximum, call step
 * once per item and call processEvents inside their loop. When a cancel button is asked for, it is
 * exposed for them to connect.
 */
#include "controls/ExportProgress.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace pel::controls {

// The window has no parent widget. form_ is a QPointer, so the destructor skips a form that was
// deleted first.
ExportProgress::ExportProgress(QWidget* form, const QString& title, const QString& label,
                               bool cancelButton)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint),
      form_(form) {
    setWindowTitle(title);
    setFixedSize(200, 110);
    bar_ = new QProgressBar(this);
    bar_->setGeometry(11, 10, 170, 16);
    bar_->setTextVisible(false);
    label_ = new QLabel(label, this);
    label_->setGeometry(46, 30, 100, 15);
    label_->setAlignment(Qt::AlignCenter);
    if (cancelButton) {
        cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
        cancel_->setGeometry(46, 48, 100, 25);
    }
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    if (form_) form_->setEnabled(false);
    show();
}

ExportProgress::~ExportProgress() {
    if (form_) {
        form_->setEnabled(true);
        form_->show();
    }
}

void ExportProgress::setMaximum(int n) {
    // A maximum below 1 becomes 1, so setMaximum(0) still gives a bar that one step fills.
    bar_->setMaximum(qMax(1, n));
    bar_->setValue(0);
}

void ExportProgress::step() { bar_->setValue(qMin(bar_->maximum(), bar_->value() + 1)); }

void ExportProgress::setLabel(const QString& text) { label_->setText(text); }

void ExportProgress::processEvents() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastYield_ < 100) return;
    lastYield_ = now;
    QApplication::processEvents();
}

}  // namespace pel::controls

#pragma once
// The small progress window of the exports: a bar, a label and, for the text export, a cancel
// button. While it is shown the form it belongs to is disabled.
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pel::controls {

class ExportProgress : public QDialog {
    Q_OBJECT
public:
    ExportProgress(QWidget* form, const QString& title, const QString& label, bool cancelButton);
    ~ExportProgress() override;

    void setMaximum(int n);
    void step();
    void setLabel(const QString& text);
    // Keeps the window answering (at most every 100 ms, so that a fast loop is not slowed down).
    void processEvents();
    QPushButton* cancelButton() const { return cancel_; }

private:
    QPointer<QWidget> form_;
    QProgressBar* bar_;
    QLabel* label_;
    QPushButton* cancel_ = nullptr;
    qint64 lastYield_ = 0;
};

}  // namespace pel::controls

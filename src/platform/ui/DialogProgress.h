#pragma once
// The progress dialog of long work: it appears when the work lasts, keeps the window answering
// (events are processed by elapsed time, not at every step, and as each piece of work starts and
// ends) and its 中止 button stops the work.
#include "platform/text/Progress.h"

#include <QElapsedTimer>

class QProgressDialog;
class QWidget;

namespace pel::ui {

class DialogProgress : public Progress {
public:
    explicit DialogProgress(QWidget* parent);
    ~DialogProgress() override;
    void start(const QString& what, qint64 total) override;
    bool step(qint64 done) override;
    void end() override;

private:
    static void serveWindow();
    QWidget* parent_;
    QProgressDialog* dialog_ = nullptr;
    QElapsedTimer sinceEvents_;
    qint64 total_ = 0;
    bool cancelled_ = false;
};

}  // namespace pel::ui

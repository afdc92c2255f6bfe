#pragma once
// How the report layer reports long work (preparing, exporting, printing many pages) without
// knowing about windows: the screen passes a Progress, DialogProgress shows a progress dialog.
#include <QElapsedTimer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace pel::report {

class Progress {
public:
    virtual ~Progress() = default;
    // total: the number of steps, or 0 when it is not known.
    virtual void start(const QString& what, int total) = 0;
    // Returns false when the user asked to stop.
    virtual bool step(int done) = 0;
    virtual void end() = 0;
};

// A progress dialog that appears when the work lasts, and keeps the window answering: events
// are processed by elapsed time, not at every step.
class DialogProgress : public Progress {
public:
    explicit DialogProgress(QWidget* parent);
    ~DialogProgress() override;
    void start(const QString& what, int total) override;
    bool step(int done) override;
    void end() override;

private:
    QWidget* parent_;
    QProgressDialog* dialog_ = nullptr;
    QElapsedTimer sinceEvents_;
    bool cancelled_ = false;
};

// The message when the user stopped the work.
QString cancelledMessage();

}  // namespace pel::report

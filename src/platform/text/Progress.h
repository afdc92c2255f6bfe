#pragma once
// Long work (preparing a report, exporting, copying a folder, rebuilding the work journal) reports
// through one small interface that knows nothing of windows: the screen passes a Progress, the
// program's progress dialog implements it, and the work stops cleanly when step() answers false.
#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>

namespace pel {

class Progress {
public:
    virtual ~Progress() = default;
    // total: the number of steps, or 0 when it is not known.
    virtual void start(const QString& what, qint64 total) = 0;
    // Returns false when the user asked to stop; the work then leaves nothing half-done.
    virtual bool step(qint64 done) = 0;
    virtual void end() = 0;
};

// A progress for work whose caller only wants the count (tests, a status line): calls `fn` at
// every step; an empty `fn`, or one that returns false, stops nothing resp. stops the work.
class FunctionProgress : public Progress {
public:
    using StepFn = std::function<bool(qint64 done, qint64 total)>;
    explicit FunctionProgress(StepFn fn) : fn_(std::move(fn)) {}
    void start(const QString&, qint64 total) override { total_ = total; }
    bool step(qint64 done) override { return !fn_ || fn_(done, total_); }
    void end() override {}

private:
    StepFn fn_;
    qint64 total_ = 0;
};

// Brackets a piece of work: start on construction, end on leaving the scope however it is left.
// A null progress is allowed and never stops the work.
class ProgressScope {
public:
    ProgressScope(Progress* p, const QString& what, qint64 total) : p_(p) {
        if (p_) p_->start(what, total);
    }
    ~ProgressScope() {
        if (p_) p_->end();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    bool step(qint64 done) { return !p_ || p_->step(done); }

private:
    Progress* p_;
};

// The message when the user stopped the work.
inline QString cancelledMessage() { return QStringLiteral("処理を中止しました。"); }

// Thrown by work that the user stopped through its progress where nothing can be returned
// half-done (the work journal): the transaction guards roll back what was written.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error(cancelledMessage().toStdString()) {}
};

}  // namespace pel

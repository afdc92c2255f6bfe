#pragma once
// How a calculation of the engine tells its caller how far it got. The engine links no widgets:
// a period dialog implements this with its progress bar and lets pending events through in
// step(), so the screen stays painted during a long run. The engine calls step() by elapsed time
// (see ProgressTicker), never once per row.
#include "platform/text/Progress.h"

#include <QElapsedTimer>
#include <QtGlobal>

namespace pel::engine {

class EngineProgress {
public:
    virtual ~EngineProgress() = default;
    // A stage begins; total is the number of units it will work through (0 when unknown).
    virtual void start(qint64 total) = 0;
    // done units of the stage are finished.
    virtual void step(qint64 done) = 0;
    // The stage is over.
    virtual void end() = 0;
};

// Passes a loop's progress on at most every interval milliseconds; a null sink costs nothing.
class ProgressTicker {
public:
    explicit ProgressTicker(EngineProgress* sink, qint64 total, int intervalMs = 100)
        : sink_(sink), total_(total), interval_(intervalMs)
    {
        if (!sink_) return;
        timer_.start();
        sink_->start(total_);
    }
    ~ProgressTicker() { finish(); }
    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

    void tick()
    {
        ++done_;
        if (sink_ && timer_.elapsed() >= interval_) {
            sink_->step(done_);
            timer_.restart();
        }
    }
    void finish()
    {
        if (!sink_) return;
        sink_->step(total_ > 0 ? total_ : done_);
        sink_->end();
        sink_ = nullptr;
    }

private:
    EngineProgress* sink_;
    qint64 total_;
    int interval_;
    qint64 done_ = 0;
    QElapsedTimer timer_;
};

// An engine progress where a reader reports through pel::Progress (the journal reader): the same
// start, steps and end; the engine's runs are never stopped from there.
class EngineProgressSink final : public pel::Progress {
public:
    explicit EngineProgressSink(EngineProgress* sink) : sink_(sink) {}
    // The progress to hand on: null when there is no sink.
    pel::Progress* get() { return sink_ ? this : nullptr; }
    void start(const QString&, qint64 total) override { sink_->start(total); }
    bool step(qint64 done) override
    {
        sink_->step(done);
        return true;
    }
    void end() override { sink_->end(); }

private:
    EngineProgress* sink_;
};

}  // namespace pel::engine

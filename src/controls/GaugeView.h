#pragma once
// The program's one small progress form: a caption and one bar, without a stop button, for work
// that must run to its end once begun (the chart push inside its transaction). It is created on
// first use and lives as long as the program; callers reach it through gaugeView() and report to
// it through the plain Progress interface, so logic code never sees the window.
#include "platform/text/Progress.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace pel::controls {

class GaugeView : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit GaugeView(QWidget* parent = nullptr);
    void start(const QString& what, qint64 total) override;
    // Never asks to stop.
    bool step(qint64 done) override;
    void end() override;

    QProgressBar* Gauge = nullptr;
    QLabel* Caption = nullptr;

private:
    QElapsedTimer sinceEvents_;
};

// The long-lived form (created on first call).
GaugeView& gaugeView();

}  // namespace pel::controls

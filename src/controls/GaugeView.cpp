/*
 * Shows one tool window with a caption and a bar, driven through the Progress interface. start
 * sets the range and shows it, step moves the bar and lets paint events through, and end hides it.
 * The window is made by the first gaugeView() call and deleted by a post routine.
 */
#include "controls/GaugeView.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace pel::controls {

GaugeView::GaugeView(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("GaugeView"));
    setWindowTitle(QStringLiteral("処理中"));
    auto* layout = new QVBoxLayout(this);
    Caption = new QLabel(this);
    Gauge = new QProgressBar(this);
    Gauge->setMinimumWidth(320);
    layout->addWidget(Caption);
    layout->addWidget(Gauge);
}

void GaugeView::start(const QString& what, qint64 total) {
    Caption->setText(what);
    // The bar takes ints, so a negative total becomes 0 and a total beyond int range becomes
    // INT_MAX.
    Gauge->setRange(0, int(std::clamp<qint64>(total, 0, INT_MAX)));
    Gauge->setValue(0);
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceEvents_.start();
}

bool GaugeView::step(qint64 done) {
    Gauge->setValue(int(std::clamp<qint64>(done, 0, Gauge->maximum())));
    // Repaint by elapsed time only; user input waits until the work is over.
    if (sinceEvents_.elapsed() >= 100) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceEvents_.restart();
    }
    return true;
}

void GaugeView::end() { hide(); }

namespace {
GaugeView* form = nullptr;
// Clearing the pointer means a later gaugeView() call builds a fresh form instead of using a
// deleted one.
void dropForm() {
    delete form;
    form = nullptr;
}
}  // namespace

GaugeView& gaugeView() {
    if (!form) {
        form = new GaugeView;
        // Goes while the application is still there.
        qAddPostRoutine(dropForm);
    }
    return *form;
}

}  // namespace pel::controls

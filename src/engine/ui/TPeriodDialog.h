#pragma once
// The common part of the period dialogs (Tkikan, Tkikan1B, Tkikan3C, TkikanD). Each asks for a
// period and its choices, writes the period to the work head and runs the engine's stages
// (runPeriod); the screen that asked opens only when the dialog closes with OK.
#include "engine/EngineProgress.h"
#include "engine/PeriodRun.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace pel::engine {

class RadioGroup;

class TPeriodDialog : public QDialog, public EngineProgress {
    Q_OBJECT
public:
    // Shows the dialog modally (activation first); true when it closed with OK after a run.
    bool showModal();
    // 実行: the checks, the run and the close with OK. False when refused or when a stage failed
    // (the message is shown and the dialog stays usable). Callable without showing the dialog,
    // with the controls as they were last left.
    bool execute();

    QSpinBox* SpinEdit1 = nullptr;  // 自 year
    QSpinBox* SpinEdit2 = nullptr;  // 自 month
    QSpinBox* SpinEdit3 = nullptr;  // 自 day
    QSpinBox* SpinEdit4 = nullptr;  // 至 year
    QSpinBox* SpinEdit5 = nullptr;  // 至 month
    QSpinBox* SpinEdit6 = nullptr;  // 至 day
    QLabel* Label4 = nullptr;       // "会計期首　" and the fiscal-year start
    QPushButton* BitBtn1 = nullptr; // 実行
    QPushButton* BitBtn2 = nullptr; // Cancel
    QProgressBar* ProgressBar1 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;  // 整理伝票の扱い
    RadioGroup* RadioGroup2 = nullptr;  // 未決済伝票の扱い

    QDate from() const;
    QDate to() const;

protected:
    TPeriodDialog(PeriodForm form, int yearMin, QWidget* parent);

    // Activation, each time the dialog is shown.
    virtual void activate() = 0;
    // Steps before the date checks (the comparison folder, naitoriF …); false refuses.
    virtual bool prepareRun() { return true; }
    // A check of the period after the dates proved real; false refuses.
    virtual bool checkPeriod(const QDate&, const QDate&) { return true; }
    virtual PeriodChoices choices() const;
    virtual void afterRun() {}
    // Writes the saved options of the program folder (nothing by default).
    virtual void saveOptions() {}

    // The fiscal-year start of the data folder into the label (and returned).
    QDate showFiscalStart();
    // The work folder's period (TDM::period) into the spin boxes.
    void showWorkPeriod();
    void setFrom(const QDate& d);
    void setTo(const QDate& d);
    // False for a view-only login: the program folder takes no saved options then.
    bool maySaveOptions() const;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

    // EngineProgress: keeps the window painted while a stage works.
    void start(qint64 total) override;
    void step(qint64 done) override;
    void end() override;

    QVBoxLayout* body_ = nullptr;  // where a dialog adds its own groups
    PeriodForm form_;
    bool loading_ = false;
};

}  // namespace pel::engine

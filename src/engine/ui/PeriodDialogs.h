#pragma once
// The period dialogs: 集計期間 of the statements (Tkikan), of the ledgers and the trial balance
// (Tkikan1B, with the same-period comparison), of the monthly summary (TkikanD) and 部門集計 of the
// departmental breakdown (Tkikan3C). Each asks for a period and its choices, writes the period to
// the work head and runs the engine's stages (runPeriod); the screen that asked opens only when
// the dialog closes with OK.
//
// Each dialog is made once, at its first use, and kept while the program runs, so its controls
// keep their state between showings: reach them through kikan(), kikan1B(), kikan3C(), kikanD().
#include "engine/EngineProgress.h"
#include "engine/PeriodRun.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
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

// 集計期間 of the statements.
class Tkikan : public TPeriodDialog {
    Q_OBJECT
public:
    explicit Tkikan(QWidget* parent = nullptr);
    RadioGroup* RadioGroup3 = nullptr;  // 内部取引仕訳 (hidden)

protected:
    void activate() override;
    PeriodChoices choices() const override;
    void saveOptions() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool warning_ = false;
};

// 集計期間 of the general ledger, the funds ledger and the trial balance.
class Tkikan1B : public TPeriodDialog {
    Q_OBJECT
public:
    explicit Tkikan1B(QWidget* parent = nullptr);

    RadioGroup* RadioGroup3 = nullptr;  // 内部取引仕訳 (hidden)
    RadioGroup* RadioGroup4 = nullptr;  // 過年度との差異 (comparison panel)
    RadioGroup* RadioGroup5 = nullptr;  // 自動按分仕訳 (hidden)
    QWidget* Panel2 = nullptr;          // the comparison panel
    QLineEdit* Edit1 = nullptr;         // the past year's data folder
    QPushButton* Button1 = nullptr;     // 参照
    QLabel* Label5 = nullptr;           // the example

    // Read by the general ledger: internal transactions left out in the last run; automatic
    // apportionment shown in one (False until RadioGroup5Click first ran).
    bool naitoriF = false;
    bool ZAhyoji = false;
    // The click handler of 自動按分仕訳.
    void RadioGroup5Click();

    // The callers show or hide the comparison panel before showing the dialog.
    void setComparisonVisible(bool visible);
    bool comparisonVisible() const { return comparison_; }

protected:
    void activate() override;
    bool prepareRun() override;
    PeriodChoices choices() const override;
    void saveOptions() override;

private:
    void showFolderControls();
    void chooseFolder();
    bool comparison_ = false;
};

// 部門集計 of the departmental breakdown.
class Tkikan3C : public TPeriodDialog {
    Q_OBJECT
public:
    explicit Tkikan3C(QWidget* parent = nullptr);
    RadioGroup* RadioGroup3 = nullptr;  // 集計金額の選択
    RadioGroup* RadioGroup5 = nullptr;  // FlgH=999の科目の出力

protected:
    void activate() override;
    PeriodChoices choices() const override;
    void afterRun() override;
    void saveOptions() override;
};

// 集計期間 of the monthly summary.
class TkikanD : public TPeriodDialog {
    Q_OBJECT
public:
    explicit TkikanD(QWidget* parent = nullptr);

protected:
    void activate() override;
    bool checkPeriod(const QDate& from, const QDate& to) override;

private:
    void dayChanged();
    QDate K_;
};

// The one instance of each dialog, made at first use.
Tkikan& kikan();
Tkikan1B& kikan1B();
Tkikan3C& kikan3C();
TkikanD& kikanD();
// Releases the instances (tests, and the end of the program).
void releasePeriodDialogs();

// Registers "kikan", "kikan1B", "kikan3C" and "kikanD" for the main menu; each returns 1 when its
// dialog closed with OK. kikan1B takes the menu's PeriodDialogOptions (comparison panel, the
// 自動按分仕訳 handler); a cancelled showing with the panel hides the panel again.
void registerPeriodScreens();

}  // namespace pel::engine

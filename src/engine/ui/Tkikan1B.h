#pragma once
#include "engine/ui/TPeriodDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pel::engine {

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

// The one instance, made at its first use and kept while the program runs, so its controls
// keep their state between showings (released by releasePeriodDialogs, PeriodScreens.h).
Tkikan1B& kikan1B();

}  // namespace pel::engine

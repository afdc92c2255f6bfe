#pragma once
// 仕訳日記帳の集計期間: the journal book of the entry screen (日記帳印刷).
#include <QDialog>

#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace pel::core {
class TDM;
namespace print {
class PrintOptions;
}
}  // namespace pel::core

namespace pel::journal {

class DepartmentChooser;

class TInput3Pform2 : public QDialog {
    Q_OBJECT
public:
    explicit TInput3Pform2(core::TDM& dm, QWidget* parent = nullptr);
    ~TInput3Pform2() override;

    core::print::PrintOptions* options() const { return options_; }
    QSpinBox* spin(int i) const { return spins_[i]; }  // 0–2 自 year, month, day; 3–5 至
    QComboBox* departments() const { return dept_; }
    QPushButton* runButton() const { return run_; }
    DepartmentChooser& chooser() { return *chooser_; }

    // 実行; false when nothing was printed (a bad date).
    bool run();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void applyVisibility();
    core::TDM& dm_;
    core::print::PrintOptions* options_ = nullptr;
    QSpinBox* spins_[6] = {};
    QComboBox* dept_ = nullptr;
    QPushButton* run_ = nullptr;
    std::unique_ptr<DepartmentChooser> chooser_;
    bool shown_ = false;
};

}  // namespace pel::journal

#pragma once
// 試算表印刷: the report choice, the option controls (kept in Regist row 202) and the three print
// buttons. Each button prints one template into the preview; the form stays open.
#include "books/TrialBalancePrint.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::books {

class Tshisanhyou1PForm : public QDialog {
    Q_OBJECT
public:
    explicit Tshisanhyou1PForm(QWidget* parent = nullptr);

    // The view to print, set by the trial balance before the form is shown.
    int RG3 = 0;

    pel::core::print::PrintOptions* options() const { return options_; }
    int view() const;
    void setView(int view);
    QPushButton* Button1 = nullptr;  // 印　刷　Ａ
    QPushButton* Button2 = nullptr;  // 印　刷　Ｂ
    QPushButton* Button3 = nullptr;  // 印　刷　C

    // Runs one print; false when nothing was shown (a bad number was reported, or the view has
    // no such print).
    bool print(PrintKind kind);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void updateVisibility();
    pel::core::print::PrintOptions* options_ = nullptr;
    QButtonGroup* views_ = nullptr;
    bool loaded_ = false;
};

}  // namespace pel::books

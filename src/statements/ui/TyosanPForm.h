#pragma once
// 予算書印刷: the statement choice (this year's and next year's activity and funds budgets, the
// personnel breakdown of either year), the options kept in Regist row 203, and prints Ａ, Ｂ and Ａ'.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QPushButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

class TyosanPForm : public QDialog {
    Q_OBJECT
public:
    explicit TyosanPForm(QWidget* parent = nullptr);

    pel::core::print::PrintOptions* options() const { return options_; }
    int statement() const;
    // Selects a statement as the user would (RadioGroup3Click).
    void setStatement(int item);

    QPushButton* Button1 = nullptr;  // 印　刷　Ａ
    QPushButton* Button2 = nullptr;  // 印　刷　Ｂ
    QPushButton* Button3 = nullptr;  // 印　刷　Ａ'
    QCheckBox* CheckBox1 = nullptr;  // 前年度予算を表示しない
    QDateEdit* DateTimePicker1 = nullptr;

    // The prints; false when nothing was shown.
    bool printA();
    bool printB();
    bool printA2();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    template <typename Setup>
    bool print(Setup&& setup);
    void RadioGroup3Click();
    void RadioGroup1Click();
    pel::core::print::PrintOptions* options_ = nullptr;
    QButtonGroup* statements_ = nullptr;
};

}  // namespace pel::statements

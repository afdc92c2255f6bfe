#pragma once
// 部門別集計の印刷: the statement to print (set by the breakdown screen from its tab), the option
// controls (kept in Regist row 205), the print button and, for the activity statements, print A'.
#include <QDialog>

class QButtonGroup;
class QPushButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::books {

class TBumonPForm : public QDialog {
    Q_OBJECT
public:
    explicit TBumonPForm(QWidget* parent = nullptr);

    // RadioGroup3: the statement (0 … 9).
    void setChoice(int choice);
    int choice() const;

    pel::core::print::PrintOptions* options() const { return options_; }
    QPushButton* Button1 = nullptr;  // 印　  刷
    QPushButton* Button4 = nullptr;  // 印　刷　Ａ'
    QButtonGroup* RadioGroup3 = nullptr;

    // The print into the preview (printA: print A'); false when refused or not prepared.
    bool print(bool printA);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void updateVisibility();
    pel::core::print::PrintOptions* options_ = nullptr;
    bool loaded_ = false;
};

}  // namespace pel::books

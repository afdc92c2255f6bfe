#pragma once
// 月別集計の印刷: the table to print, the option controls (kept in Regist row 210) and the print
// button; the view comes from the summary screen.
#include <QDialog>

class QButtonGroup;
class QPushButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::books {

class TtukibetuPForm : public QDialog {
    Q_OBJECT
public:
    explicit TtukibetuPForm(QWidget* parent = nullptr);

    // The table to print (0 balance sheet, 1 activity, 2 fund statement), set by the screen from
    // its tab before showing; and the screen's view (RadioGroup5: 0 月別増減, 1 月別累計).
    int RG3 = 0;
    int RadioGroup5 = 0;

    pel::core::print::PrintOptions* options() const { return options_; }
    int table() const;
    QPushButton* Button2 = nullptr;  // 印　　刷
    // The print into the preview; false when it could not be prepared.
    bool print();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    pel::core::print::PrintOptions* options_ = nullptr;
    QButtonGroup* tables_ = nullptr;
    bool loaded_ = false;
};

}  // namespace pel::books

#pragma once
// Index: tab-index labels of the accounts of the work chart (CF 0) or of the fund-statement lines
// (CF 1), chosen by kind, level and use, printed on one of two label stocks. The screen stays
// open for another print.
#include "books/IndexLabels.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace pel::books {

class TIndex : public QDialog {
    Q_OBJECT
public:
    explicit TIndex(QWidget* parent = nullptr);

    int CF = 0;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;  // kinds
    QCheckBox *CheckBox5, *CheckBox6, *CheckBox7, *CheckBox8;  // levels
    QGroupBox* RadioGroup4 = nullptr;  // 全ての科目 / 使用科目のみ
    QGroupBox* RadioGroup1 = nullptr;  // 用紙規格
    QLineEdit* Edit1 = nullptr;        // フォント数
    QPushButton* BtnRun = nullptr;     // 実　　行

    IndexChoice choice() const;
    void setUsedOnly(bool on);
    void setStock(int stock);
    // 実　　行: true when the labels reached the preview.
    bool run();

private:
    QButtonGroup* used_ = nullptr;
    QButtonGroup* stock_ = nullptr;
};

}  // namespace pel::books

#pragma once
// 補正予算書: the revision (1 to 4), the statement (activity, funds, personnel), the options kept in
// Regist row 204, the print date and the end date that may replace the period's end.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

class TyosanPForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TyosanPForm2(QWidget* parent = nullptr);

    pel::core::print::PrintOptions* options() const { return options_; }
    int revision() const;   // 1 … 4
    int statement() const;  // RevisedStatement
    void setRevision(int n);
    // Selects a statement as the user would (RadioGroup5Click).
    void setStatement(int statement);

    QPushButton* Button1 = nullptr;    // 印　刷 (funds, personnel)
    QPushButton* Button3 = nullptr;    // 印　刷 (activity)
    QDateEdit* PrintDate = nullptr;    // 印刷年月日
    QCheckBox* CheckBox1 = nullptr;    // 下記の年月日を至期日に指定する
    QDateEdit* EndDate = nullptr;
    QPlainTextEdit* Memo1 = nullptr;   // the activity statement's SQL

    bool print();

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    void done(int r) override;

private:
    void RadioGroup5Click();
    void RadioGroup1Click();
    pel::core::print::PrintOptions* options_ = nullptr;
    QButtonGroup* revisions_ = nullptr;
    QButtonGroup* statements_ = nullptr;
};

}  // namespace pel::statements

#pragma once
// ＣＳＶ入力・出力: the vouchers of a number range written to a voucher CSV file, and such a file
// read back, overwriting lines by their numbers or appending them as new vouchers.
#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class TCSV_Out : public QDialog {
    Q_OBJECT
public:
    TCSV_Out(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent = nullptr);

    // The entry screen's department: code as text, as a number, and its name.
    QString aBID;
    int aBBID = 0;
    QString aBumonmei;

    QLineEdit* fromBox() const { return from_; }
    QLineEdit* toBox() const { return to_; }
    QRadioButton* overwriteMode() const { return overwrite_; }
    QRadioButton* appendMode() const { return append_; }
    QLineEdit* departmentBox() const { return dept_; }

    void exportFile();  // CSV出力の実行
    void importFile();  // ＣＳＶ入力

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    db::Database& aaa_;
    db::Database& hm_;
    core::SharedState& st_;
    QLineEdit *from_, *to_, *dept_;
    QLabel* deptLabel_;
    QRadioButton *overwrite_, *append_;
};

}  // namespace pel::journal

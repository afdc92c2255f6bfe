#pragma once
// The data-lock dialog LockFm: locks the open data folder for good on a chosen date.
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace pel::db {
class Database;
}

namespace pel::core {

class TLockFm : public QDialog {
    Q_OBJECT
public:
    // `aaa` is the open data folder's database, `dataPathName` its path as shown.
    TLockFm(db::Database& aaa, const QString& dataPathName, QWidget* parent = nullptr);

    QDateEdit* DateEdit1 = nullptr;
    QLabel* LabelPath = nullptr;
    QPushButton* BtnExec = nullptr;    // 実　　行
    QPushButton* BtnCancel = nullptr;  // キャンセル

    void BtnExecClick();

private:
    db::Database& aaa_;
};

}  // namespace pel::core

#pragma once
// 小数点チェック: lists the voucher lines whose amount is not whole yen, one message each.
#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace pel::db {
class Database;
}

namespace pel::journal {

class TkingakuCH : public QDialog {
    Q_OBJECT
public:
    explicit TkingakuCH(db::Database& aaa, QWidget* parent = nullptr);

    QLineEdit* countBox() const { return count_; }
    QTableWidget* lines() const { return grid_; }
    void check();  // the one button

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Database& aaa_;
    QLineEdit* count_;
    QTableWidget* grid_;
};

}  // namespace pel::journal

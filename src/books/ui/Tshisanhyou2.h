#pragma once
// 補助科目集計: the sub-account rows of the last period run for one account, or for every account
// with sub-accounts, with the totals of the rows shown; print and spreadsheet export.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibGrid;
}

namespace pel::books {

class Tshisanhyou2 : public QDialog {
    Q_OBJECT
public:
    explicit Tshisanhyou2(QWidget* parent = nullptr);
    ~Tshisanhyou2() override;

    // The account to show before the screen opens; "00000" shows every account.
    void setKey(const QString& code);
    QString key() const { return key_; }

    QComboBox* DBLookupComboBox1 = nullptr;
    pel::controls::TLibGrid* DBGrid1 = nullptr;
    QLineEdit* Total[4] = {};  // 前残高, 借方, 貸方, 残高合計
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnExcel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void select();
    pel::db::Dataset* query_ = nullptr;
    QString key_ = QStringLiteral("00000");
};

}  // namespace pel::books

#pragma once
// 勤怠管理: the wage ledger of a department's productive activity for the period of the trial
// balance. 収支取込 takes the activity's net income, 時間数取込 the worked hours from a CSV file,
// 時給＆賃金計算 the hourly rate and every worker's pay; allowances and deductions are typed into
// the ledger grid.
#include "books/WageLedger.h"
#include "controls/TypedWork.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibGrid;
}

namespace pel::books {

class TKintai : public QDialog {
    Q_OBJECT
public:
    explicit TKintai(QWidget* parent = nullptr);
    ~TKintai() override;

    QLineEdit* Edit1 = nullptr;  // 部門
    QLineEdit* PeriodStart = nullptr;
    QLineEdit* PeriodEnd = nullptr;
    QPushButton* BtnIncome = nullptr;  // 収支取込
    QPushButton* BtnHours = nullptr;   // 時間数取込
    QPushButton* BtnCalc = nullptr;    // 時給＆賃金計算
    QRadioButton* EnterRight = nullptr;  // エンターキー: 横
    QRadioButton* EnterDown = nullptr;   // 縦
    QTabWidget* PageControl1 = nullptr;
    pel::controls::TLibGrid* GridIncome = nullptr;  // 収支
    pel::controls::TLibGrid* GridLedger = nullptr;  // 賃金台帳
    // The CCalc panel; 時給調整 is typed, the rest shows the current row.
    QLineEdit* Cyosei = nullptr;
    QLineEdit* calcField(const QString& field) const;

    void income();
    void hours();
    void calculate();
    // The value of the current ledger row's field into every row of the ledger.
    void fillDownColumn(const QString& field);
    bool hasLedger() const { return hasKey_; }
    const LedgerKey& ledgerKey() const { return key_; }

protected:
    void done(int r) override;

private:
    // Runs a command; a refusal or a database error is shown and false returned.
    bool attempt(const std::function<void()>& command);
    void openLedger();
    void showCalc(bool withAdjustment = false);
    bool viewOnly_ = false;
    bool hasKey_ = false;
    LedgerKey key_;
    pel::db::Dataset* income_ = nullptr;
    pel::db::Dataset* ledger_ = nullptr;
    QList<QPair<QString, QLineEdit*>> calc_;
    // An allowance or deduction typed into the ledger and not posted: every way out asks first.
    pel::controls::TypedWork typed_{this};
};

}  // namespace pel::books

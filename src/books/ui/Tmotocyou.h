#pragma once
// 勘定元帳: the general ledger of one account or sub-account of the current department for the
// period of the last period run, its totals, the pickers, the period change, the voucher
// correction with the ledger rebuilt afterwards, and the CSV of every posting account's ledger.
#include "books/GeneralLedger.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pel::books {

inline const QString kMsgNoVoucher = QStringLiteral("選択行には伝票が存在しません。");
inline const QString kLedgerNote =
    QStringLiteral("日付を変更した場合は「期間変更」ボタンを押して、再計算をしてください。");

class Tmotocyou : public QDialog {
    Q_OBJECT
public:
    explicit Tmotocyou(QWidget* parent = nullptr);

    QPushButton* BtnPeriod = nullptr;   // 期間変更
    QPushButton* BtnKamoku = nullptr;   // 科目選択
    QPushButton* BtnHojo = nullptr;     // 補助科目
    QPushButton* BtnCsvAll = nullptr;   // 全科目CSV出力
    QPushButton* BtnTeisei = nullptr;   // 伝票の訂正
    QLineEdit* PeriodFrom = nullptr;
    QLineEdit* PeriodTo = nullptr;
    QLineEdit* KamokuName = nullptr;
    QLineEdit* HojoName = nullptr;
    QLineEdit* Edit3 = nullptr;    // 件数
    QLineEdit* EditEx1 = nullptr;  // 借方累計
    QLineEdit* EditEx2 = nullptr;  // 貸方累計
    QLineEdit* EditEx3 = nullptr;  // 残高
    QTableWidget* Grid = nullptr;

    void kamokuSelect();
    void hojoSelect();
    void periodChange();
    // 全科目CSV出力: every posting account's ledger into one file, then the kept account's ledger.
    void csvAll();
    // 伝票の訂正 of the grid's current row.
    void voucherCorrection();
    // The order number (SNo) of the grid's current row, -1 without one.
    qint64 currentOrderNumber() const;

    // The lines the ledger shows under the current department and the period dialog's choices.
    static LedgerSelection selection();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build(int kind);
    void fillGrid();
    void showTotals(const LedgerTotals& t);
    void showPeriod();
    bool activated_ = false;
};

void registerLedgerScreens();

}  // namespace pel::books

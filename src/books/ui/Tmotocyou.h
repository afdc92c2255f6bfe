#pragma once
// 勘定元帳: the general ledger of one account or sub-account of the current department for the
// period of the last period run, its totals, the pickers, the period change, the voucher
// correction with the ledger rebuilt afterwards, and the CSV of every posting account's ledger.
#include "books/GeneralLedger.h"
#include "journal/ShownVoucher.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pel::books {

class LedgerRowsView;

inline const QString kMsgNoVoucher = QStringLiteral("選択行には伝票が存在しません。");
// The setting "Help.総勘定元帳" holds the address of the screen's help document.
inline const QString kLedgerHelpTopic = QStringLiteral("総勘定元帳");
// The dates above are shown, not typed: the period is chosen again by 期間変更, and a voucher
// corrected from the ledger is recalculated when the entry screen closes.
inline const QString kLedgerNote =
    QStringLiteral("期間は「期間変更」ボタンで変えてください。伝票の訂正後は再計算します。");

class Tmotocyou : public QDialog {
    Q_OBJECT
public:
    explicit Tmotocyou(QWidget* parent = nullptr);

    QPushButton* BtnPeriod = nullptr;   // 期間変更
    QPushButton* BtnKamoku = nullptr;   // 科目選択
    QPushButton* BtnHojo = nullptr;     // 補助科目
    QPushButton* BtnCsvAll = nullptr;   // 全科目CSV出力
    QPushButton* BtnTeisei = nullptr;   // 伝票の訂正
    QPushButton* Button7 = nullptr;     // 印　　刷
    QPushButton* Button11 = nullptr;    // 一括印刷
    QPushButton* BtnExcel = nullptr;    // エクセル出力
    QPushButton* BtnExcelAll = nullptr; // 全科目エクセル
    QPushButton* BtnIndex = nullptr;    // インデックス
    QPushButton* BtnHelp = nullptr;     // 総勘定元帳について
    QLineEdit* PeriodFrom = nullptr;
    QLineEdit* PeriodTo = nullptr;
    QLineEdit* KamokuName = nullptr;
    QLineEdit* HojoName = nullptr;
    QLineEdit* Edit3 = nullptr;    // 件数
    QLineEdit* EditEx1 = nullptr;  // 借方累計
    QLineEdit* EditEx2 = nullptr;  // 貸方累計
    QLineEdit* EditEx3 = nullptr;  // 残高
    // The ledger in WTBL2, read as it is painted (a ledger of every account holds millions of rows).
    LedgerRowsView* Grid = nullptr;

    void kamokuSelect();
    void hojoSelect();
    void periodChange();
    // 全科目CSV出力: every posting account's ledger into one file, then the kept account's ledger.
    void csvAll();
    // 印　　刷 (batch false) and 一括印刷 (batch true): the print dialog, the ledgers it asks for
    // into the preview, then the account ledger of the kept account again (not after a
    // cancelled 一括印刷, which leaves the screen as it was). True when a preview was shown.
    bool print(bool batch);
    // エクセル出力: the grid as shown into a new spreadsheet, amounts as numbers. 全科目エクセル:
    // every posting account's ledger the same way, then the kept account's ledger. The rows go
    // from the ledger to the file as they are read, under a progress that may stop them. True when
    // a file was written and opened (lastExport()).
    bool excel();
    bool excelAll();
    QString lastExport() const { return lastExport_; }
    // 伝票の訂正 of the grid's current row: the entry screen on its voucher, unless the voucher was
    // deleted or renumbered since the ledger read it (then the clerk is told, and the ledger is
    // made again as after a correction).
    void voucherCorrection();
    // The order number (SNo) of the grid's current row, -1 without one.
    qint64 currentOrderNumber() const;

    // The lines the ledger shows under the current department and the period dialog's choices.
    static LedgerSelection selection();
    // The account's ledger (flgC its side), as the picker shows it; also the kept account's
    // ledger again after an all-account build.
    void restoreAccount(const QString& code, const QString& flgC);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // False when the user stopped an all-account build (the grid keeps its ledger). shown false:
    // the ledger is built for an export only and the grid keeps reading nothing until the next
    // build shows one (a grid over every account's millions of rows would hold memory for each of
    // them, and its making would stop the window).
    bool build(int kind, bool shown = true);
    void showTotals(const LedgerTotals& t);
    void showPeriod();
    bool activated_ = false;
    QString lastExport_;
    journal::ListRead read_;  // what the ledger shown was built from
};

void registerLedgerScreens();

}  // namespace pel::books

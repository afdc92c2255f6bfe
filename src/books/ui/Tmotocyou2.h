#pragma once
// 資金収支元帳: the funds ledger of one line of the fund statement for the current department
// and the period of the last period run, its totals, the line picker, the period change, the
// spreadsheet of the grid, the print of one line, a range of lines or every line, and the index
// labels of the fund lines.
#include "books/FundsLedger.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pel::books {

class Tmotocyou2 : public QDialog {
    Q_OBJECT
public:
    explicit Tmotocyou2(QWidget* parent = nullptr);

    QPushButton* BtnPeriod = nullptr;  // 期間変更
    QPushButton* BtnKamoku = nullptr;  // 科目選択
    QPushButton* BtnPrint = nullptr;   // 印　　刷
    QPushButton* BtnExcel = nullptr;   // エクセル出力
    QPushButton* BtnIndex = nullptr;   // インデックス
    QLineEdit* PeriodFrom = nullptr;
    QLineEdit* PeriodTo = nullptr;
    QLineEdit* KamokuName = nullptr;
    QLineEdit* Edit3 = nullptr;    // 件数
    QLineEdit* EditEx1 = nullptr;  // 借方累計
    QLineEdit* EditEx2 = nullptr;  // 貸方累計
    QLineEdit* EditEx3 = nullptr;  // 残高
    QTableWidget* Grid = nullptr;

    // 科目選択: the fund-line picker on the nearest line, then that line's ledger.
    void kamokuSelect();
    // 期間変更: the period dialog, then the same line's ledger for the period it left.
    void periodChange();
    // 印　　刷: the print dialog, then the print it asks for; a range or every line ends with the
    // line picker, the screen's ledger having been replaced.
    void print();
    // エクセル出力 of the grid; the file written (empty when nothing was written).
    QString excelExport();
    // インデックス: the index labels of the fund lines (the account kinds hidden and cleared).
    void indexLabels();

    // The path name of the line shown, for the print's title.
    const QString& linePath() const { return linePath_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // MakeLedgerTable, then the ledger of FundLineSNo into the grid and the totals.
    void build();
    // The grid from WTBL2B, told to progress row by row; false (the grid emptied) when stopped.
    bool fillGrid(pel::Progress* progress);
    bool activated_ = false;
    QString linePath_;
};

// Registers "Tmotocyou2" for the main menu's 資金収支元帳.
void registerFundsLedgerScreen();

}  // namespace pel::books

#pragma once
// The statements browser: the four statements read from the work chart of the period and
// department just run, the balance check, the exports, the print screen and the annexes.
#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibXGrid;
}

namespace pel::statements {

class Tkessansyo1 : public QDialog {
    Q_OBJECT
public:
    explicit Tkessansyo1(QWidget* parent = nullptr);
    ~Tkessansyo1() override;

    QLineEdit* DBEdit1 = nullptr;  // 自期日
    QLineEdit* DBEdit2 = nullptr;  // 至期日
    QTabWidget* PageControl1 = nullptr;
    pel::controls::TLibXGrid* grids[4] = {};
    pel::db::Dataset* queries[4] = {};
    QButtonGroup* zeroRows = nullptr;  // ０円科目の表示: する, しない
    QPushButton* BtnPrint = nullptr;   // 印　　刷
    QPushButton* BtnExcel = nullptr;   // エクセル出力
    QPushButton* BtnExcelAll = nullptr;  // 一括エクセル出力
    QPushButton* BtnZaisan = nullptr;    // 財産目録
    QPushButton* BtnKatudo = nullptr;    // 活動区分資金
    QPushButton* BtnKotei = nullptr;     // 固定資産明細表
    QPushButton* BtnKariire = nullptr;   // 借入金明細表
    QPushButton* BtnKihon = nullptr;     // 基本金明細表
    QPushButton* BtnCyuki = nullptr;     // 決算書注記
    QPushButton* BtnCheck = nullptr;     // 決算時の確認事項
    QPushButton* BtnClose = nullptr;

    // The print screen the print button opens, given the statement of the active tab; the
    // program's own unless a test installs another.
    using PrintScreen = void (*)(QWidget* parent, int statement);
    static void setPrintScreen(PrintScreen fn);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void zeroRowsClick(int id);
    void excelAllClick();
    bool activated_ = false;
};

}  // namespace pel::statements

#pragma once
// The property inventory: the asset and liability lines with their year-end balances renewed at
// every opening, a free note per line, the net-assets line, the print and the spreadsheet export.
#include "controls/TypedWork.h"

#include <QDialog>

class QPushButton;

namespace pel::db {
class Database;
class Dataset;
}  // namespace pel::db
namespace pel::controls {
class TLibXGrid;
}
namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

class Tzaisan : public QDialog {
    Q_OBJECT
public:
    explicit Tzaisan(QWidget* parent = nullptr);
    ~Tzaisan() override;

    pel::controls::TLibXGrid* DBGrid1 = nullptr;
    pel::db::Dataset* Table1 = nullptr;  // zaisan
    pel::core::print::PrintOptions* options = nullptr;
    QPushButton* BtnPrint = nullptr;  // 印　刷
    QPushButton* BtnExcel = nullptr;  // エクセル出力
    QPushButton* BtnClose = nullptr;

    void print();
    // Escape, 閉じる and the window's close: a typed note or line is written, dropped or kept as
    // the clerk answers.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void showStartPage();
    pel::db::Database* table_ = nullptr;  // the database holding the rebuilt lines
    bool activated_ = false;
    bool locked_ = false;
    pel::controls::TypedWork typed_{this};  // the grid's typed cell and row not posted
};

}  // namespace pel::statements

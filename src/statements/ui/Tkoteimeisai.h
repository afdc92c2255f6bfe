#pragma once
// The fixed-asset schedule: rebuilt from the work chart at every opening, remarks typed in the
// grid, the print with its options and notes, and the spreadsheet export.
#include <QDialog>

class QCheckBox;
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

class Tkoteimeisai : public QDialog {
    Q_OBJECT
public:
    explicit Tkoteimeisai(QWidget* parent = nullptr);
    ~Tkoteimeisai() override;

    pel::controls::TLibXGrid* LibXGrid1 = nullptr;
    pel::db::Dataset* Query1 = nullptr;  // koteimeisai, the shown rows
    pel::core::print::PrintOptions* options = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 基準36関係と表示, shown while 様式の表示 is する
    QPushButton* Button1 = nullptr;  // 印　　刷
    QPushButton* Button2 = nullptr;  // エクセル出力
    QPushButton* Button3 = nullptr;  // 注記
    QPushButton* Panel8 = nullptr;   // 操作説明
    QPushButton* BtnClose = nullptr;

    void print();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    pel::db::Database* table_ = nullptr;
    bool activated_ = false;
    bool locked_ = false;
};

}  // namespace pel::statements

#pragma once
// The basic-fund schedule: rebuilt in the work folder at every opening, editable on screen until
// the next opening, printed with the ticked blocks, exported and given its notes.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibXGrid;
}
namespace pel::core::print {
class PrintOptions;
}

namespace pel::statements {

class Tkihonmeisai : public QDialog {
    Q_OBJECT
public:
    explicit Tkihonmeisai(QWidget* parent = nullptr);
    ~Tkihonmeisai() override;

    pel::controls::TLibXGrid* LibXGrid1 = nullptr;
    pel::db::Dataset* Table1 = nullptr;  // the work kihonkin
    QCheckBox* CheckBox1 = nullptr;      // 1号基本金 … 4号基本金: the blocks printed
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;  // 基準36関係と表示
    pel::core::print::PrintOptions* options = nullptr;
    QPushButton* Button1 = nullptr;  // 印　刷
    QPushButton* Button3 = nullptr;  // 実　行 (hidden): the rebuild
    QPushButton* Button4 = nullptr;  // エクセル
    QPushButton* Button5 = nullptr;  // 注記
    QPushButton* Panel8 = nullptr;   // 操作説明
    QPushButton* BtnClose = nullptr;

    void rebuild();
    void print();

protected:
    void done(int r) override;
};

}  // namespace pel::statements

#pragma once
// 資金収支元帳の印刷: what to print (the line on screen, a range of fund lines picked with the
// fund-line picker, every line), lines without a movement, page numbers and page breaks. Its
// choices are not kept.
#include "books/FundsLedgerPrint.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace pel::engine {
class RadioGroup;
}
namespace pel::masters {
class Tkamoku2_SEL;
}

namespace pel::books {

class Tmotocyou2_P : public QDialog {
    Q_OBJECT
public:
    explicit Tmotocyou2_P(QWidget* parent = nullptr);
    ~Tmotocyou2_P() override;

    engine::RadioGroup* RadioGroup2 = nullptr;  // 印刷範囲の選択
    engine::RadioGroup* RadioGroup3 = nullptr;  // 期間範囲内に取引のない科目
    engine::RadioGroup* RadioGroup1 = nullptr;  // ページ番号
    QCheckBox* CheckBox1 = nullptr;             // 両面印刷時科目改頁
    QCheckBox* CheckBox2 = nullptr;             // 科目改頁しないで印刷
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;  // 印刷開始科目
    QPushButton* Button2 = nullptr;  // 印刷終了科目
    QLabel* Label1 = nullptr;        // first line's number
    QLabel* Label2 = nullptr;        // and name
    QLabel* Label3 = nullptr;        // last line's number
    QLabel* Label4 = nullptr;        // and name
    QPushButton* BitBtn1 = nullptr;  // 印刷実行
    QPushButton* BitBtn2 = nullptr;  // キャンセル

    FundsLedgerPrintOptions options() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void rangeChanged(int index);
    void pick(QLabel* number, QLabel* name);
    std::unique_ptr<masters::Tkamoku2_SEL> picker_;
};

}  // namespace pel::books

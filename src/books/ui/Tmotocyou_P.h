#pragma once
// 総勘定元帳の印刷: what to print (the screen's ledger, an account or sub-account range, every
// account or sub-account), the chosen bounds, and the options (four of them kept in Regist row
// 600, written back on closing whether or not anything was printed).
#include "books/GeneralLedgerPrint.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pel::core::print {
class PrintOptions;
}

namespace pel::books {

class Tmotocyou_P : public QDialog {
    Q_OBJECT
public:
    explicit Tmotocyou_P(QWidget* parent = nullptr);

    // 一括印刷: no range choice, "範囲期間内に取引のない科目" shown.
    void setBatch();

    LedgerRange range() const;
    void setRange(LedgerRange r);
    QRadioButton* radioRange(LedgerRange r) const;
    LedgerRangeBounds bounds() const;
    LedgerPruning pruning() const;
    // The settings of the print (the headings are the caller's).
    LedgerPrintSetup setup() const;
    pel::core::print::PrintOptions* options() const { return options_; }

    QGroupBox* RadioGroup2 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;  // 印刷開始科目
    QPushButton* Button2 = nullptr;  // 印刷終了科目
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label7 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 両面印刷時科目改頁
    QCheckBox* CheckBox2 = nullptr;  // 科目改頁しないで印刷
    QLineEdit* fontSize = nullptr;   // hidden
    QPushButton* BitBtn1 = nullptr;  // 印刷実行
    QPushButton* BitBtn2 = nullptr;  // キャンセル

    void chooseFirst();
    void chooseLast();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void choose(bool first);
    void updateVisibility();
    QButtonGroup* ranges_ = nullptr;
    pel::core::print::PrintOptions* options_ = nullptr;
    bool batch_ = false;
    bool loaded_ = false;
};

}  // namespace pel::books

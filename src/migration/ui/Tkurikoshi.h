#pragma once
// 繰越金設定: the opening balances of one department's balance-sheet rows, with their level totals,
// the debit and credit totals, the member sums of a total department, the sub-account dialog
// (補助科目の繰越金設定) and the opening balance sheet print.
#include "controls/TypedWork.h"
#include "platform/db/Currency.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pel::controls {
class TLibGrid;
}
namespace pel::core {
class TDM;
}

namespace pel::migration {

class Tkurikoshi : public QDialog {
    Q_OBJECT
public:
    // locked: the folder refuses writes (data lock or view-only login): read-only, no recalculation
    // writes.
    Tkurikoshi(core::TDM& dm, bool locked, QWidget* parent = nullptr);
    ~Tkurikoshi() override;

    db::Dataset AMkamokuTB;  // Mkamoku of the department, balance-sheet rows
    QComboBox* ComboBox1 = nullptr;
    controls::TLibGrid* FixDBGrid1 = nullptr;
    QLineEdit* EditEx1 = nullptr;  // 借方合計
    QLineEdit* EditEx2 = nullptr;  // 貸方合計
    QLabel* Labelbumon = nullptr;
    QRadioButton* ZeroShow = nullptr;  // 0円表示 する
    QRadioButton* ZeroHide = nullptr;  // しない
    QPushButton* Button1 = nullptr;  // 再計算
    QPushButton* Button2 = nullptr;  // 印　　刷
    QPushButton* Button3 = nullptr;  // 補助科目繰越金設定
    QPushButton* Button5 = nullptr;  // エクセル出力
    QPushButton* Panel8 = nullptr;   // 操作説明
    QPushButton* BitBtn1 = nullptr;  // 閉じる

    void ComboBox1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void reject() override;
    bool gridWritable() const { return writable_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void opening();
    void applyFilter();
    // tidyEmpty false (opening, closing): balances that would only go from empty to 0 stay empty.
    void recalc(bool takeMembers, bool tidyEmpty = true);
    // A refused recalculation met a lock taken since the opening: read-only from now on.
    void showLocked();
    void showTotals();
    bool enterPressed();
    void updateButtons();
    int bumon() const;

    core::TDM& dm_;
    bool locked_;
    bool writable_ = false;
    bool opened_ = false;
    int shownDept_ = -1;  // the department list's row shown before a change
    db::Currency debit_, credit_;
    // The balance typed in the grid and not posted (a posted row is stored at once).
    controls::TypedWork typed_{this};
};

class Tkurikoshi2 : public QDialog {
    Q_OBJECT
public:
    Tkurikoshi2(db::Database& aaa, int bumon, const QString& kamokuCode, bool readOnly, QWidget* parent = nullptr);
    ~Tkurikoshi2() override;

    db::Dataset Table1;  // Mhojokamoku of the account
    controls::TLibGrid* DBGrid1 = nullptr;
    QPushButton* CloseButton = nullptr;
    void reject() override;

private:
    controls::TypedWork typed_{this};
};

}  // namespace pel::migration

#pragma once
// 予算設定: the department's activity and funds budgets of this year and the next, one grid per
// tab over the department's rows of Mkamoku / Mkamoku2. Typing changes the typed cell; Enter works
// out the row; totals, the carry-forward line and the sections follow at each recalculation
// (department change, 再計算, printing, the activity-to-funds copy, closing). A locked or view-only
// folder shows the stored figures and writes nothing.
#include "controls/TypedWork.h"
#include "core/dm/Period.h"
#include "platform/db/Dataset.h"
#include "statements/budget/Budget.h"

#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pel::controls {
class TLibXGrid;
}
namespace pel::core {
class TDM;
}

namespace pel::statements {

inline const QString kYosanRecalcNotice = QStringLiteral(
    "2022年3月22日以降のバージョンより「翌年度繰越収支差額」と「翌年度繰越支払資金」は自動計算されるようになりました。");
inline const QString kYosanStopped = QStringLiteral("計算は中止されました。");
// A department without its copy of the chart shows an empty grid: the words say how it gets one
// (勘定科目設定 completes the departments' copies when it closes).
inline const QString kYosanNoChart =
    QStringLiteral("この部門には勘定科目がありません。勘定科目設定を開いて閉じると、この部門の勘定科目が作られます。");
inline const QString kYosanCopyToFunds = QStringLiteral("事業活動収支の予算を資金収支に複写します。");
inline const QString kYosanCopyToNext = QStringLiteral("今年度の予算を次年度に複写しますか？");
inline constexpr int kRegYosan = 207;  // Regist row of the screen (its ID only)

class Tyosan : public QDialog {
    Q_OBJECT
public:
    Tyosan(pel::core::TDM& dm, bool locked, QWidget* parent = nullptr);
    ~Tyosan() override;

    QTabWidget* PageControl1 = nullptr;
    std::array<pel::controls::TLibXGrid*, 4> FixDBGrid{};
    std::vector<QPushButton*> Navigator;  // DBNavigator1: first, prior, next, last
    QComboBox* DBLookupComboBox1 = nullptr;  // departments: code as item data
    QPushButton* Button2 = nullptr;           // 再計算
    QPushButton* Button4 = nullptr;           // 予算複写(事業=>資金)
    QCheckBox* CheckBox1 = nullptr;           // 注記も含む
    QPushButton* Button1 = nullptr;           // 予算書印刷
    QPushButton* Button7 = nullptr;           // 補正予算書印刷
    QPushButton* Button3 = nullptr;           // 予算複写（今年⇒次年）
    QPushButton* Button5 = nullptr;           // エクセル出力
    QPushButton* Panel8 = nullptr;            // 操作説明
    QPushButton* Panel3 = nullptr;            // 予備費振替について
    QRadioButton* ZeroShow = nullptr;         // 0円表示: する
    QRadioButton* ZeroHide = nullptr;         // 0円表示: しない
    std::array<QCheckBox*, 4> DBCheckBox{};   // 補正額１ … 補正額４ on Head.chk1 … chk4
    QLabel* Labelbumon = nullptr;
    QLineEdit* EditEx1 = nullptr;  // 予算の借方合計
    QLineEdit* EditEx2 = nullptr;  // 予算の貸方合計

    pel::db::Dataset Table2;  // the grids' table

    // The active tab's grid and the tab number 1 … 4.
    pel::controls::TLibXGrid* grid() const;
    int tab() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void build();
    void FormShow();
    void FormClose();
    // keep: what the recalculations keep (the screen opened or a department chosen: figures only).
    void DBLookupComboBox1CloseUp(pel::budget::Keep keep = pel::budget::Keep::Figures);
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void printClick(QPushButton* button, const QString& screen);
    void PageControl1Change();
    void UpdateBudgetButtons();
    void RadioGroup4Click();
    void ShowBudgetTotals();
    bool enterOnRow(pel::controls::TLibXGrid& g);
    // false when it failed (the message shown); keep as for recalcBudget: a screen only looked at
    // (opened, closed) keeps figures only, a command of the clerk's (再計算, a print) the sections too.
    bool recalc(pel::budget::Keep keep = pel::budget::Keep::Figures);
    void tickChanged(int n, bool on);
    bool guarded(const std::function<void()>& fn);

    pel::budget::BudgetChart chart() const;
    bool nextYear() const { return tab() >= 3; }
    bool inputDepartment() const { return input_; }
    bool readInputDepartment() const;
    pel::budget::Ticks ticks() const;

    pel::core::TDM& dm_;
    bool locked_;
    std::optional<pel::core::Period> headPeriod_;  // the period when the screen opened, given back on closing
    bool opened_ = false;
    int shownTab_ = 0;  // the tab whose grid was in view before a change of tab
    // The figures typed in the grid in view and not posted (each posted row is stored at once).
    pel::controls::TypedWork typed_{this};
    bool closed_ = false;
    QString filter_;
    bool input_ = true;  // the current department is an input department (BUMON.F1 = 1)
};

}  // namespace pel::statements

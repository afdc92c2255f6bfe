#pragma once
// 部門別集計: the departmental breakdown of the current total department, as the breakdown period
// dialog left it in utiwake / utiwake2: ten read-only tabs (balance sheet, activity, funds and
// personnel cost, each for the actuals, the budget and the next year's budget) with one amount
// column per member department and 総額, the zero filter, the spreadsheet export and the print.
// Opening warns, as the statements screen does, when the funds breakdown's receipts and payments
// (the closing funds being the cash) disagree in any column.
#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pel::db {
class Database;
class Dataset;
}
namespace pel::controls {
class TLibGrid;
}

namespace pel::books {

inline constexpr int kBreakdownTabs = 10;
// The screen opened without the breakdown tables of the work folder.
inline const QString kMsgNoBreakdownTables =
    QStringLiteral("内訳表の集計結果がありません。内訳表の集計期間を指定して集計してください。");

// The caption and query of a tab (0 … 9). The balance sheet lays 翌年度繰越収支差額 out under
// 繰越収支差額 and the activity tabs show the lines taken off the balance with their signs, as
// the prints do.
QString breakdownTabCaption(int tab);
QString breakdownTabSql(pel::db::Database& www, int tab);
// The title colour of a department column by the department's level (invalid: the grid's own).
QColor breakdownLevelColor(int level);

class Tbumonbetu : public QDialog {
    Q_OBJECT
public:
    explicit Tbumonbetu(QWidget* parent = nullptr);
    ~Tbumonbetu() override;

    QRadioButton* ZeroShow = nullptr;  // ０円科目の表示: する
    QRadioButton* ZeroHide = nullptr;  // しない
    QPushButton* Button1 = nullptr;    // 印　　刷
    QPushButton* Button2 = nullptr;    // エクセル出力
    QPushButton* Panel9 = nullptr;     // 操作説明
    QLineEdit* PeriodFrom = nullptr;   // 自期日 (read-only)
    QLineEdit* PeriodTo = nullptr;     // 至期日 (read-only)
    QTabWidget* PageControl1 = nullptr;
    pel::controls::TLibGrid* grid(int tab) const { return grids_[tab]; }
    pel::db::Dataset* query(int tab) const { return queries_[tab]; }

    // "しない": every tab's query filtered with chk=1; "する": the filter removed.
    void RadioGroup1Click();

    // The print screen the print button opens with the tab index (installed by the print).
    static void setPrintScreen(std::function<void(QWidget* parent, int tab)> fn);

protected:
    void done(int r) override;
    // On the first showing: the funds check of the breakdown (see breakdownFundsBalanced).
    void showEvent(QShowEvent* e) override;

private:
    void openQueries();
    pel::controls::TLibGrid* grids_[kBreakdownTabs] = {};
    pel::db::Dataset* queries_[kBreakdownTabs] = {};
    bool checked_ = false;
};

// Registers "Tbumonbetu" for the main menu's 内訳表 (after the breakdown period dialog) and
// installs the breakdown print on the screen's print button.
void registerBreakdownScreen();

}  // namespace pel::books

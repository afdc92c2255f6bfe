#pragma once
// 試算表: the four views of the trial balance over the work tables of the last period run, the
// totals checks on activation and after each period change, the zero filter, the print and the
// check list.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace pel::books {

class Tshisanhyou1 : public QDialog {
    Q_OBJECT
public:
    explicit Tshisanhyou1(QWidget* parent = nullptr);

    // "集計期間の変更" shows the period dialog, which runs the engine when confirmed; the dialog
    // installs itself here (without one the button only checks again).
    static void setPeriodChange(std::function<void(QWidget* parent)> fn);
    // The screens the totals buttons open (totals by sub-account and by description, the wage
    // ledger) install themselves here; without one the button does nothing.
    // Sub-account totals get the account code to preselect ("00000" when the row has none).
    static void setSubAccountTotals(std::function<void(QWidget* parent, const QString& code)> fn);
    static void setDescriptionTotals(
        std::function<void(QWidget* parent, const QString& code, const QString& name)> fn);
    static void setWageLedger(std::function<void(QWidget* parent)> fn);

    QTabWidget* PageControl1 = nullptr;
    QTableWidget* grid(int tab) const { return grids_[tab]; }
    QRadioButton* ZeroShow = nullptr;  // ０円科目の表示: する
    QRadioButton* ZeroHide = nullptr;  // しない
    QPushButton* BtnPeriod = nullptr;
    QPushButton* BtnExcel = nullptr;   // エクセル出力 of the current tab
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnCheck = nullptr;
    QPushButton* BtnHojo = nullptr;     // 補助科目集計
    QPushButton* BtnTekiyou = nullptr;  // 摘要名集計
    QPushButton* BtnKintai = nullptr;   // 賃金管理, hidden until Label1 is double-clicked
    QPushButton* Panel8 = nullptr;      // 操作説明
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // left value of the bottom panel
    QLineEdit* Edit2 = nullptr;  // right value
    QLabel* Label2 = nullptr;    // left caption
    QLabel* Label3 = nullptr;    // right caption

    // The activation steps: checks, bottom panel, queries.
    void activate();
    // エクセル出力: the rows of a tab as shown into a new spreadsheet, opened with the desktop's
    // handler; false when the user said No or the file could not be written or opened.
    bool exportTab(int tab);
    QString lastExport() const { return lastExport_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillTabs();
    void bottomPanel();
    QTableWidget* grids_[4] = {};
    QString bs_, pl_;
    QString lastExport_;
};

}  // namespace pel::books

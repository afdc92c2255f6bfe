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

    QTabWidget* PageControl1 = nullptr;
    QTableWidget* grid(int tab) const { return grids_[tab]; }
    QRadioButton* ZeroShow = nullptr;  // ０円科目の表示: する
    QRadioButton* ZeroHide = nullptr;  // しない
    QPushButton* BtnPeriod = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnCheck = nullptr;
    QLineEdit* Edit1 = nullptr;  // left value of the bottom panel
    QLineEdit* Edit2 = nullptr;  // right value
    QLabel* Label2 = nullptr;    // left caption
    QLabel* Label3 = nullptr;    // right caption

    // The activation steps: checks, bottom panel, queries.
    void activate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillTabs();
    void bottomPanel();
    QTableWidget* grids_[4] = {};
    QString bs_, pl_;
};

}  // namespace pel::books

#pragma once
// 月別集計: the monthly summary of the current department over the period of the monthly dialog,
// in three tabs (balance sheet, activity statement, fund statement), monthly change or running
// total, with the zero filter, the option "増減＋繰越額", the spreadsheet export and the print.
#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace pel::books {

class Ttukibetu : public QDialog {
    Q_OBJECT
public:
    explicit Ttukibetu(QWidget* parent = nullptr);

    // The first computation (monthly change); false when it was refused (the message shown), in
    // which case the screen is not to be shown.
    bool openSummary();

    QRadioButton* ViewChange = nullptr;   // 月別増減
    QRadioButton* ViewRunning = nullptr;  // 月別累計
    QRadioButton* ZeroShow = nullptr;     // ０円科目の表示: する
    QRadioButton* ZeroHide = nullptr;     // しない
    QCheckBox* CheckBox1 = nullptr;       // 増減＋繰越額
    QPushButton* Button2 = nullptr;       // 印　　刷
    QPushButton* Button3 = nullptr;       // エクセル出力
    QPushButton* Panel9 = nullptr;        // 操作説明
    QTabWidget* PageControl1 = nullptr;
    QTableWidget* grid(int tab) const { return grids_[tab]; }

    int mode() const;
    // The view change: recompute in the chosen view and show the tables again.
    void RadioGroup1Click();
    bool exportTab(int tab);
    QString lastExport() const { return lastExport_; }

    // The print screen the print button opens (installed by the print; none: nothing opens).
    static void setPrintScreen(std::function<void(QWidget* parent, int tab, int mode)> fn);

private:
    bool compute();
    void fillTabs();
    void updateCheckBox();
    QTableWidget* grids_[3] = {};
    QString lastExport_;
};

// Registers "Ttukibetu" for the main menu's 月別集計.
void registerMonthlyScreen();

}  // namespace pel::books

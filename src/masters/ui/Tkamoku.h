#pragma once
// 勘定科目の設定: the accounts (kamoku) and the fund-statement lines (kamoku2) edited in two grids,
// the sub-account screens, the chart tools, the prints and the grids' export. On a data folder the
// close pushes the chart into every department copy; on a template folder (opened from the
// department screen) nothing is pushed and the sub-account buttons are hidden.
#include "controls/TypedWork.h"
#include "platform/db/Dataset.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace pel::controls {
class TLibGrid;
}

namespace pel::masters {

struct TkamokuContext {
    bool templateMode = false;   // the chart is a template folder's: no push, no sub-accounts
    QString folder;              // the chart's folder: caption and the CSV files
    QString programDir;          // the current folder after a print
    db::Database* hm = nullptr;  // program folder: Regist row 151 (none: the option is not kept)
    db::Database* work = nullptr;  // work folder: the check table WTBL
    bool locked = false;         // locked folder or view-only login: nothing is written
    int taxMethod = 0;           // the year's consumption-tax method: 0 standard, 1 simplified, 2 none
    int bumonCount = 0;          // last department code with names to complete (部門別名称変更)
    // Step after a successful push: the work copy of department 1, the current department restored.
    std::function<void()> refreshWorkCopy;
    // Opens the department names of one account's sub-accounts (Tkamoku_hojo).
    std::function<void(const QString& kamokuCode, QWidget* parent)> openDepartmentNames;
};

class Tkamoku : public QDialog {
    Q_OBJECT
public:
    Tkamoku(db::Database& chart, TkamokuContext context, QWidget* parent = nullptr);
    ~Tkamoku() override;

    db::Dataset Table1;  // kamoku
    db::Dataset Table2;  // kamoku2
    QTabWidget* PageControl1 = nullptr;
    controls::TLibGrid* DBGrid1 = nullptr;  // 勘定科目(B/S,P/L)
    controls::TLibGrid* DBGrid2 = nullptr;  // 資金収支の科目(C/F)
    QFrame* TopPanel = nullptr;
    QLabel* HiddenSpot = nullptr;           // right edge of the top panel
    QPushButton* Button1 = nullptr;         // 科目印刷
    QPushButton* Button2 = nullptr;         // 補助科目印刷
    QPushButton* Button5 = nullptr;         // 前方検索
    QPushButton* Button6 = nullptr;         // 後方検索
    QPushButton* Button8 = nullptr;         // チェック表印刷
    QPushButton* Button14 = nullptr;        // エクセル出力
    QPushButton* Panel8 = nullptr;          // 操作説明
    QPushButton* Panel4 = nullptr;          // 認定こども園への対応
    QPushButton* btnChenge = nullptr;       // 科目コードの付替え
    QPushButton* CloseButton = nullptr;
    QWidget* HojoPanel = nullptr;           // shown while the account has FlgD 1
    QPushButton* BtnHojo = nullptr;         // 補助科目の設定
    QRadioButton* NamesOwn = nullptr;       // 部門別の名称 する
    QRadioButton* NamesCommon = nullptr;    // しない
    QPushButton* BtnHojoName = nullptr;     // 部門別名称変更
    QLabel* HojoNote = nullptr;
    QLabel* Memo1 = nullptr;                // 小科目・補助科目の手順
    QLabel* TaxMemo = nullptr;              // 消費税区分
    QWidget* HiddenButtons = nullptr;
    QPushButton* BtnWork = nullptr;         // 科目設定作業
    QPushButton* BtnCsvOut = nullptr;       // ＣＳＶ出力
    QPushButton* BtnCsvIn = nullptr;        // ＣＳＶ入力
    QPushButton* BtnHojoOut = nullptr;      // 補助科目出力
    QPushButton* BtnHojoIn = nullptr;       // 補助科目入力
    // Navigator on the grid of the active tab.
    QPushButton* NavFirst = nullptr;
    QPushButton* NavPrior = nullptr;
    QPushButton* NavNext = nullptr;
    QPushButton* NavLast = nullptr;
    QPushButton* NavInsert = nullptr;
    QPushButton* NavDelete = nullptr;
    QPushButton* NavEdit = nullptr;
    QPushButton* NavPost = nullptr;
    QPushButton* NavCancel = nullptr;

    // 部門別の名称: 0 する, 1 しない.
    int departmentNames() const;
    void DBGrid1DblClick();
    void BtnHojoClick();
    void BtnHojoNameClick();
    void Button1Click();
    void Button2Click();
    void Button8Click();
    // 後方検索 (forward = true) and 前方検索 through the fund lines of the account's code.
    void jumpToFundLine(bool forward);
    void HiddenSpotDblClick();
    void BtnCsvOutClick();
    void BtnCsvInClick();
    void BtnHojoOutClick();
    void BtnHojoInClick();
    void BtnWorkClick();
    void btnChengeClick();
    void reject() override;

    // The tax memo's lines for a consumption-tax method (empty for none).
    static QStringList taxMemoLines(int taxMethod);
    static QString subAccountRefusal();  // ここは入力科目ではありませんので、補助科目の設定は出来ません。
    static QString noLineNumberMessage();  // 連番がありませんので確認してください。
    static QString taxCodeRangeMessage();
    static QString hiddenWarning();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QWidget* buildNavigator();
    void opening();
    void bindGrids();
    void refreshGrids();
    void updateHojoPanel();
    bool postAll();
    bool refuseWhenLocked(const QString& table);
    void showList(int list);
    void readCsv(const QStringList& tables);
    void writeCsv(const QStringList& tables);
    bool closeChart();
    db::Dataset& activeTable();
    controls::TLibGrid* activeGrid();

    db::Database& chart_;
    TkamokuContext ctx_;
    bool opened_ = false;
    bool closing_ = false;
    controls::TypedWork typed_{this};  // the grids' typed cells
};

}  // namespace pel::masters

#pragma once
// The department screen ("部門登録", the main-menu command of that name): the departments of the data folder
// with their names, levels (部門区分) and input flags; add, insert, delete and swap on a folder that
// has its chart; the template choice and 実行 on a new folder. The table work is in
// masters/bumon/Departments.h; this screen asks the questions and shows the answers.
#include "controls/TypedWork.h"
#include "masters/bumon/Departments.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pel::controls {
class TLibGrid;
}
namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::masters {

struct DeptResult;

class TBumonM : public QDialog {
    Q_OBJECT
public:
    // aaa: the data folder; workFolder: the work folder "WKData"; programDir: where "KM/Data1/"
    // and "KM/Data2/" lie.
    // templateUrl: the installation's template server (empty: templates are never downloaded).
    TBumonM(db::Database& aaa, const QString& workFolder, const QString& programDir, int HeadPM1,
            int NaitoriMode, bool locked, QWidget* parent = nullptr, const QString& templateUrl = {});
    ~TBumonM() override;

    // True when the user closed the screen with 実行.
    bool flg = false;
    int Pcode = 0;
    int a1COde = 0;
    int a2Code = 0;
    int NewDataFlag = 0;

    db::Dataset BumonTB;
    controls::TLibGrid* DBGrid1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* Template1 = nullptr;
    QRadioButton* Template2 = nullptr;
    QPushButton* Button2 = nullptr;  // 実　行
    QPushButton* Button7 = nullptr;  // 部門の新規追加
    QPushButton* BitBtn1 = nullptr;  // cancel
    QWidget* SwapPanel = nullptr;    // 部門入替, 部門挿入, 部門削除
    QLineEdit* Bum1 = nullptr;
    QLineEdit* Bum2 = nullptr;
    QPushButton* SwapButton = nullptr;  // 部門移動の実行
    QPushButton* Button6 = nullptr;     // 部門挿入
    QPushButton* Button5 = nullptr;     // 部門削除
    QPushButton* Button9 = nullptr;     // エクセル出力
    QPushButton* Panel8 = nullptr;      // 操作説明
    QLabel* Label6 = nullptr;
    QLabel* TopPanel = nullptr;         // its double-click shows the template editing
    QPushButton* EditTemplate = nullptr;  // 科目編集

    void Button2Click();
    void Button7Click();
    void Button6Click();
    void Button5Click();
    void SwapClick();
    void BitBtn1Click();
    void TopPanelDblClick();
    void EditTemplateClick();

    // The template folder of the choice: "KM/Data1" or "KM/Data2" under the program folder.
    QString templateDir() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // キャンセル, Escape and the window's close pass the guard on the names and classes typed.
    void done(int r) override;

private:
    void build();
    void opening();
    void reload(int code);
    int cursorCode() const;
    bool hasChart();
    bool showResult(const DeptResult& r);

    db::Database& aaa_;
    QString workFolder_;
    QString programDir_;
    int HeadPM1_ = 0;
    int NaitoriMode_ = 0;
    bool locked_ = false;
    bool opened_ = false;
    QString templateUrl_;
    // The departments as the dialog opened (or as the last command that restructured them left
    // them): a name or class typed since, posted or not, is typed work; いいえ puts them back.
    QList<QVariantList> asLoaded_;
    QList<QVariantList> readDepartments() const;
    void putBackDepartments();
    controls::TypedWork typed_{this, depttext::KeepChanges};
};

}  // namespace pel::masters

#pragma once
// 前年度事業活動実績: the prior-year actuals of one department's activity rows, with their level
// totals, the member sums of a total department and the list print.
#include "controls/TypedWork.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pel::controls {
class TLibGrid;
}
namespace pel::core {
class TDM;
}

namespace pel::migration {

class Tzenjitu : public QDialog {
    Q_OBJECT
public:
    Tzenjitu(core::TDM& dm, bool locked, QWidget* parent = nullptr);
    ~Tzenjitu() override;

    QString APIndex = QStringLiteral("FlgB=2 ");  // the tab's condition
    db::Dataset Table1;  // Mkamoku of the department
    QComboBox* DBLookupComboBox1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    controls::TLibGrid* LibXGrid1 = nullptr;
    QLabel* Labelbumon = nullptr;
    QRadioButton* ZeroShow = nullptr;  // 0円表示(印刷) する
    QRadioButton* ZeroHide = nullptr;
    QPushButton* Button3 = nullptr;  // 再計算
    QPushButton* Button2 = nullptr;  // 印　　刷
    QPushButton* Button5 = nullptr;  // エクセル
    QPushButton* BitBtn1 = nullptr;

    void DBLookupComboBox1CloseUp();
    void Button2Click();
    void reject() override;
    bool gridWritable() const { return writable_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void opening();
    void applyFilter();
    bool SelectZenjituBumon(int code, const QString& name);
    void recalc(bool takeMembers);
    // A refused recalculation met a lock taken since the opening: read-only from now on.
    void showLocked();
    int bumon() const;
    core::TDM& dm_;
    bool locked_;
    bool writable_ = false;
    bool opened_ = false;
    controls::TypedWork typed_{this};  // the grid's typed actual, its cell open or its row not posted
};

}  // namespace pel::migration

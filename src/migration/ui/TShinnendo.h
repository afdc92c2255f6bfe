#pragma once
// 新年度更新処理 (form Shinnendo): the screen of the new-year update. It shows the open year and
// the boundary date, takes the new folder's name and runs runNewYear (migration/NewYear.h) with
// its progress bar; every message goes through the prompt.
#include <QDate>
#include <QDialog>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace pel::controls {
class TLibEdit;
}
namespace pel::core {
class TDM;
}
namespace pel::engine {
class TCalc1;
}

namespace pel::migration {

class TShinnendo : public QDialog {
    Q_OBJECT
public:
    TShinnendo(pel::core::TDM& dm, pel::engine::TCalc1& calc, QWidget* parent = nullptr);
    ~TShinnendo() override;

    // Controls, named as the handlers use them.
    QLabel* Label7 = nullptr;                  // the open year's folder
    pel::controls::TLibEdit* Edit2 = nullptr;  // the new year's folder
    QSpinBox* SpinEdit1 = nullptr;             // boundary: year
    QSpinBox* SpinEdit2 = nullptr;             // month
    QSpinBox* SpinEdit3 = nullptr;             // day
    QLabel* Label4 = nullptr;                  // double click: the date may be changed
    QLabel* NextYearNote = nullptr;            // the vouchers dated after the boundary
    QButtonGroup* RadioGroup3 = nullptr;       // 内部取引仕訳 (hidden, always 含む)
    QProgressBar* Gauge1 = nullptr;
    QLabel* Edit1 = nullptr;                   // the department being carried
    QPushButton* Button1 = nullptr;            // 実    行
    QPushButton* BitBtn2 = nullptr;            // cancel
    QPushButton* Panel9 = nullptr;             // 新年度更新処理について

    // Handlers.
    void FormActivate();
    void Button1Click();
    void Label4DblClick();
    void Panel9Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QDate boundary() const;
    void showNextYearVouchers();
    void run();
    pel::core::TDM& dm_;
    pel::engine::TCalc1& calc_;
    bool activated_ = false;
};

}  // namespace pel::migration

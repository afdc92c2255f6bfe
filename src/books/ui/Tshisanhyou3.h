#pragma once
// 摘要名による集計: the lines of one posting account grouped by description, built afresh at each
// opening from the work journal of the last period run; the totals print and the line-by-line
// print of the description under the cursor; spreadsheet export.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibGrid;
}

namespace pel::books {

class Tshisanhyou3 : public QDialog {
    Q_OBJECT
public:
    // code: the account to break down; name: its 科目名 (Label1).
    Tshisanhyou3(const QString& code, const QString& name, QWidget* parent = nullptr);
    ~Tshisanhyou3() override;

    QString TekiyouKamokuCode;
    QLabel* Label1 = nullptr;
    pel::controls::TLibGrid* DBGrid1 = nullptr;
    QLineEdit* Total[4] = {};  // 前月残高, 借方, 貸方, 残高
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnDetail = nullptr;  // 仕訳明細印刷
    QPushButton* BtnExcel = nullptr;

    // Builds the breakdown from the work journal of the last period run; false when there is
    // nothing to show: the journal is not current (the user was told to run the period again),
    // the user stopped its build or the build failed. The trial balance builds before it shows the
    // screen, so that a refused breakdown opens no window; shown without it, the screen builds
    // when shown.
    bool build();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    pel::db::Dataset* query_ = nullptr;
    bool built_ = false;
};

}  // namespace pel::books

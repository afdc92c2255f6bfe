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

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void build();
    pel::db::Dataset* query_ = nullptr;
    bool built_ = false;
};

}  // namespace pel::books

#pragma once
// The funds statement by activity section: its lines filled from the period's fund lines, the
// amounts of detail lines open to correction, the sums worked out again on request, the print and
// the spreadsheet export.
#include "controls/TypedWork.h"
#include "statements/annex/KatudoShikin.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QPlainTextEdit;

namespace pel::db {
class Dataset;
}
namespace pel::controls {
class TLibXGrid;
}

namespace pel::statements {

class TkatudoShikin : public QDialog {
    Q_OBJECT
public:
    explicit TkatudoShikin(QWidget* parent = nullptr);
    ~TkatudoShikin() override;

    pel::controls::TLibXGrid* DBGrid1 = nullptr;
    pel::db::Dataset* Table1 = nullptr;  // the work kamoku3
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnCalc = nullptr;   // 計　　算
    QPushButton* BtnPrint = nullptr;  // 印　　刷
    QPushButton* BtnExcel = nullptr;  // エクセル出力
    QPushButton* BtnHelp = nullptr;   // 操作説明
    QPushButton* BtnClose = nullptr;

    void calculate();
    void print();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // Whether the amounts differ from those filled at opening (a pending cell edit posted first).
    bool amountsChanged();

    bool activated_ = false;
    bool locked_ = false;
    std::vector<KatudoLine> filled_;  // the lines as the opening filled them
    pel::controls::TypedWork typed_{this, kKatudoTypedQuestion};  // the grid's typed cell and row
};

}  // namespace pel::statements

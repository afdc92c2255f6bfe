#pragma once
// 部門データの入力・出力: marks departments (BUMON.F15) and moves their data to or from another
// data folder (headM.PathName3). The transfer itself is migration/transfer.
#include "controls/TypedWork.h"
#include "migration/transfer/DepartmentTransfer.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QTableWidget;

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::migration {

class MarkDelegate;

class TBumonInOut : public QDialog {
    Q_OBJECT
public:
    TBumonInOut(db::Database& aaa, db::Database& hm, core::SharedState& st, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QLineEdit* folderBox() const { return folder_; }
    // Sets the mark of the grid row of department `code` as typing 1 or nothing would.
    void setMark(int code, bool marked);

    void browse();       // 参照
    void exportData();   // エクスポート（出力）
    void importData();   // インポート（入力）

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void fill();
    void markEdited(int row, int column);
    TransferContext context() const;
    // The departments of the run: as marked in BUMON (department 0 marked first), or, where the
    // marks are held in memory, as the grid shows them.
    std::vector<int> marked();

    db::Database& aaa_;
    db::Database& hm_;
    core::SharedState& st_;
    QTableWidget* grid_;
    QLineEdit* folder_;
    MarkDelegate* marks_ = nullptr;
    bool filling_ = false;
    bool holdMarks_ = false;
    // A mark typed in the open cell is written as the cell is left: every way out asks first.
    controls::TypedWork typed_{this};
};

}  // namespace pel::migration

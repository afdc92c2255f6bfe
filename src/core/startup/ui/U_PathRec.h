#pragma once
// The register of years TPathRec ("データパス名の記録"): the fiscal years the user keeps, each a
// label and a data-folder path, edited in place; 選　　択 switches to the row under the cursor.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pel::db {
class Database;
}

namespace pel::core {

struct SharedState;

class TPathRec : public QDialog {
    Q_OBJECT
public:
    TPathRec(db::Database& hm, SharedState& st, QWidget* parent = nullptr);

    QLineEdit* EditOld = nullptr;  // 変更前のデータパス名
    QTableView* Grid = nullptr;
    QPushButton* BtnAdd = nullptr;     // 追　　加
    QPushButton* BtnDelete = nullptr;  // 削　　除
    QPushButton* BtnSelect = nullptr;  // 選　　択
    QPushButton* BtnCancel = nullptr;  // キャンセル

    void FormActivate();
    void BtnAddClick();
    void BtnDeleteClick();
    void BtnSelectClick();
    bool selected() const { return selected_; }
    int currentRow() const;
    void setCurrentRow(int row);
    int rowCount() const;

private:
    void reload();
    void searchOpenFolder(int from);
    void storeCell(int row, int column);

    db::Database& hm_;
    SharedState& st_;
    QStandardItemModel* model_ = nullptr;
    bool loading_ = false;
    bool selected_ = false;
};

}  // namespace pel::core

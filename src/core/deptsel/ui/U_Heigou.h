#pragma once
// The member dialog of a total department ("合計処理を取りたい会計の選択"): the user marks in
// 集計対象 the departments the total adds up and in 非表示 those hidden in breakdowns, and names
// the total. The choices are kept in memory while the dialog is open and written to BUMON only
// when it ends with 実行, so a cancelled dialog leaves the departments as they were.
#include "controls/TypedWork.h"
#include "core/deptsel/BumonHierarchy.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

class QLabel;
class QPushButton;

namespace pel::db {
class Database;
}
namespace pel::controls {
class TLibEdit;
}

namespace pel::core {

struct SharedState;

// Colour of the rows that the total adds up.
inline const QColor kMemberRowColor{255, 128, 128};

// The rows of the dialog: code, name, 入力区分, 部門区分 (read-only), 集計対象 and 非表示
// (editable, empty or a number).
class HeigouModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColCode, ColName, ColF1, ColF4, ColF12, ColF3, ColumnCount };
    explicit HeigouModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(std::vector<deptsel::BumonRow> rows);
    std::vector<deptsel::BumonRow>& rows() { return rows_; }
    const std::vector<deptsel::BumonRow>& rows() const { return rows_; }
    // Shows the rows again after a change made outside the model.
    void changed();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // 集計対象 or 非表示: empty, 0 or 1 (half- or full-width); other text is refused. Empty is
    // stored as 0, so emptying a cell takes the department out. A change of 集計対象 marks the
    // row (F11) at once when it is 1 and clears the mark otherwise, so the user sees it red.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<deptsel::BumonRow> rows_;
};

// The editor of 集計対象 and 非表示: a plain entry field that accepts only empty, 0 or 1 (a number
// spin box would turn an emptied cell back into a number).
class FlagDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// The grid: Enter moves to the next row, also after an edit.
class HeigouGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void moveDown();
};

class Theigou : public QDialog {
    Q_OBJECT
public:
    Theigou(db::Database& aaa, db::Database& www, SharedState& st, QWidget* parent = nullptr);

    // 1: the dialog was cancelled, 0: it ended with 実行.
    int HeigouC = 1;

    QLabel* Label1 = nullptr;
    HeigouGrid* FixDBGrid1 = nullptr;
    HeigouModel* model = nullptr;
    controls::TLibEdit* Edit1 = nullptr;
    QPushButton* BtnJikkou = nullptr;
    QPushButton* BtnCancel = nullptr;

    // On activation: the rows with F11 cleared, the total's name, the hierarchy built.
    void FormActivate();
    // 実行: checks the name, builds the hierarchy and writes the rows and the name; false (the
    // dialog stays open) when the name is empty or the write failed.
    bool BtnJikkouClick();
    void BtnCancelClick();

    static inline const QString kEmptyNameMessage = QStringLiteral("合計の名称を入力してください。");

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    db::Database& aaa_;
    db::Database& www_;
    SharedState& st_;
    bool activated_ = false;
    // The marks and the name as shown against those loaded: キャンセル, Escape and the close ask
    // before they are dropped (はい runs 実行).
    controls::TypedWork typed_{this};
};

}  // namespace pel::core

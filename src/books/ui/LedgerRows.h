#pragma once
// The grid of 勘定元帳 over the ledger table WTBL2: the rows are read from the table as the grid
// paints them, a page at a time with a few pages kept, never copied whole. A ledger of every
// account holds millions of rows; shown this way it opens at once and holds no more than a
// one-account ledger. Exports read the same rows once, in order, with the texts the grid shows.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::books {

class LedgerRowsModel : public QAbstractTableModel {
public:
    // columns: (WTBL2 field, heading) pairs in the grid's order.
    LedgerRowsModel(std::vector<std::pair<QString, QString>> columns, QObject* parent = nullptr);

    // The rows of WTBL2 as the last build wrote them (the table written afresh: row ids 1 … n).
    void reload(pel::db::Database& www);
    // No rows, nothing read, until the next reload.
    void clear();
    // While WTBL2 is written again: rows not kept show empty rather than being read half-written.
    void hold() { held_ = true; }
    // After a build that was stopped: the table is as it was, and is read again.
    void release() { held_ = false; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString text(int row, int column) const;
    // The row's order number (SNo), -1 for no row.
    qint64 orderNumber(int row) const;
    // The first row with that order number, -1 when none.
    int rowOfOrderNumber(qint64 sno) const;
    // Every row's texts of WTBL2 in www from the first to the last, read once in order, whether
    // the grid shows them or not (an export of a ledger built for it alone): each call fills the
    // next row and says false after the last. The reading ends when the function is dropped.
    std::function<bool(QStringList* row)> readRows(pel::db::Database& www) const;

private:
    struct Row {
        qint64 sno = -1;
        QStringList texts;
    };
    using Page = std::vector<Row>;
    const Row* rowAt(int row) const;
    QString select() const;

    std::vector<std::pair<QString, QString>> columns_;
    pel::db::Database* www_ = nullptr;
    int count_ = 0;
    bool held_ = false;
    // The pages read, the last one used first.
    mutable std::list<std::pair<int, Page>> pages_;
};

// The grid itself: read-only, whole rows selected one at a time, rows in alternate colours, with
// the few calls a screen makes of a grid.
class LedgerRowsView : public QTableView {
public:
    explicit LedgerRowsView(LedgerRowsModel* model, QWidget* parent = nullptr);
    LedgerRowsModel* rows() const { return model_; }
    int rowCount() const { return model_->rowCount(); }
    QString text(int row, int column) const { return model_->text(row, column); }
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentCell(int row, int column);

private:
    LedgerRowsModel* model_;
};

}  // namespace pel::books

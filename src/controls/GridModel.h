#pragma once
// The table model behind TLibGrid: the rows of a dataset, read a window at a time by moving the
// dataset's cursor with its signals held back, so that a long table is never loaded whole and the
// other controls on the dataset see no movement. The row being edited or inserted is read live
// from the dataset's fields.
#include "controls/TLibGrid.h"
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>


namespace pel::controls {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(TLibGrid* grid);

    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return ds_; }

    QList<GridColumn> columns;  // as the screen set them
    // The columns shown: the screen's, or every visible field when it set none.
    const QList<GridColumn>& shown() const { return shown_; }
    void rebuildColumns();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The row of the dataset's cursor (the inserted row while inserting), -1 when none.
    int cursorRow() const;
    bool editing() const;
    // Reads everything again (structure or data changed behind the view).
    void reload();
    // Held while the grid itself moves the dataset's cursor.
    bool busy = false;
    // Where a row being inserted stands (-1: none).
    int insertRow = -1;
    // The grid started a row at `at`: show it there.
    void addInsertedRow(int at) {
        beginInsertRows({}, at, at);
        insertRow = at;
        endInsertRows();
    }

    // Display and edit texts of a cell.
    QString displayText(int row, int column) const;
    QString editText(int row, int column) const;
    // The display text of a column for the dataset's current record.
    QString currentDisplayText(int column) const;
    bool isNumericColumn(int column) const;
    bool cellReadOnly(int row, int column) const;
    db::Field* fieldOf(int column) const;
    GridRow gridRow(int row) const;

private:
    struct Row {
        QVariantList values;      // by field position
        QStringList displays;     // the field's display texts, by field position
    };
    const Row* row(int r) const;
    void loadWindow(int r) const;
    Row readCurrent() const;
    QString formatValue(const QVariant& v, const db::Field& f, const QString& columnFormat,
                        const QString& fieldDisplay) const;
    void onDataChanged();
    void onStateChanged();

    TLibGrid* grid_;
    QPointer<db::Dataset> ds_;
    QList<QMetaObject::Connection> connections_;
    QList<GridColumn> shown_;
    QStringList fieldNames_;
    QVector<int> fieldIndex_;  // by shown column
    mutable QHash<int, Row> cache_;
    mutable Row live_;
    int count_ = 0;
};

}  // namespace pel::controls

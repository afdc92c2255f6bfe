/*
 * Presents a db::Dataset to TLibGrid as a Qt table model. Rows are read by walking the dataset's
 * cursor through windows around the row asked for, and are cached by record position. While
 * editing or inserting, the cursor row is always read live. The model follows the dataset's
 * signals: it rebuilds columns on open and reloads on close, post, delete and data changes. For an
 * insert it adds a provisional row, and the busy flag makes it ignore the signals caused by its
 * own cursor moves and writes.
 */
#include "controls/GridModel.h"

#include "platform/db/Dataset.h"
#include "platform/text/Format.h"

#include <QTimer>

namespace pel::controls {
namespace {
// Rows read around a row that is not in the cache yet.
constexpr int kWindowBefore = 40;
// A miss at position d reads max(0, d-40) up to but not including min(count, d+120). A miss at 500
// of 1000 rows reads 460 to 619, and one at 10 of 100 rows reads 0 to 99.
constexpr int kWindowAfter = 120;

bool isNumericType(db::FieldType t) {
    switch (t) {
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::Money:
    case db::FieldType::Float:
    case db::FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}
}  // namespace

// Matches the name against the dataset's field names without regard to case. An unknown name, an
// unread row (values_ null) or a short value list gives an invalid QVariant.
QVariant GridRow::value(const QString& field) const {
    if (!names_ || !values_) return {};
    for (int i = 0; i < names_->size(); ++i)
        if (names_->at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i < values_->size() ? values_->at(i) : QVariant();
    return {};
}

DatasetModel::DatasetModel(TLibGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// Every connection to the previous dataset is dropped before the new one is wired. A null dataset
// leaves an empty model after rebuildColumns.
void DatasetModel::setDataset(db::Dataset* ds) {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    ds_ = ds;
    if (ds) {
        connections_ << connect(ds, &db::Dataset::dataChanged, this, &DatasetModel::onDataChanged)
                     << connect(ds, &db::Dataset::afterPost, this, &DatasetModel::onDataChanged)
                     << connect(ds, &db::Dataset::afterDelete, this, &DatasetModel::onDataChanged)
                     << connect(ds, &db::Dataset::afterOpen, this, [this] { rebuildColumns(); })
                     << connect(ds, &db::Dataset::afterClose, this, [this] { reload(); })
                     << connect(ds, &db::Dataset::stateChanged, this, &DatasetModel::onStateChanged)
                     << connect(ds, &db::Dataset::afterScroll, this, [this] {
                            if (!busy) grid_->syncToDataset();
                        })
                     << connect(ds, &QObject::destroyed, this, [this] {
                            // A screen that frees its dataset first leaves an empty grid.
                            ds_ = nullptr;
                            // With ds_ null, reload counts zero rows and resets the model if rows
                            // were shown.
                            reload();
                        });
    }
    rebuildColumns();
}

// Resets the whole model. The public columns list, when set, decides what is shown; otherwise
// there is one column per field, with the field's own visibility. Empty titles, non-positive
// widths and empty formats are then filled in from the field.
void DatasetModel::rebuildColumns() {
    beginResetModel();
    shown_.clear();
    fieldNames_.clear();
    fieldIndex_.clear();
    cache_.clear();
    if (ds_ && ds_->isActive()) fieldNames_ = ds_->fieldNames();
    if (!columns.isEmpty()) {
        shown_ = columns;
    } else if (ds_ && ds_->isActive()) {
        for (int i = 0; i < ds_->fieldCount(); ++i) {
            GridColumn c;
            c.field = ds_->field(i).name();
            c.visible = ds_->field(i).visible();
            shown_ << c;
        }
    }
    for (auto& c : shown_) {
        db::Field* f = ds_ && ds_->isActive() ? ds_->findField(c.field) : nullptr;
        // fieldIndex_ runs parallel to shown_, holding -1 for a column whose field the dataset
        // lacks; such a column shows nothing and is read-only.
        fieldIndex_ << (f ? f->index() : -1);
        if (!f) continue;
        if (c.title.isEmpty()) c.title = f->displayLabel();
        if (c.width <= 0) c.width = f->displayWidth();
        if (c.format.isEmpty()) c.format = f->displayFormat();
        c.readOnly = c.readOnly || f->readOnly() || f->isCalculated();
    }
    // The provisional insert row survives the reset only while the dataset is still inserting.
    insertRow = ds_ && ds_->isActive() && ds_->state() == db::Dataset::State::Insert ? insertRow : -1;
    count_ = ds_ && ds_->isActive() ? ds_->recordCount() : 0;
    endResetModel();
    grid_->applyColumnsToView();
    grid_->syncToDataset();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return count_ + (insertRow >= 0 ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

bool DatasetModel::editing() const {
    return ds_ && (ds_->state() == db::Dataset::State::Edit ||
                   ds_->state() == db::Dataset::State::Insert);
}

// recNo is 1-based, so record 1 is row 0. While inserting, the provisional row is the cursor.
int DatasetModel::cursorRow() const {
    if (!ds_ || !ds_->isActive()) return -1;
    if (insertRow >= 0) return insertRow;
    return ds_->recNo() - 1;
}

db::Field* DatasetModel::fieldOf(int column) const {
    if (!ds_ || !ds_->isActive() || column < 0 || column >= fieldIndex_.size()) return nullptr;
    const int fi = fieldIndex_[column];
    return fi >= 0 && fi < ds_->fieldCount() ? &ds_->field(fi) : nullptr;
}

bool DatasetModel::isNumericColumn(int column) const {
    db::Field* f = fieldOf(column);
    return f && isNumericType(f->type());
}

// Reads every field of the record under the dataset's cursor. A field that raises DbError gets
// NULL and empty text in its slot, so the other fields still show.
DatasetModel::Row DatasetModel::readCurrent() const {
    Row r;
    for (int i = 0; i < ds_->fieldCount(); ++i) {
        try {
            r.values << ds_->field(i).value();
            r.displays << ds_->field(i).asString();
        } catch (const db::DbError&) {
            r.values << QVariant();
            r.displays << QString();
        }
    }
    return r;
}

// Does nothing outside Browse state, which leaves the row unread. Signals are blocked and busy is
// set, so the walk neither repaints nor scrolls the grid. The cursor is put back on its record
// when recNo was positive, and a DbError ends the walk but keeps the rows already read.
void DatasetModel::loadWindow(int d) const {
    if (!ds_ || !ds_->isActive() || ds_->state() != db::Dataset::State::Browse) return;
    const bool wasBusy = busy;
    auto* self = const_cast<DatasetModel*>(this);
    self->busy = true;
    const bool blocked = ds_->blockSignals(true);
    try {
        const int keep = ds_->recNo();
        const int start = qMax(0, d - kWindowBefore);
        const int end = qMin(count_, d + kWindowAfter);
        ds_->setRecNo(start + 1);
        for (int i = start; i < end; ++i) {
            if (!cache_.contains(i)) cache_.insert(i, readCurrent());
            if (i + 1 < end) {
                ds_->next();
                if (ds_->eof()) break;
            }
        }
        if (keep > 0) ds_->setRecNo(keep);
    } catch (const db::DbError&) {
    }
    ds_->blockSignals(blocked);
    self->busy = wasBusy;
    // Rows written behind the dataset's back show up as a different count: read everything again.
    if (ds_->recordCount() != count_)
        QTimer::singleShot(0, self, [self] { self->reload(); });
}

// Returns a pointer into the cache, or to live_ for the row being edited. The pointer is safe to
// use only until the next row() call, and null means the row could not be read.
const DatasetModel::Row* DatasetModel::row(int r) const {
    if (!ds_ || !ds_->isActive() || r < 0 || r >= rowCount()) return nullptr;
    if (editing() && r == cursorRow()) {
        live_ = readCurrent();
        return &live_;
    }
    // Rows after the provisional insert row map one position back in the dataset: with insertRow
    // 5, row 7 is cached position 6.
    const int d = insertRow >= 0 && r > insertRow ? r - 1 : r;
    auto it = cache_.constFind(d);
    if (it == cache_.constEnd()) {
        loadWindow(d);
        it = cache_.constFind(d);
        if (it == cache_.constEnd()) return nullptr;
    }
    return &it.value();
}

// values_ borrows its data from row(), so a GridRow must be used before the model reads another
// row.
GridRow DatasetModel::gridRow(int r) const {
    GridRow g;
    g.row_ = r;
    g.names_ = &fieldNames_;
    g.values_ = nullptr;
    if (const Row* x = row(r)) g.values_ = &x->values;
    return g;
}

// NULL always shows as empty. Without a column format, Money and Float go through FloatToStr and
// other types use the field's display text. With a format, numbers and dates are formatted by it
// and other types ignore it.
QString DatasetModel::formatValue(const QVariant& v, const db::Field& f,
                                  const QString& columnFormat, const QString& fieldDisplay) const {
    if (v.isNull()) return QString();
    const QString fmt = columnFormat;
    if (fmt.isEmpty()) {
        if (f.type() == db::FieldType::Money || f.type() == db::FieldType::Float)
            return text::FloatToStr(v.toDouble());
        return fieldDisplay;
    }
    switch (f.type()) {
    case db::FieldType::Money:
    case db::FieldType::Float:
        return text::FormatFloat(fmt, v.toDouble());
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::AutoInc:
        return text::FormatFloat(fmt, v.toLongLong());
    case db::FieldType::Date:
        return text::FormatDateTime(fmt, v.toDate());
    default:
        return fieldDisplay;
    }
}

QString DatasetModel::displayText(int r, int column) const {
    db::Field* f = fieldOf(column);
    const Row* x = row(r);
    if (!f || !x) return QString();
    const int fi = fieldIndex_[column];
    return formatValue(x->values.value(fi), *f, shown_[column].format, x->displays.value(fi));
}

QString DatasetModel::currentDisplayText(int column) const {
    db::Field* f = fieldOf(column);
    if (!f) return QString();
    try {
        return formatValue(f->value(), *f, shown_[column].format, f->asString());
    } catch (const db::DbError&) {
        return QString();
    }
}

// Cell editor text: Money and Float in plain FloatToStr form whatever the column format, other
// types as their field display text.
QString DatasetModel::editText(int r, int column) const {
    db::Field* f = fieldOf(column);
    const Row* x = row(r);
    if (!f || !x) return QString();
    const int fi = fieldIndex_[column];
    const QVariant v = x->values.value(fi);
    if (v.isNull()) return QString();
    if (f->type() == db::FieldType::Money || f->type() == db::FieldType::Float)
        return text::FloatToStr(v.toDouble());
    return x->displays.value(fi);
}

// A cell is read-only when the grid, dataset or column is, when the column has no field, or when
// RowReadOnly says so for that row.
bool DatasetModel::cellReadOnly(int r, int column) const {
    if (grid_->isReadOnly() || !ds_ || !ds_->isActive() || ds_->isReadOnly()) return true;
    if (column < 0 || column >= shown_.size() || shown_[column].readOnly || !fieldOf(column)) return true;
    if (grid_->RowReadOnly && grid_->RowReadOnly(gridRow(r))) return true;
    return false;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(r, c);
    case Qt::EditRole:
        return editText(r, c);
    case Qt::TextAlignmentRole: {
        // An explicit column alignment wins. Otherwise numeric columns align right and the rest
        // left, all vertically centred.
        const Qt::Alignment a = shown_[c].alignment;
        if (a) return QVariant::fromValue(a);
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (isNumericColumn(c) ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        CellParams p;
        if (grid_->OnGetCellParams) grid_->OnGetCellParams(gridRow(r), shown_[c], p);
        if (role == Qt::ForegroundRole) return p.foreground.isValid() ? QVariant(p.foreground) : QVariant();
        if (role == Qt::FontRole) {
            if (!p.bold) return {};
            QFont f = grid_->font();
            f.setBold(true);
            return f;
        }
        // Background precedence is the callback's colour, then the column colour, then RowColor2
        // on odd rows (the second, fourth and so on).
        if (p.background.isValid()) return p.background;
        if (shown_[c].color.isValid()) return shown_[c].color;
        if (grid_->RowColor2().isValid() && r % 2 == 1) return grid_->RowColor2();
        return {};
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < shown_.size())
        return shown_[section].title.isEmpty() ? shown_[section].field : shown_[section].title;
    if (o == Qt::Horizontal && role == Qt::BackgroundRole && section >= 0 && section < shown_.size() &&
        shown_[section].titleColor.isValid())
        return shown_[section].titleColor;
    if (o == Qt::Vertical && role == Qt::DisplayRole) {
        // Marks the cursor row with an asterisk while editing or inserting, and with an arrow
        // otherwise.
        if (section == cursorRow()) return editing() ? QStringLiteral("*") : QStringLiteral("▶");
        return QString();
    }
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!cellReadOnly(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const int r = index.row();
    const int c = index.column();
    // Only the cursor row takes values, because the write goes to the dataset's current record.
    if (cellReadOnly(r, c) || r != cursorRow()) return false;
    db::Field* f = fieldOf(c);
    QVariant v = value;
    if (f->type() == db::FieldType::Date) {
        const QString s = value.toString().trimmed();
        QDate d;
        for (const char* fmt : {"yyyy/M/d", "yyyy-M-d", "yyyyMMdd"}) {
            d = QDate::fromString(s, QString::fromLatin1(fmt));
            if (d.isValid()) break;
        }
        // Date text is tried in three forms. Empty text becomes NULL, and text matching none of
        // the forms is passed on as a string for the field's setValue to accept or refuse.
        v = s.isEmpty() ? QVariant() : (d.isValid() ? QVariant(d) : QVariant(s));
    } else if (isNumericType(f->type()) && value.toString().isEmpty()) {
        v = QVariant();
    }
    // Writing the same text again must not put a row into edit.
    if (!editing() && editText(r, c) == value.toString()) return true;
    // A non-empty refusal from CellRefusal is reported and the value is dropped before the record
    // enters edit.
    if (grid_->CellRefusal) {
        if (const QString refusal = grid_->CellRefusal(shown_[c], v); !refusal.isEmpty()) {
            grid_->reportError(refusal);
            return false;
        }
    }
    const bool wasBusy = busy;
    busy = true;
    bool ok = true;
    try {
        if (!editing()) ds_->edit();
        f->setValue(v);
    } catch (const db::DbError& e) {
        ok = false;
        busy = wasBusy;
        grid_->reportError(e.message());
    }
    busy = wasBusy;
    // The row and its header are repainted even after a failed write, so the cell shows the stored
    // value again.
    emit dataChanged(this->index(r, 0), this->index(r, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, r, r);
    return ok;
}

// Clears the cache, then resets the model when the row count changed or the dataset is closed;
// otherwise it only repaints all rows and the row header. While inserting, count_ is kept because
// the provisional row is counted through insertRow.
void DatasetModel::reload() {
    const bool inserting = ds_ && ds_->isActive() && ds_->state() == db::Dataset::State::Insert;
    if (!inserting) insertRow = -1;
    const int newCount = ds_ && ds_->isActive() ? (inserting ? count_ : ds_->recordCount()) : 0;
    cache_.clear();
    if (newCount != count_ || (ds_ && !ds_->isActive())) {
        beginResetModel();
        count_ = newCount;
        endResetModel();
    } else if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    grid_->syncToDataset();
}

void DatasetModel::onDataChanged() {
    if (busy) return;
    // During edit or insert only the cursor row is repainted and the cache is kept; other changes
    // reload everything.
    if (editing() && cursorRow() >= 0) {
        const int r = cursorRow();
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        return;
    }
    reload();
}

void DatasetModel::onStateChanged() {
    if (busy || !ds_) return;
    const bool inserting = ds_->isActive() && ds_->state() == db::Dataset::State::Insert;
    if (inserting && insertRow < 0) {
        // A row started by the screen itself goes at the end, as an append does.
        const int at = count_;
        beginInsertRows({}, at, at);
        insertRow = at;
        endInsertRows();
        grid_->syncToDataset();
    } else if (!inserting && insertRow >= 0) {
        reload();
    } else {
        const int r = cursorRow();
        if (r >= 0) emit headerDataChanged(Qt::Vertical, r, r);
    }
}

}  // namespace pel::controls

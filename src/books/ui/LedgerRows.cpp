/*
 * Serves the ledger table WTBL2 to a Qt view without loading it whole. reload takes the row count
 * from the largest rowid, and each cell the view asks for goes through rowAt. rowAt reads a
 * 256-row page by rowid range and keeps the most recently used pages in a list. Grid row n is
 * rowid n + 1, which both the paging and rowOfOrderNumber rely on. While held, no new page is read
 * and order-number lookups give -1. readRows gives exports a separate single pass over the same
 * SELECT, with the same cell texts.
 */
#include "books/ui/LedgerRows.h"

#include "books/ui/LedgerScreenParts.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QHeaderView>

#include <memory>

namespace pel::books {

namespace {

// With 16 pages kept, at most 4096 rows are held in memory, however large the table is.
constexpr int kPageRows = 256;  // rows read at a time
constexpr int kPagesKept = 16;  // a few screens' worth

// A row's texts as the grid shows them: dates "yy/MM/dd", amounts grouped, the rest as stored.
QStringList textsOf(const pel::db::Query& q, const std::vector<std::pair<QString, QString>>& columns)
{
    QStringList out;
    out.reserve(qsizetype(columns.size()));
    for (int c = 0; c < int(columns.size()); ++c) {
        // Column 0 of the query is SNo (see select), so the grid's field c sits at query column c
        // + 1.
        const QVariant v = q.value(c + 1);
        const QString& name = columns[size_t(c)].first;
        // A date shows with a two-digit year. Any field ending in kingaku, and zandaka, goes
        // through ledgerAmountText, so a zero amount shows blank.
        if (name == QLatin1String("hizuke")) out << (v.isNull() ? QString() : v.toDate().toString(QStringLiteral("yy/MM/dd")));
        else if (name.endsWith(QLatin1String("kingaku")) || name == QLatin1String("zandaka")) out << ledgerAmountText(v);
        else out << v.toString();
    }
    return out;
}

}  // namespace

LedgerRowsModel::LedgerRowsModel(std::vector<std::pair<QString, QString>> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

// SNo comes first, then the grid's fields in the grid's order. rowAt and readRows append their own
// WHERE and ORDER BY clauses to this.
QString LedgerRowsModel::select() const
{
    QStringList fields{QStringLiteral("SNo")};
    for (const auto& c : columns_) fields << c.first;
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM WTBL2");
}

void LedgerRowsModel::reload(pel::db::Database& www)
{
    beginResetModel();
    www_ = &www;
    // Pages already read belong to the previous contents of the table and must not survive the
    // reset.
    pages_.clear();
    // A reload also ends any hold.
    held_ = false;
    // The table is written afresh by every build, so its last row id is its count (read from the
    // table's last page rather than by counting the rows).
    count_ = int(www.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM WTBL2")).toLongLong());
    endResetModel();
}

void LedgerRowsModel::clear()
{
    // With www_ null, rowAt returns nullptr for every row, so nothing is read until the next
    // reload.
    beginResetModel();
    www_ = nullptr;
    pages_.clear();
    count_ = 0;
    held_ = false;
    endResetModel();
}

int LedgerRowsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent index has no children.
    return parent.isValid() ? 0 : count_;
}

int LedgerRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

const LedgerRowsModel::Row* LedgerRowsModel::rowAt(int row) const
{
    if (row < 0 || row >= count_ || !www_) return nullptr;
    // Example: row 600 lies on page 600 / 256 = 2, which holds rowids 513 to 768. Its place in the
    // page is 600 % 256 = 88, which is rowid 601.
    const int page = row / kPageRows;
    auto it = pages_.begin();
    // This is a linear search, over at most kPagesKept pages.
    for (; it != pages_.end() && it->first != page; ++it) {
    }
    if (it != pages_.end()) {
        // A hit moves the page to the front, which marks it most recently used; the return below
        // reads it from there.
        pages_.splice(pages_.begin(), pages_, it);
    } else {
        // While held, only pages already kept are served, and every other row shows empty.
        if (held_) return nullptr;
        Page rows;
        rows.reserve(kPageRows);
        try {
            // The bounds exclude the lower rowid and include the upper one, which matches rowids
            // numbered from 1.
            pel::db::Query q = www_->query(select() + QStringLiteral(" WHERE rowid > ? AND rowid <= ? ORDER BY rowid"),
                                           {qint64(page) * kPageRows, qint64(page + 1) * kPageRows});
            while (q.next()) rows.push_back({q.value(0).isNull() ? -1 : q.value(0).toLongLong(), textsOf(q, columns_)});
        } catch (const pel::db::DbError&) {
            // A grid is painted at any time: a table being made again shows empty rows.
            return nullptr;
        }
        // A new page goes in front. Once there are more than kPagesKept pages, the least recently
        // used one at the back is dropped.
        pages_.emplace_front(page, std::move(rows));
        if (int(pages_.size()) > kPagesKept) pages_.pop_back();
    }
    const Page& p = pages_.front().second;
    const size_t i = size_t(row % kPageRows);
    // A page shorter than 256 rows gives nullptr for rows past its end. This happens with the last
    // page, or when the table shrank after reload.
    return i < p.size() ? &p[i] : nullptr;
}

QString LedgerRowsModel::text(int row, int column) const
{
    const Row* r = rowAt(row);
    // A row that cannot be read, or a column out of range, gives an empty text.
    return r && column >= 0 && column < r->texts.size() ? r->texts[column] : QString();
}

qint64 LedgerRowsModel::orderNumber(int row) const
{
    const Row* r = rowAt(row);
    // A null SNo was stored as -1, so -1 means either no row or no order number.
    return r ? r->sno : -1;
}

int LedgerRowsModel::rowOfOrderNumber(qint64 sno) const
{
    // While held the table is being rewritten, so no lookup is made.
    if (!www_ || held_) return -1;
    const QVariant id =
        www_->scalar(QStringLiteral("SELECT rowid FROM WTBL2 WHERE SNo = ? ORDER BY rowid LIMIT 1"), {sno});
    // Rowids start at 1, so rowid 601 is grid row 600. When several rows share the SNo, the lowest
    // rowid wins.
    return id.isNull() ? -1 : int(id.toLongLong() - 1);
}

std::function<bool(QStringList*)> LedgerRowsModel::readRows(pel::db::Database& www) const
{
    // The query sits behind a shared_ptr because std::function needs a copyable callable. The
    // reading lasts as long as any copy of the function does.
    auto q = std::make_shared<pel::db::Query>(www.query(select() + QStringLiteral(" ORDER BY rowid")));
    // The columns are copied into the closure, and nothing refers to the model, so the function
    // does not depend on the model staying alive.
    return [q, columns = columns_](QStringList* row) {
        if (!q->next()) return false;
        *row = textsOf(*q, columns);
        return true;
    };
}

QVariant LedgerRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), c);
    case Qt::TextAlignmentRole:
        // Alignment goes by column position, not by field name: columns 7 to 9 are right-aligned
        // and column 2 is centred. These numbers must follow the column order given to the
        // constructor.
        if (c >= 7 && c <= 9) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c == 2) return int(Qt::AlignCenter);
        return {};
    // Column 0 answers UserRole with the row's SNo; every other column answers with nothing.
    case Qt::UserRole: return c == 0 ? QVariant(orderNumber(index.row())) : QVariant();
    default: return {};
    }
}

QVariant LedgerRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Anything other than a horizontal display heading within range falls back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return columns_[size_t(section)].second;
}

LedgerRowsView::LedgerRowsView(LedgerRowsModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    // The view takes the model as a Qt child, so the model is deleted together with the view.
    model_->setParent(this);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Every row the same height: the grid never measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void LedgerRowsView::setCurrentCell(int row, int column)
{
    setCurrentIndex(model_->index(row, column));
}

}  // namespace pel::books

#pragma once
// The inside of a Dataset, shared by the files that implement it. Not part of the layer's
// interface.
#include "platform/db/Collation.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbDetail.h"
#include "platform/db/FilterSql.h"

#include <sqlite3.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace pel::db {

namespace detail {

inline constexpr int PageRows = 256;
inline constexpr int LongPageRows = 2048;

// One stored value of a page, decoded only when asked for.
struct Cell {
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    int off = 0, len = 0;
};

// SQLite's order of stored values: NULL, numbers, text (CP932 order), blobs.
inline int rank(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::QString: return 2;
    case QMetaType::QByteArray: return 3;
    default: return 1;
    }
}

inline int compareStored(const QVariant& a, const QVariant& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: return compareCp932(a.toString(), b.toString());  // as ORDER BY ... COLLATE CP932
    default: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

// Reads through sqlite3_column_value: one API call per cell instead of three.
inline void readCell(sqlite3_stmt* st, int i, Cell& c, std::string& arena) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    c.type = sqlite3_value_type(v);
    switch (c.type) {
    case SQLITE_INTEGER: c.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: c.d = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                              : static_cast<const char*>(sqlite3_value_blob(v));
        c.len = sqlite3_value_bytes(v);
        c.off = int(arena.size());
        if (c.len) arena.append(p, size_t(c.len));
        break;
    }
    default: break;
    }
}

inline QVariant cellVariant(const Cell& c, const std::string& arena) {
    switch (c.type) {
    case SQLITE_INTEGER: return QVariant::fromValue<qlonglong>(c.i);
    case SQLITE_FLOAT: return c.d;
    case SQLITE_TEXT: return QString::fromUtf8(arena.data() + c.off, c.len);
    case SQLITE_BLOB: return QByteArray(arena.data() + c.off, c.len);
    default: return QVariant();
    }
}

}  // namespace detail

struct Dataset::Impl {
    bool queryMode = false;
    QList<FieldDef> defs;  // stored fields
    QString table;         // stored name
    QString quotedTable;   // as SQL names it
    QString tableKey;      // lower case, for versions and locks
    bool locked = false;
    QStringList order;     // fields of the current order
    QList<int> orderIdx;
    QString keySql;        // reads the order fields of one row
    Statement rowStmt;     // reads one whole row by row id
    // post's UPDATE by the fields it changes, and the read of those fields back into the page
    struct Update {
        Statement write, readBack;
    };
    std::map<QByteArray, Update> updates;
    QByteArray postMask;   // the fields a post changes (kept to spare an allocation per post)
    SqlCondition cond;     // filter
    QString cols;          // quoted column list
    std::vector<qint64> ids;
    int pos = -1;
    quint64 seen = 0;
    quint64 seenAny = 0;

    // page of decoded rows [pageStart, pageStart + pageCount)
    int pageStart = -1, pageCount = 0;
    std::vector<detail::Cell> cells;
    std::string arena;

    // query mode: the whole result
    std::vector<detail::Cell> qcells;
    std::string qarena;

    // edit buffer (storage form) and calculated values. In Edit state a field not changed yet reads
    // the row as it was when the edit began (editCells, editArena), made a value only when asked.
    QVector<QVariant> buf;
    std::vector<detail::Cell> editCells;
    std::string editArena;
    std::vector<bool> changed;
    QVector<QVariant> calc;
    qint64 editId = -1;
    bool inCalc = false;

    int ncols() const { return int(defs.size()); }

    void clearPage() {
        pageStart = -1;
        pageCount = 0;
        cells.clear();
        arena.clear();
    }
    const detail::Cell* cellAt(int p, int col) const {
        if (p < 0 || p >= int(ids.size())) return nullptr;
        if (queryMode) return &qcells[size_t(p) * size_t(ncols()) + size_t(col)];
        if (p < pageStart || p >= pageStart + pageCount) return nullptr;
        return &cells[size_t(p - pageStart) * size_t(ncols()) + size_t(col)];
    }
    const std::string& arenaOf() const { return queryMode ? qarena : arena; }

    // The page follows a row leaving position `at` of the row list.
    void pageErase(int at) {
        if (pageStart < 0) return;
        if (at < pageStart) {
            --pageStart;
            return;
        }
        if (at >= pageStart + pageCount) return;
        const auto first = cells.begin() + std::ptrdiff_t(at - pageStart) * ncols();
        cells.erase(first, first + ncols());
        if (--pageCount == 0) clearPage();
    }
    // ... and a row entering at `at`: the cells to fill when the page holds that position.
    detail::Cell* pageInsert(int at) {
        if (pageStart < 0) return nullptr;
        if (at < pageStart) {
            ++pageStart;
            return nullptr;
        }
        if (at > pageStart + pageCount) return nullptr;
        const std::ptrdiff_t off = std::ptrdiff_t(at - pageStart) * ncols();
        cells.insert(cells.begin() + off, size_t(ncols()), detail::Cell());
        ++pageCount;
        return &cells[size_t(off)];
    }
};

}  // namespace pel::db

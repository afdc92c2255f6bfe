#pragma once
// Rows made by C++ code, read by one statement of the layer as the table "rowfeed" (columns c0 to
// c63, untyped), in the order the feed gives them: many rows are written through one
// INSERT … SELECT … FROM rowfeed instead of one statement each, and the values of a statement on
// another connection are handed on as they are stored. The statement obeys the layer's rules like
// any other (write guard, change mark, datasets told). See Database::execFed.
#include "platform/db/Currency.h"

#include <QtGlobal>

#include <exception>
#include <vector>

struct sqlite3;
struct sqlite3_context;

namespace pel::db {

class Statement;
class StoredRow;

// The value of one column of the current fed row; set once.
class FeedValue {
public:
    explicit FeedValue(sqlite3_context* context) : context_(context) {}
    void setNull();
    void setInt(qint64 v);
    void setDouble(double v);
    // As a bound Currency is stored.
    void setCurrency(Currency v) { setDouble(v.toDouble()); }
    // The value of `column` of a row read before (see StoredRow), as it is stored: nothing
    // converted.
    void setStored(const StoredRow& row, int column);

private:
    sqlite3_context* context_;
};

// The values of a statement's current row as it stores them, read once for the several fed rows
// that repeat them. Text and blobs are not copied: they stay where the row holds them, so the
// statement must not move on while fed rows still use them.
class StoredRow {
public:
    // Reads the first `columns` columns of source's current row.
    void read(const Statement& source, int columns);

private:
    friend class FeedValue;
    struct Value {
        int type = 0;
        qint64 integer = 0;
        double real = 0;
        const void* data = nullptr;
        int bytes = 0;
    };
    std::vector<Value> values_;
};

class RowFeed {
public:
    static constexpr int kColumns = 64;
    virtual ~RowFeed() = default;
    // Moves to the next row, the first one on the first call; false when there are no more. What
    // it throws ends the statement, and execFed throws it on.
    virtual bool next() = 0;
    // The value of column i (0 to kColumns - 1) of the current row.
    virtual void column(int i, FeedValue& value) = 0;
};

namespace detail {
// The feed a connection's "rowfeed" reads now, and what it threw.
struct FeedSlot {
    RowFeed* feed = nullptr;
    std::exception_ptr error;
};
// Makes "rowfeed" known to a connection, reading the feed of `slot`.
void registerRowFeed(sqlite3* db, FeedSlot* slot);
}

}  // namespace pel::db

/*
 * Provides the rowfeed virtual table and the setters a feed uses to give its values. connect
 * declares columns c0 to c63 and ties the table to the connection's FeedSlot. filter restarts a
 * cursor with its first advance, next advances it, and eof follows the last result of
 * feed->next(). column passes the feed a FeedValue that wraps SQLite's result context. Exceptions
 * from the feed are caught in advance and column, stored in slot->error and returned as
 * SQLITE_ERROR. StoredRow keeps pointers into a statement's current row, and setStored hands them
 * on with SQLITE_STATIC, so no bytes are copied.
 */
#include "platform/db/RowFeed.h"

#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// "rowfeed" is an eponymous virtual table: it needs no CREATE, and every scan of it reads the
// feed that Database::execFed has put in the connection's slot. What the feed throws is kept in
// the slot and the scan fails, so that no exception crosses SQLite's frames.

namespace pel::db {

void FeedValue::setNull() { sqlite3_result_null(context_); }
void FeedValue::setInt(qint64 v) { sqlite3_result_int64(context_, v); }
void FeedValue::setDouble(double v) { sqlite3_result_double(context_, v); }

void StoredRow::read(const Statement& source, int columns)
{
    // max(0, …) turns a negative count into an empty row instead of a huge size_t, and the loop
    // then does not run.
    values_.resize(std::size_t(std::max(0, columns)));
    for (int i = 0; i < columns; ++i) {
        sqlite3_value* v = sqlite3_column_value(source.stmt_, i);
        Value& out = values_[std::size_t(i)];
        out.type = sqlite3_value_type(v);
        switch (out.type) {
        case SQLITE_INTEGER: out.integer = sqlite3_value_int64(v); break;
        case SQLITE_FLOAT: out.real = sqlite3_value_double(v); break;
        case SQLITE_TEXT:
            // Bytes are read after text so that they give the length of that UTF-8 form. The
            // pointer stays valid only until the statement steps or resets.
            out.data = sqlite3_value_text(v);
            out.bytes = sqlite3_value_bytes(v);
            break;
        case SQLITE_BLOB:
            out.data = sqlite3_value_blob(v);
            out.bytes = sqlite3_value_bytes(v);
            break;
        // A NULL keeps only its type; setStored gives NULL for any type it does not list.
        default: break;
        }
    }
}

void FeedValue::setStored(const StoredRow& row, int column)
{
    const StoredRow::Value& v = row.values_[std::size_t(column)];
    switch (v.type) {
    case SQLITE_INTEGER: sqlite3_result_int64(context_, v.integer); break;
    case SQLITE_FLOAT: sqlite3_result_double(context_, v.real); break;
    case SQLITE_TEXT:
        // SQLITE_STATIC means SQLite neither copies nor frees the bytes, so the source statement
        // must still be on that row.
        sqlite3_result_text(context_, static_cast<const char*>(v.data), v.bytes, SQLITE_STATIC);
        break;
    case SQLITE_BLOB: sqlite3_result_blob(context_, v.data, v.bytes, SQLITE_STATIC); break;
    default: sqlite3_result_null(context_); break;
    }
}

namespace detail {
namespace {

struct FeedTable {
    sqlite3_vtab base{};
    FeedSlot* slot = nullptr;
};

struct FeedCursor {
    sqlite3_vtab_cursor base{};
    FeedSlot* slot = nullptr;
    bool more = false;
    sqlite3_int64 row = 0;
};

int fail(FeedCursor* c, const char* what)
{
    // Any earlier message is freed before the new one replaces it; sqlite3_free accepts null.
    sqlite3_free(c->base.pVtab->zErrMsg);
    c->base.pVtab->zErrMsg = sqlite3_mprintf("%s", what);
    return SQLITE_ERROR;
}

// Moves the feed on; false (with the slot's error kept) when it threw.
int advance(FeedCursor* c)
{
    // A scan with no feed in the slot fails instead of dereferencing null.
    if (!c->slot->feed) return fail(c, "no rows are fed");
    try {
        c->more = c->slot->feed->next();
        // filter resets row to 0, so the first fed row gets rowid 1.
        ++c->row;
        return SQLITE_OK;
    } catch (...) {
        c->slot->error = std::current_exception();
        // Clearing more makes eof end the scan.
        c->more = false;
        return fail(c, "the fed rows failed");
    }
}

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    std::string sql = "CREATE TABLE x(";
    // Gives "CREATE TABLE x(c0,c1,…,c63)": the first column has no comma, and every later one is
    // prefixed with ",c".
    for (int i = 0; i < RowFeed::kColumns; ++i) sql += (i ? ",c" : "c") + std::to_string(i);
    sql += ")";
    const int rc = sqlite3_declare_vtab(db, sql.c_str());
    if (rc != SQLITE_OK) return rc;
    auto* t = new (std::nothrow) FeedTable;
    if (!t) return SQLITE_NOMEM;
    // aux is the slot given to sqlite3_create_module_v2, and every table and cursor of this
    // connection shares it.
    t->slot = static_cast<FeedSlot*>(aux);
    *out = &t->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* v)
{
    sqlite3_free(v->zErrMsg);
    delete reinterpret_cast<FeedTable*>(v);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    // No constraint is used and filter ignores its arguments, so every scan reads the whole feed
    // from its start.
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int open(sqlite3_vtab* v, sqlite3_vtab_cursor** out)
{
    auto* c = new (std::nothrow) FeedCursor;
    if (!c) return SQLITE_NOMEM;
    c->slot = reinterpret_cast<FeedTable*>(v)->slot;
    *out = &c->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* c)
{
    delete reinterpret_cast<FeedCursor*>(c);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cur, int, const char*, int, sqlite3_value**)
{
    auto* c = reinterpret_cast<FeedCursor*>(cur);
    c->row = 0;
    return advance(c);
}

int next(sqlite3_vtab_cursor* cur) { return advance(reinterpret_cast<FeedCursor*>(cur)); }

int eof(sqlite3_vtab_cursor* cur) { return reinterpret_cast<FeedCursor*>(cur)->more ? 0 : 1; }

int column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i)
{
    auto* c = reinterpret_cast<FeedCursor*>(cur);
    try {
        FeedValue v(ctx);
        c->slot->feed->column(i, v);
        return SQLITE_OK;
    } catch (...) {
        c->slot->error = std::current_exception();
        return fail(c, "the fed rows failed");
    }
}

int rowid(sqlite3_vtab_cursor* cur, sqlite3_int64* out)
{
    *out = reinterpret_cast<FeedCursor*>(cur)->row;
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m;
    std::memset(&m, 0, sizeof m);
    m.xCreate = nullptr;  // eponymous only: no CREATE VIRTUAL TABLE
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    // Destroy is the same as disconnect because nothing is stored behind the table.
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

void registerRowFeed(sqlite3* db, FeedSlot* slot)
{
    // No destructor is passed: the caller owns the slot, and it must live as long as the
    // connection can scan rowfeed.
    sqlite3_create_module_v2(db, "rowfeed", &kModule, slot, nullptr);
}

}  // namespace detail
}  // namespace pel::db

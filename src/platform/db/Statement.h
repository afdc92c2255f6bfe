#pragma once
// Statement parameters and the layer's one prepared-statement class.
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

#include <QAnyStringView>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace pel::db {

class Database;
namespace detail {
struct StmtInfo;
}

// Statement parameters: positional ("?" in order) or named (":PM1"; a name may be given with or
// without its colon). Values: QString, integers, double, bool (0/1), QDate (ISO text),
// QByteArray (blob), Currency (REAL rounded to 4 decimals), an invalid/null QVariant (NULL).
class Params {
public:
    Params() = default;
    // Params{list} and Params{map} with one QVariantList / QVariantMap inside are taken as that
    // list or map, not as one value holding it.
    Params(std::initializer_list<QVariant> positional);
    Params(const QVariantList& positional) : positional_(positional) {}
    Params(const QVariantMap& named);
    static Params named(std::initializer_list<std::pair<QString, QVariant>> values);

    Params& add(const QVariant& v) { positional_.append(v); return *this; }
    Params& set(const QString& name, const QVariant& v);

    const QVariantList& positional() const { return positional_; }
    const QList<std::pair<QString, QVariant>>& named() const { return named_; }
    bool isEmpty() const { return positional_.isEmpty() && named_.isEmpty(); }

private:
    QVariantList positional_;
    QList<std::pair<QString, QVariant>> named_;  // names kept with their leading ':'
};

// One prepared SQL statement of a Database, for row loops that run the same statement many
// times: bind, step, read by position or by name, reset, again.
//
//  - Statement(db, sql) prepares once (or takes the database's cached copy) and keeps the
//    statement until it is destroyed; next() at the end of the rows and exec() leave it ready to
//    run again with the same bindings.
//  - Database::query() hands out a Statement as a forward-only cursor (Query): at the end of its
//    rows it goes back to the database's cache by itself. Keep a cursor short-lived: while it is
//    open it holds a read lock on the file.
//  - Column names are resolved once per prepared statement, so reading by name in a loop costs
//    about what reading by position does.
//  - Every write it runs obeys the write guard and the read-only state of the database the
//    written table belongs to (attached ones included), checked again whenever those change, and
//    tells that database's datasets that the table changed. Failures raise DbError with the
//    same messages as Database::exec.
class Statement {
public:
    Statement() = default;
    Statement(Database& db, const QString& sql);
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // ---- parameters (positions count from 1, as in SQL) ---------------------------------------
    Statement& bind(int position, const QVariant& v);
    // ":name", "@name", "$name" or the bare name; DbError(NoSuchField) when the SQL lacks it.
    Statement& bind(const QString& name, const QVariant& v);
    Statement& bindNull(int position);
    Statement& bindInt(int position, qint64 v);
    Statement& bindDouble(int position, double v);
    Statement& bindText(int position, const QString& v);
    Statement& bindCurrency(int position, Currency v);
    // Text and blob bound byte for byte, as read by utf8() (nothing checked or converted).
    Statement& bindUtf8(int position, std::string_view bytes);
    Statement& bindBlob(int position, std::string_view bytes);
    // The value of `column` in the current row of `source`, as it is stored: nothing is converted
    // on the way (source may be on another Database).
    Statement& bindColumn(int position, const Statement& source, int column);
    // Binds like Database::exec: positional values in order, named ones by name, the rest NULL.
    Statement& bindAll(const Params& params);
    void clearBindings();
    int parameterCount() const;

    // ---- running --------------------------------------------------------------------------------
    // Steps to the next row; false at the end.
    bool next();
    // Runs the statement to its end (a write); returns the rows it changed.
    int exec();
    // Back to before the first row; bindings stay.
    void reset();
    void close();
    bool isOpen() const { return stmt_ != nullptr; }
    const QString& sql() const { return sql_; }

    // ---- the current row ------------------------------------------------------------------------
    int columnCount() const;
    QString columnName(int i) const;
    // Case-insensitive, -1 when missing. Names may be given as literals ("SNo"): nothing is
    // allocated on the way, and a loop asking for the same names row after row finds each at once.
    int columnIndex(QAnyStringView name) const;
    QString declaredType(int i) const;           // "VARCHAR(40)" for a table column, "" otherwise
    // The storage class of a value of the current row, as the file holds it.
    enum class Stored { Null, Integer, Real, Text, Blob };
    Stored stored(int i) const;

    // qlonglong, double, QString, QByteArray or null QVariant.
    QVariant value(int i) const;
    QVariant value(QAnyStringView name) const { return value(mustIndex(name)); }
    bool isNull(int i) const;
    bool isNull(QAnyStringView name) const { return isNull(mustIndex(name)); }
    qint64 toInt(int i) const;          // NULL -> 0
    double toDouble(int i) const;       // NULL -> 0
    QString toString(int i) const;      // NULL -> ""
    QDate toDate(int i) const;          // ISO text -> QDate, NULL -> invalid
    Currency toCurrency(int i) const;   // rounded to the nearest ten-thousandth
    // The stored text's UTF-8 bytes (a blob's bytes as they are), valid until the next step (no
    // copy; NULL -> empty).
    std::string_view utf8(int i) const;
    qint64 toInt(QAnyStringView name) const { return toInt(mustIndex(name)); }
    double toDouble(QAnyStringView name) const { return toDouble(mustIndex(name)); }
    QString toString(QAnyStringView name) const { return toString(mustIndex(name)); }
    QDate toDate(QAnyStringView name) const { return toDate(mustIndex(name)); }
    Currency toCurrency(QAnyStringView name) const { return toCurrency(mustIndex(name)); }

private:
    friend class Database;
    friend class Dataset;
    friend class StoredRow;
    Statement(Database* db, sqlite3_stmt* stmt, bool cached, QString sql, bool cursor);
    int mustIndex(QAnyStringView name) const;
    void start();
    [[noreturn]] void failStep(int rc);
    Database* db_ = nullptr;
    sqlite3* conn_ = nullptr;  // the connection it was prepared on
    sqlite3_stmt* stmt_ = nullptr;
    std::shared_ptr<detail::StmtInfo> info_;
    bool cached_ = false;
    bool cursor_ = false;   // released at the end of its rows
    bool started_ = false;  // stepped since the last reset
    QString sql_;
};

// A forward-only cursor over the rows of one SELECT (see Database::query): a Statement that goes
// back to the database's cache at the end of its rows.
class Query : public Statement {
public:
    Query() = default;
    Query(Statement&& s) noexcept : Statement(std::move(s)) {}
};

}  // namespace pel::db

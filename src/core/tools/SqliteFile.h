#pragma once
// A bare connection to one database file for the backup and the repair. They work below the
// database layer on purpose: the backup reads a file that the program has open elsewhere, and
// the repair must read a damaged file that the layer's checks and pragmas would refuse to open.
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

namespace pel::core::tools {

class SqliteFile {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Opens the file; false with error() set on failure.
    bool open(const QString& path, Mode mode, int busyTimeoutMs = 5000);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // Runs one or more statements; false with error() set on failure.
    bool exec(const QString& sql);
    // The first column of every row of a query; false on failure (rows read so far are kept).
    bool column(const QString& sql, QStringList& out);
    // The last error text.
    QString error() const { return error_; }
    // Text of the connection's last error.
    QString lastMessage() const;

    // "ok", or the problems PRAGMA integrity_check lists; false when the check itself fails.
    bool integrityCheck(QStringList& problems, int maxProblems = 100);

private:
    sqlite3* db_ = nullptr;
    QString error_;
};

// Prepared statement guard.
class SqliteStmt {
public:
    SqliteStmt(sqlite3* db, const QString& sql);
    ~SqliteStmt();
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    int rc() const { return rc_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = 0;
};

// True when the file begins with the SQLite header.
bool looksLikeSqlite(const QString& path);

}  // namespace pel::core::tools

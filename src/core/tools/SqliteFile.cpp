/*
 * Wraps one SQLite connection for code below the database layer. open() must come first: the other
 * calls fail on a closed connection, and each failure leaves its text for error(). SqliteStmt
 * prepares a statement on handle() and finalizes it at scope end; column() steps one and keeps its
 * first column.
 */
#include "core/tools/SqliteFile.h"

#include <QFile>

#include <sqlite3.h>

namespace pel::core::tools {

SqliteFile::~SqliteFile() { close(); }

bool SqliteFile::open(const QString& path, Mode mode, int busyTimeoutMs) {
    // Closing first lets one object be reopened on another file without leaking the old handle.
    close();
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even on failure; its message is read before close()
        // frees it, else only the result code is described.
        error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Failures then report SQLite's extended result codes, not only the primary ones.
    sqlite3_extended_result_codes(db_, 1);
    // The file may come from elsewhere: what its schema holds runs no function of ours, and it
    // cannot reach the file's internals by writing to SQLite's own tables.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return true;
}

void SqliteFile::close() {
    if (db_) {
        // The _v2 close defers the release while statements are unfinalized, instead of failing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

QString SqliteFile::lastMessage() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : error_;
}

bool SqliteFile::exec(const QString& sql) {
    if (!db_) return false;
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        error_ = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool SqliteFile::column(const QString& sql, QStringList& out) {
    SqliteStmt st(db_, sql);
    if (!st.ok()) {
        error_ = lastMessage();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        out << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString());
    }
    if (rc != SQLITE_DONE) {
        error_ = lastMessage();
        return false;
    }
    return true;
}

bool SqliteFile::integrityCheck(QStringList& problems, int maxProblems) {
    problems.clear();
    QStringList lines;
    if (!column(QStringLiteral("PRAGMA integrity_check(%1)").arg(maxProblems), lines)) {
        problems << error_;
        return false;
    }
    // A clean file yields the single line "ok", leaving problems empty: true with no lines means
    // healthy, true with lines means damage was found.
    if (lines.size() == 1 && lines[0] == QLatin1String("ok")) return true;
    problems = lines;
    return true;
}

SqliteStmt::SqliteStmt(sqlite3* db, const QString& sql) {
    if (!db) return;
    rc_ = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt_, nullptr);
    if (rc_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStmt::~SqliteStmt() { sqlite3_finalize(stmt_); }

bool looksLikeSqlite(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The 16 bytes include the trailing NUL; a shorter file reads fewer bytes and never matches.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

}  // namespace pel::core::tools

#pragma once
// One database file opened through the database layer the way the backup and the repair open it
// (by path, without the folder's in-use hold, a damaged file included), with the answers a test
// asserts on: false and the message instead of an exception.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace peltest {

struct FileDb {
    enum class Mode { ReadOnly, ReadWrite, Create };

    pel::db::Database db;

    bool open(const QString& file, Mode mode, int busyTimeoutMs = 5000) {
        pel::db::OpenOptions o;
        o.readOnly = mode == Mode::ReadOnly;
        o.create = mode == Mode::Create;
        o.busyTimeoutMs = busyTimeoutMs;
        o.verify = false;
        return attempt([&] { db.openFile(file, o); });
    }
    void close() { db.close(); }
    QString error() const { return error_; }
    sqlite3* handle() const { return db.handle(); }
    // One statement or a script.
    bool exec(const QString& sql) {
        return attempt([&] { db.exec(sql); });
    }
    // The first column of every row as text; false on failure (rows read so far are kept).
    bool column(const QString& sql, QStringList& out) {
        return attempt([&] {
            pel::db::Statement st(db, sql);
            while (st.next()) out << (st.isNull(0) ? QString() : QString::fromUtf8(st.utf8(0).data(), qsizetype(st.utf8(0).size())));
        });
    }
    // The problems the integrity check lists (none for a healthy file); false when it fails.
    bool integrityCheck(QStringList& problems) {
        problems.clear();
        return attempt([&] { problems = db.maintenance().integrityCheck(); });
    }

private:
    QString error_;

    template <typename F>
    bool attempt(F&& work) {
        try {
            work();
            return true;
        } catch (const pel::db::DbError& e) {
            error_ = e.message();
            return false;
        }
    }
};

// The first column of a query over the file, read-only; empty when it cannot be read.
inline QStringList column(const QString& file, const QString& sql) {
    FileDb db;
    QStringList v;
    if (db.open(file, FileDb::Mode::ReadOnly)) db.column(sql, v);
    return v;
}

}  // namespace peltest

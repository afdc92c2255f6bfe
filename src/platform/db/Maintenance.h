#pragma once
// Backup and upkeep of one database file: online copies of the live file, the integrity check,
// reindexing and vacuuming. Reached through the connection (db.maintenance().integrityCheck())
// and run on it.
#include <QString>
#include <QStringList>

namespace pel::db {

class Database;

class Maintenance {
public:
    explicit Maintenance(Database& db) : db_(db) {}

    // Online copy of the live database into folder/tables.db (SQLite backup API), replacing it.
    void backupTo(const QString& folder) const;
    // Online copy of this database's file into targetFile (created, or overwritten as it stands;
    // the caller chooses the name and moves it into place). It copies in steps so that writers on
    // other connections wait only briefly, retries while they hold the file for at most
    // timeoutMs, and takes the rest in one step when their writes keep restarting it. The copy
    // must pass PRAGMA quick_check. DbError(Locked) when the file stayed in use, else General.
    void copyFileTo(const QString& targetFile, int timeoutMs = 60000) const;
    // PRAGMA integrity_check; the problems found (at most maxProblems), empty when healthy.
    QStringList integrityCheck(int maxProblems = 100) const;
    void reindex(const QString& table = {});
    void vacuum();

private:
    Database& db_;
};

}  // namespace pel::db

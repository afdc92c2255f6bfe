#include "platform/db/SchemaText.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace pel::db {

namespace {

// The scratch database allows a text to do nothing but create one table in itself.
int createTableOnly(void*, int action, const char* a, const char*, const char* dbName, const char*) {
    // Only the main schema counts; temp or any other database name is denied.
    const bool mainDb = dbName && std::strcmp(dbName, "main") == 0;
    // Creating a table writes its row into the schema table, so INSERT and UPDATE are allowed
    // there and nowhere else.
    auto schemaTable = [](const char* t) {
        return t && (sqlite3_stricmp(t, "sqlite_master") == 0 || sqlite3_stricmp(t, "sqlite_schema") == 0);
    };
    switch (action) {
    case SQLITE_CREATE_TABLE: return mainDb ? SQLITE_OK : SQLITE_DENY;
    // A key that is not the row number comes with the engine's own index, which reads the
    // table's key columns as it is made (the scratch database holds nothing else to read).
    case SQLITE_CREATE_INDEX: return mainDb && a && std::strncmp(a, "sqlite_autoindex_", 17) == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ: return mainDb ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE: return mainDb && schemaTable(a) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

using Stmt = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Returns an owning handle that finalises the statement; after a prepare error it is empty, so
// callers test it against null.
Stmt prepared(sqlite3* db, const char* sql, int size = -1, const char** tail = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, size, &st, tail) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    return Stmt(st, &sqlite3_finalize);
}

// A NULL column gives a null QString.
QString text(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

}  // namespace

bool checkCreateTableText(const QString& sql, const QString& table, QList<FieldDef>* fields) {
    // A prefix check rejects anything that does not start with CREATE TABLE before SQLite is
    // opened.
    if (!sql.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) return false;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The unique_ptr closes the scratch connection on every return, including the failure right
    // after open.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> scratch(raw, &sqlite3_close_v2);
    if (rc != SQLITE_OK) return false;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(raw, &createTableOnly, nullptr);
    bool ok;
    {
        // One statement, and after it nothing but blanks and comments.
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        Stmt st = prepared(raw, utf8.constData(), int(utf8.size()), &tail);
        ok = st != nullptr;
        // When text remains after the first statement, preparing it must yield no statement:
        // blanks and comments give SQLITE_OK with a null statement, and anything else fails the
        // check.
        if (ok && tail && *tail) {
            sqlite3_stmt* more = nullptr;
            const int mrc = sqlite3_prepare_v2(raw, tail, -1, &more, nullptr);
            ok = mrc == SQLITE_OK && more == nullptr;
            sqlite3_finalize(more);
        }
        // The authorizer already judged the statement when it was prepared; stepping it is what
        // creates the table.
        ok = ok && sqlite3_step(st.get()) == SQLITE_DONE;
    }
    // The authorizer is removed so the checks below can read the schema.
    sqlite3_set_authorizer(raw, nullptr, nullptr);
    if (ok) {
        QStringList names;
        Stmt list = prepared(raw, "SELECT name FROM sqlite_schema WHERE sql IS NOT NULL");
        while (list && sqlite3_step(list.get()) == SQLITE_ROW) names << text(list.get(), 0);
        // Automatic key indexes have null sql and are skipped, so exactly one object must remain,
        // and it must be the expected table, compared case-insensitively.
        ok = names.size() == 1 && names[0].compare(table, Qt::CaseInsensitive) == 0;
    }
    if (ok && fields) {
        fields->clear();
        const QByteArray info = QStringLiteral("PRAGMA table_info(%1)").arg(Database::quoteIdent(table)).toUtf8();
        Stmt st = prepared(raw, info.constData());
        while (st && sqlite3_step(st.get()) == SQLITE_ROW) fields->append(fieldFromDeclared(text(st.get(), 1), text(st.get(), 2)));
        // A table with no readable columns counts as failure.
        ok = !fields->isEmpty();
    }
    return ok;
}

}  // namespace pel::db

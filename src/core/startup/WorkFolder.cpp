#include "core/startup/WorkFolder.h"

#include "core/schema/Setup.h"
#include "platform/db/Database.h"
#include "platform/db/LockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pel::core {

namespace {

enum class Try { Taken, Held, NoLock };

// Whether this account can keep its scratch in the folder: make and write files there, and write
// the work tables' file when there is one. A folder another account made under its own umask
// (drwxr-xr-x) is not, though its lock file, made for every account, would be granted.
bool writableHere(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    if (::access(dir.constData(), W_OK | X_OK) != 0) return false;
    const QByteArray file = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(db::Database::FileName)));
    return ::access(file.constData(), F_OK) != 0 || ::access(file.constData(), R_OK | W_OK) == 0;
}

Try tryHold(const QString& folder, int& fd) {
    if (!QDir().mkpath(folder)) return Try::NoLock;
    // Passed over like one another program holds: the next folder is this account's own.
    if (!writableHere(folder)) return Try::Held;
    const db::LockFileOpen file = db::openLockFile(QDir(folder).filePath(QString::fromLatin1(WorkFolderHold::FileName)));
    if (file.fd < 0) return Try::NoLock;
    if (!db::lockByte(file.fd, F_WRLCK)) {
        const int err = errno;
        ::close(file.fd);
        return err == EAGAIN || err == EACCES ? Try::Held : Try::NoLock;
    }
    fd = file.fd;
    return Try::Taken;
}

// ---- the lasting tables --------------------------------------------------------------------
//
// A work folder other than "WKData" keeps beside its tables the lasting tables as it last took
// them from "WKData" (LastSharedFolder): what its program changed since is what its tables hold
// and that copy does not. Carried back row by row, every program's registrations meet in
// "WKData" and nothing another program registered meanwhile is overwritten:
//  - the recency lists (the dictionary per account pair, the debit accounts, the credit accounts
//    per debit account): the entries the folder added lead the shared list, in its order; the
//    entries it removed leave it; the others stay in the shared order; numbered 1, 2, 3 … again;
//  - the templates, head by head and their lines template by template: one the folder added,
//    changed or deleted is so in "WKData", unless another program changed that one too (then
//    the other program's stands).
struct LastingTable {
    const char* name;
    QStringList group;  // the columns that name one list, or one template
    QStringList item;   // a list's entry, within its list; empty for the templates
    QString order;      // a list's recency number, 1 the most recent
    int keep = 0;       // the most entries one list keeps (0: no limit)
};

const std::vector<LastingTable>& lastingTables() {
    static const std::vector<LastingTable> tables = {
        {"TEKIYOU", {"code1", "code2"}, {"摘要名", "BMNFlg"}, "RenNo"},
        {"DMemH", {"GID", "ID"}, {}, {}},
        {"DMem", {"GID", "SNo"}, {}, {}},
        // The debit list keeps 21 entries at most, as voucher entry's learning leaves it.
        {"WKTBL0", {}, {"code1"}, "renNo", 21},
        {"WKTBL1", {"code1"}, {"code2"}, "renNo"},
    };
    return tables;
}

QStringList columnsOf(db::Database& www, const QString& alias, const QString& table) {
    QStringList out;
    for (const QVariantList& r : www.rows(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, alias}))
        out << r.value(0).toString();
    return out;
}

// Values as one text that compares equal exactly when the values do (NULL apart from "").
QString keyOf(const QVariantList& row, const std::vector<int>& at) {
    QString k;
    for (int i : at) {
        const QVariant& v = row[i];
        k += v.isNull() ? QStringLiteral("\x1eN") : QStringLiteral("\x1eV") + v.toString();
    }
    return k;
}

using Groups = std::map<QString, std::vector<QVariantList>>;

Groups groupsOf(db::Database& www, const QString& alias, const QString& table, const QString& fields,
                const std::vector<int>& group, const QString& order) {
    Groups out;
    const QString sql = QStringLiteral("SELECT %1 FROM %2.%3%4")
                            .arg(fields, db::Database::quoteIdent(alias), db::Database::quoteIdent(table),
                                 order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + db::Database::quoteIdent(order));
    for (const QVariantList& r : www.rows(sql)) out[keyOf(r, group)].push_back(r);
    return out;
}

// A template's rows in one order, for comparing two copies of it.
std::vector<QString> sortedRows(const std::vector<QVariantList>& rows, const std::vector<int>& all) {
    std::vector<QString> out;
    for (const QVariantList& r : rows) out.push_back(keyOf(r, all));
    std::sort(out.begin(), out.end());
    return out;
}

// The changes `from` holds against `base` (aliases of this connection) go into the table of
// `into`; true when it was written.
bool carryTable(db::Database& www, const LastingTable& t, const QStringList& fields, const QString& from,
                const QString& base, const QString& into) {
    const QString table = QString::fromUtf8(t.name);
    auto positions = [&](const QStringList& names) {
        std::vector<int> at;
        for (const QString& n : names) {
            int i = 0;
            while (i < fields.size() && fields[i].compare(n, Qt::CaseInsensitive) != 0) ++i;
            if (i == fields.size()) return std::optional<std::vector<int>>();
            at.push_back(i);
        }
        return std::optional<std::vector<int>>(at);
    };
    const auto group = positions(t.group), item = positions(t.item);
    const auto order = positions(t.order.isEmpty() ? QStringList() : QStringList{t.order});
    if (!group || !item || !order) return false;
    std::vector<int> all(size_t(fields.size()));
    std::iota(all.begin(), all.end(), 0);
    QStringList quoted;
    for (const QString& f : fields) quoted << db::Database::quoteIdent(f);
    const QString list = quoted.join(QStringLiteral(", "));
    const bool isList = !t.item.isEmpty();
    const Groups mine = groupsOf(www, from, table, list, *group, t.order);
    const Groups before = groupsOf(www, base, table, list, *group, t.order);
    const Groups theirs = groupsOf(www, into, table, list, *group, t.order);

    std::set<QString> keys;
    for (const auto& [k, rows] : mine) keys.insert(k);
    for (const auto& [k, rows] : before) keys.insert(k);
    const std::vector<QVariantList> none;
    auto rowsIn = [&](const Groups& g, const QString& k) -> const std::vector<QVariantList>& {
        const auto it = g.find(k);
        return it == g.end() ? none : it->second;
    };
    QStringList where;
    for (int i : *group) where << quoted[i] + QStringLiteral(" IS ?");
    const QString del = QStringLiteral("DELETE FROM %1.%2%3")
                            .arg(db::Database::quoteIdent(into), db::Database::quoteIdent(table),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    const QString ins = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                            .arg(db::Database::quoteIdent(into), db::Database::quoteIdent(table), list,
                                 QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    bool wrote = false;
    for (const QString& k : keys) {
        const std::vector<QVariantList>& m = rowsIn(mine, k);
        const std::vector<QVariantList>& b = rowsIn(before, k);
        const std::vector<QVariantList>& s = rowsIn(theirs, k);
        std::vector<QVariantList> result;
        if (isList) {
            std::set<QString> inBase, inMine;
            for (const QVariantList& r : b) inBase.insert(keyOf(r, *item));
            for (const QVariantList& r : m) inMine.insert(keyOf(r, *item));
            std::set<QString> taken;
            for (const QVariantList& r : m)
                if (!inBase.count(keyOf(r, *item)) && taken.insert(keyOf(r, *item)).second) result.push_back(r);
            bool removed = false;
            for (const QString& e : inBase) removed = removed || !inMine.count(e);
            if (result.empty() && !removed) continue;
            for (const QVariantList& r : s) {
                const QString e = keyOf(r, *item);
                if (taken.count(e) || (inBase.count(e) && !inMine.count(e))) continue;
                taken.insert(e);
                result.push_back(r);
            }
            if (t.keep > 0 && int(result.size()) > t.keep) result.resize(size_t(t.keep));
            for (size_t i = 0; i < result.size(); ++i) result[i][(*order)[0]] = qlonglong(i + 1);
        } else {
            const auto mm = sortedRows(m, all), bb = sortedRows(b, all), ss = sortedRows(s, all);
            // Unchanged here, or already so there; changed there too: the other program's stands.
            if (mm == bb || mm == ss || ss != bb) continue;
            result = m;
        }
        db::Params keyValues;
        const QVariantList& any = !m.empty() ? m.front() : b.front();
        for (int i : *group) keyValues.add(any[i]);
        www.exec(del, keyValues);
        for (const QVariantList& r : result) www.exec(ins, db::Params(r));
        wrote = true;
    }
    return wrote;
}

// Table `table` of alias `into` made the same rows as that of `from`, over `fields`.
void copyRows(db::Database& www, const QString& table, const QString& fields, const QString& from, const QString& into) {
    const QString t = db::Database::quoteIdent(table);
    www.exec(QStringLiteral("DELETE FROM %1.%2").arg(db::Database::quoteIdent(into), t));
    www.exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2")
                 .arg(db::Database::quoteIdent(into), t, fields, db::Database::quoteIdent(from)));
}

}  // namespace

QString WorkFolderHold::folderName(int n) {
    const QString base = QString::fromLatin1(schema::WorkFolderName);
    return n <= 1 ? base : base + QString::number(n);
}

QString WorkFolderHold::take(const QString& programDir) {
    if (!folder_.isEmpty()) return folder_;
    programDir_ = programDir;
    lastingCopied_ = false;
    const QDir dir(programDir);
    QString chosen = dir.filePath(folderName(1));
    for (int n = 1; n <= MaxFolders; ++n) {
        const QString folder = dir.filePath(folderName(n));
        const Try t = tryHold(folder, fd_);
        if (t == Try::Taken) {
            chosen = folder;
            break;
        }
        if (t == Try::NoLock) break;  // no lock can be kept here: share "WKData" as before
    }
    folder_ = chosen + QLatin1Char('/');
    return folder_;
}

void WorkFolderHold::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the description gives up its lock
    fd_ = -1;
    folder_.clear();
}

bool WorkFolderHold::primary() const {
    return folder_.isEmpty() || QDir::cleanPath(folder_) == QDir::cleanPath(QDir(programDir_).filePath(folderName(1)));
}

void WorkFolderHold::shareLasting(db::Database& www, const QString& sharedFolder, const QString& otherFolder) {
    // The connection is that of this program's folder ("main"); "WKData" is attached unless it is
    // that folder; another folder's tables are carried from "other".
    const QString mainAlias = QStringLiteral("main");
    const QString sharedAlias = sharedFolder.isEmpty() ? mainAlias : QStringLiteral("shared");
    const QString fromAlias = otherFolder.isEmpty() ? mainAlias : QStringLiteral("other");
    const QString baseAlias = QStringLiteral("lastshared");
    const QString fromFolder = otherFolder.isEmpty() ? folder_ : otherFolder;
    const QString baseFolder = QDir(fromFolder).filePath(QString::fromLatin1(LastSharedFolder));
    if (!QDir().mkpath(baseFolder)) return;
    QStringList attached;
    auto attach = [&](const QString& folder, const QString& alias) {
        www.attach(folder, alias, false);
        attached << alias;
    };
    try {
        if (sharedAlias != mainAlias) attach(sharedFolder, sharedAlias);
        if (fromAlias != mainAlias) attach(otherFolder, fromAlias);
        attach(baseFolder, baseAlias);
        // One transaction over the files: "WKData" is written by no other program meanwhile,
        // and the carried changes and the copies taken stand or fall together.
        db::Transaction tx(www);
        for (const LastingTable& t : lastingTables()) {
            const QString table = QString::fromUtf8(t.name);
            const QStringList theirs = columnsOf(www, sharedAlias, table);
            const QStringList inBase = columnsOf(www, baseAlias, table);
            // The fields both have, by name: either folder may have been made by another version.
            QStringList fields;
            for (const QString& f : columnsOf(www, fromAlias, table))
                if (theirs.contains(f, Qt::CaseInsensitive)) fields << f;
            if (fields.isEmpty()) continue;
            QStringList quoted;
            for (const QString& f : fields) quoted << db::Database::quoteIdent(f);
            const QString list = quoted.join(QStringLiteral(", "));
            bool baseFits = !inBase.isEmpty();
            for (const QString& f : fields) baseFits = baseFits && inBase.contains(f, Qt::CaseInsensitive);
            if (!baseFits) {
                // No copy yet (a folder of an earlier version, or a new one): everything the folder
                // holds counts as its own.
                www.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(db::Database::quoteIdent(baseAlias), db::Database::quoteIdent(table)));
                www.exec(QStringLiteral("CREATE TABLE %1.%2 AS SELECT %3 FROM %4.%2 WHERE 0")
                             .arg(db::Database::quoteIdent(baseAlias), db::Database::quoteIdent(table), list,
                                  db::Database::quoteIdent(fromAlias)));
            }
            const bool carried = carryTable(www, t, fields, fromAlias, baseAlias, sharedAlias);
            if (fromAlias == mainAlias) {
                // This program's folder takes the shared tables as they now are.
                copyRows(www, table, list, sharedAlias, mainAlias);
                copyRows(www, table, list, mainAlias, baseAlias);
            } else if (carried || !baseFits) {
                // Another folder's changes are carried: its next program takes the shared tables
                // then. Nothing is written where there was nothing to carry.
                copyRows(www, table, list, fromAlias, baseAlias);
            }
        }
        tx.commit();
    } catch (...) {
        for (const QString& a : attached) www.detach(a);
        throw;
    }
    for (const QString& a : attached) www.detach(a);
}

void WorkFolderHold::copyLastingTables(db::Database& www) {
    if (lastingCopied_) return;
    lastingCopied_ = true;
    const QDir dir(programDir_);
    const QString shared = dir.filePath(folderName(1));
    if (!QFileInfo::exists(QDir(shared).filePath(QString::fromLatin1(db::Database::FileName)))) return;
    if (!primary()) {
        // This folder's own: what its last program registered goes back, then it takes the
        // shared tables as they now are.
        shareLasting(www, shared, QString());
    }
    // A folder no running program holds keeps what its last program registered: carried back
    // now, whichever folder this program took.
    const QString own = QDir::cleanPath(folder_);
    for (int n = 2; n <= MaxFolders; ++n) {
        const QString folder = dir.filePath(folderName(n));
        if (QDir::cleanPath(folder) == own) continue;
        if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(LastSharedFolder)))) continue;
        int fd = -1;
        if (tryHold(folder, fd) != Try::Taken) continue;
        try {
            shareLasting(www, primary() ? QString() : shared, folder);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }
}

}  // namespace pel::core

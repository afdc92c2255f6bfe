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
//  - the templates, each a head with its lines: one the folder added, changed or deleted is so in
//    "WKData" when "WKData" still holds it as the folder took it. When another program changed
//    the same template meanwhile, neither registration is lost: the other program's stays under
//    the template's code and the folder's is added under the first free code of the same block
//    (the clerk told which); a template one program deleted and the other changed stays, changed.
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
    QStringList quoted;
    for (const QString& f : fields) quoted << db::Database::quoteIdent(f);
    const QString list = quoted.join(QStringLiteral(", "));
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
        {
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

int fieldAt(const QStringList& fields, const char* name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The templates of `from` changed against `base` go into `into`, each head (DMemH: GID, ID) with
// its lines (DMem: GID, SNo) as one; true when something was written. A template that `into`
// changed too (or added under the same code) is kept there, and the one of `from` is added under
// the first free code of its block; notes tells the clerk of it, and of a template that stays
// because one program changed what the other deleted.
bool carryTemplates(db::Database& www, const QStringList& headFields, const QStringList& lineFields,
                    const QString& from, const QString& base, const QString& into, ui::Messages& notes) {
    const int hG = fieldAt(headFields, "GID"), hId = fieldAt(headFields, "ID"), hName = fieldAt(headFields, "Name");
    const int lG = fieldAt(lineFields, "GID"), lId = fieldAt(lineFields, "SNo");
    if (hG < 0 || hId < 0 || lG < 0 || lId < 0) return false;
    auto listOf = [](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields) quoted << db::Database::quoteIdent(f);
        return quoted.join(QStringLiteral(", "));
    };
    const QString heads = listOf(headFields), lines = listOf(lineFields);
    struct Copy {
        std::vector<QVariantList> heads, lines;
        bool empty() const { return heads.empty() && lines.empty(); }
    };
    using Templates = std::map<QString, Copy>;
    auto read = [&](const QString& alias) {
        Templates out;
        const QString a = db::Database::quoteIdent(alias);
        for (const QVariantList& r : www.rows(QStringLiteral("SELECT %1 FROM %2.DMemH").arg(heads, a)))
            out[keyOf(r, {hG, hId})].heads.push_back(r);
        for (const QVariantList& r : www.rows(QStringLiteral("SELECT %1 FROM %2.DMem").arg(lines, a)))
            out[keyOf(r, {lG, lId})].lines.push_back(r);
        return out;
    };
    const Templates mine = read(from), before = read(base), theirs = read(into);
    std::vector<int> allHead(size_t(headFields.size())), allLine(size_t(lineFields.size()));
    std::iota(allHead.begin(), allHead.end(), 0);
    std::iota(allLine.begin(), allLine.end(), 0);
    auto same = [&](const Copy& a, const Copy& b) {
        return sortedRows(a.heads, allHead) == sortedRows(b.heads, allHead) &&
               sortedRows(a.lines, allLine) == sortedRows(b.lines, allLine);
    };
    // The codes each department's templates take in any of the three: a code is free only where
    // none of them holds it, so that a template moved to it meets no later one of `from`.
    std::map<QString, std::set<qint64>> used;
    for (const Templates* t : {&mine, &before, &theirs})
        for (const auto& [k, c] : *t) {
            for (const QVariantList& r : c.heads) used[keyOf(r, {hG})].insert(r[hId].toLongLong());
            for (const QVariantList& r : c.lines) used[keyOf(r, {lG})].insert(r[lId].toLongLong());
        }
    // A code of the same block: the department's numbers d × 10000 + 1 … d × 10000 + 9999 (the
    // typed numbers 1 … 9999 without one); the first after the template's, then from the start.
    auto freeCode = [&](const QString& department, qint64 id) -> std::optional<qint64> {
        const std::set<qint64>& taken = used[department];
        const qint64 block = id / 10000 * 10000;
        for (qint64 c = id + 1; c <= block + 9999; ++c)
            if (!taken.count(c)) return c;
        for (qint64 c = block + 1; c < id; ++c)
            if (!taken.count(c)) return c;
        return std::nullopt;
    };
    const QString intoAlias = db::Database::quoteIdent(into);
    auto nameOf = [&](const Copy& c) { return c.heads.empty() || hName < 0 ? QString() : c.heads.front()[hName].toString(); };
    auto put = [&](const Copy& c) {
        for (const QVariantList& r : c.heads)
            www.exec(QStringLiteral("INSERT INTO %1.DMemH (%2) VALUES (%3)")
                         .arg(intoAlias, heads, QStringList(headFields.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                     db::Params(r));
        for (const QVariantList& r : c.lines)
            www.exec(QStringLiteral("INSERT INTO %1.DMem (%2) VALUES (%3)")
                         .arg(intoAlias, lines, QStringList(lineFields.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                     db::Params(r));
    };
    std::set<QString> keys;
    for (const auto& [k, c] : mine) keys.insert(k);
    for (const auto& [k, c] : before) keys.insert(k);
    const Copy none;
    auto copyIn = [&](const Templates& t, const QString& k) -> const Copy& {
        const auto it = t.find(k);
        return it == t.end() ? none : it->second;
    };
    bool wrote = false;
    for (const QString& k : keys) {
        const Copy& m = copyIn(mine, k);
        const Copy& b = copyIn(before, k);
        const Copy& s = copyIn(theirs, k);
        // Unchanged here, or already so there.
        if (same(m, b) || same(m, s)) continue;
        const QVariantList& any = !m.heads.empty() ? m.heads.front() : !m.lines.empty() ? m.lines.front()
                                                      : !b.heads.empty() ? b.heads.front() : b.lines.front();
        const bool isHead = !m.heads.empty() || (m.lines.empty() && !b.heads.empty());
        const QVariant gid = any[isHead ? hG : lG];
        const qint64 id = any[isHead ? hId : lId].toLongLong();
        if (same(s, b) || s.empty()) {
            // Nobody else changed it (or it was deleted there, and this one's change stays).
            www.exec(QStringLiteral("DELETE FROM %1.DMemH WHERE GID IS ? AND ID IS ?").arg(intoAlias), {gid, id});
            www.exec(QStringLiteral("DELETE FROM %1.DMem WHERE GID IS ? AND SNo IS ?").arg(intoAlias), {gid, id});
            put(m);
            wrote = true;
            continue;
        }
        // Changed in both programs, each its own way.
        if (m.empty()) {
            notes << ui::Message{kMsgTemplateNotDeleted.arg(id).arg(nameOf(s)), ui::Message::Box::Information};
            continue;
        }
        const QString department = isHead ? keyOf(any, {hG}) : keyOf(any, {lG});
        const std::optional<qint64> code = freeCode(department, id);
        if (!code) {
            notes << ui::Message{kMsgTemplateNotKept.arg(id).arg(nameOf(m)), ui::Message::Box::Warning};
            continue;
        }
        used[department].insert(*code);
        Copy moved = m;
        for (QVariantList& r : moved.heads) r[hId] = *code;
        for (QVariantList& r : moved.lines) r[lId] = *code;
        put(moved);
        wrote = true;
        notes << ui::Message{kMsgTemplateKeptUnder.arg(id).arg(nameOf(m)).arg(*code), ui::Message::Box::Information};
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

// What the carrying of a folder no program held had to tell its clerk (a template of theirs kept
// under another code, or not kept): left in that folder, told to the next program that takes it.
QString noticesFile(const QString& folder) {
    return QDir(QDir(folder).filePath(QString::fromLatin1(WorkFolderHold::LastSharedFolder)))
        .filePath(QStringLiteral("notices.txt"));
}

// Appended as lines "<box>\t<text>"; true when written.
bool leaveNotices(const QString& folder, const ui::Messages& notes) {
    QFile f(noticesFile(folder));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
    QByteArray out;
    for (const ui::Message& m : notes) {
        QString text = m.text;
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += QByteArray::number(int(m.box)) + '\t' + text.toUtf8() + '\n';
    }
    return f.write(out) == out.size() && f.flush();
}

// The notices left in `folder`, taken away.
ui::Messages takeNotices(const QString& folder) {
    ui::Messages notes;
    QFile f(noticesFile(folder));
    if (!f.exists() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return notes;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0) continue;
        const int box = line.left(tab).toInt();
        notes << ui::Message{QString::fromUtf8(line.mid(tab + 1)),
                             box >= int(ui::Message::Box::Plain) && box <= int(ui::Message::Box::Error)
                                 ? ui::Message::Box(box)
                                 : ui::Message::Box::Information};
    }
    f.close();
    f.remove();
    return notes;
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

void WorkFolderHold::shareLasting(db::Database& www, const QString& sharedFolder, const QString& otherFolder,
                                  ui::Messages& notes) {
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
        // The fields of a table that both folders have, by name (either folder may have been made
        // by another version); the base copy made when it has none that fits them.
        struct Fields {
            QStringList names;
            QString list;
            bool baseFits = false;
        };
        auto fieldsOf = [&](const QString& table) -> std::optional<Fields> {
            const QStringList theirs = columnsOf(www, sharedAlias, table);
            const QStringList inBase = columnsOf(www, baseAlias, table);
            Fields f;
            for (const QString& n : columnsOf(www, fromAlias, table))
                if (theirs.contains(n, Qt::CaseInsensitive)) f.names << n;
            if (f.names.isEmpty()) return std::nullopt;
            QStringList quoted;
            for (const QString& n : f.names) quoted << db::Database::quoteIdent(n);
            f.list = quoted.join(QStringLiteral(", "));
            f.baseFits = !inBase.isEmpty();
            for (const QString& n : f.names) f.baseFits = f.baseFits && inBase.contains(n, Qt::CaseInsensitive);
            if (!f.baseFits) {
                // No copy yet (a folder of an earlier version, or a new one): everything the folder
                // holds counts as its own.
                www.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(db::Database::quoteIdent(baseAlias), db::Database::quoteIdent(table)));
                www.exec(QStringLiteral("CREATE TABLE %1.%2 AS SELECT %3 FROM %4.%2 WHERE 0")
                             .arg(db::Database::quoteIdent(baseAlias), db::Database::quoteIdent(table), f.list,
                                  db::Database::quoteIdent(fromAlias)));
            }
            return f;
        };
        auto settle = [&](const QString& table, const Fields& f, bool carried) {
            if (fromAlias == mainAlias) {
                // This program's folder takes the shared tables as they now are.
                copyRows(www, table, f.list, sharedAlias, mainAlias);
                copyRows(www, table, f.list, mainAlias, baseAlias);
            } else if (carried || !f.baseFits) {
                // Another folder's changes are carried: its next program takes the shared tables
                // then. Nothing is written where there was nothing to carry.
                copyRows(www, table, f.list, fromAlias, baseAlias);
            }
        };
        for (const LastingTable& t : lastingTables()) {
            const QString table = QString::fromUtf8(t.name);
            const std::optional<Fields> f = fieldsOf(table);
            if (!f) continue;
            settle(table, *f, carryTable(www, t, f->names, fromAlias, baseAlias, sharedAlias));
        }
        const QString headTable = QStringLiteral("DMemH"), lineTable = QStringLiteral("DMem");
        const std::optional<Fields> h = fieldsOf(headTable), l = fieldsOf(lineTable);
        if (h && l) {
            const bool carried = carryTemplates(www, h->names, l->names, fromAlias, baseAlias, sharedAlias, notes);
            settle(headTable, *h, carried);
            settle(lineTable, *l, carried);
        }
        tx.commit();
    } catch (...) {
        for (const QString& a : attached) www.detach(a);
        throw;
    }
    for (const QString& a : attached) www.detach(a);
}

void WorkFolderHold::copyLastingTables(db::Database& www, ui::Messages& notes) {
    if (lastingCopied_) return;
    lastingCopied_ = true;
    const QDir dir(programDir_);
    const QString shared = dir.filePath(folderName(1));
    if (!QFileInfo::exists(QDir(shared).filePath(QString::fromLatin1(db::Database::FileName)))) return;
    // First every folder no running program holds: what its last program registered is carried
    // back now, whichever folder this program took, so that this folder then takes it too.
    const QString own = QDir::cleanPath(folder_);
    for (int n = 2; n <= MaxFolders; ++n) {
        const QString folder = dir.filePath(folderName(n));
        if (QDir::cleanPath(folder) == own) continue;
        if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(LastSharedFolder)))) continue;
        int fd = -1;
        if (tryHold(folder, fd) != Try::Taken) continue;
        // What the carrying says concerns that folder's clerk, whose template it is: told to the
        // next program on that folder (here only when it cannot be left there).
        ui::Messages theirs;
        try {
            shareLasting(www, primary() ? QString() : shared, folder, theirs);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (!theirs.isEmpty() && !leaveNotices(folder, theirs)) notes << theirs;
        ::close(fd);
    }
    // What the carrying of this folder told while no program held it.
    if (!own.isEmpty()) notes << takeNotices(own);
    if (!primary()) {
        // Then this folder's own: what its last program registered goes back, and it takes the
        // shared tables as they now are. (A notice left here may come again from this carrying:
        // told once.)
        ui::Messages mine;
        shareLasting(www, shared, QString(), mine);
        for (const ui::Message& m : mine)
            if (!notes.contains(m)) notes << m;
    }
}

void WorkFolderHold::carryBack(db::Database& www, ui::Messages& notes) {
    if (!lastingCopied_ || fd_ < 0 || primary()) return;
    const QString shared = QDir(programDir_).filePath(folderName(1));
    if (!QFileInfo::exists(QDir(shared).filePath(QString::fromLatin1(db::Database::FileName)))) return;
    shareLasting(www, shared, QString(), notes);
}

}  // namespace pel::core

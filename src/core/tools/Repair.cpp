#include "core/tools/Repair.h"

#include "core/tools/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>
#include <memory>

namespace pel::core {

using tools::quoteIdent;
using tools::SqliteFile;
using tools::SqliteStmt;

namespace {

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();

struct SchemaEntry {
    QString type, name, table, sql;
};

// Copies the rows of one table of a damaged file into the fresh file, skipping what cannot be
// read. Rows keep their row numbers, so that a table without key keeps its order.
class TableCopier {
public:
    TableCopier(sqlite3* from, sqlite3* to, const QString& table) : from_(from), to_(to), table_(table) {}

    TableSalvage run() {
        TableSalvage s;
        s.table = table_;
        // Columns as the fresh file has them (created from the same CREATE statement).
        QStringList cols;
        {
            SqliteStmt st(to_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table_)));
            while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW)
                cols << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
        }
        if (cols.isEmpty()) {
            s.lost = -1;
            s.note = QStringLiteral("項目が読めません");
            return s;
        }
        QStringList quoted, marks;
        for (const QString& c : cols) {
            quoted << quoteIdent(c);
            marks << QStringLiteral("?");
        }
        colList_ = quoted.join(QLatin1Char(','));
        {
            SqliteStmt probe(from_, QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(quoteIdent(table_)));
            hasRowid_ = probe.ok();
        }
        insertSql_ = hasRowid_
                         ? QStringLiteral("INSERT INTO %1(_rowid_,%2) VALUES(?,%3)")
                               .arg(quoteIdent(table_), colList_, marks.join(QLatin1Char(',')))
                         : QStringLiteral("INSERT OR IGNORE INTO %1(%2) VALUES(%3)")
                               .arg(quoteIdent(table_), colList_, marks.join(QLatin1Char(',')));
        ins_ = std::make_unique<SqliteStmt>(to_, insertSql_);
        if (!ins_->ok()) {
            s.lost = -1;
            s.note = QString::fromUtf8(sqlite3_errmsg(to_));
            return s;
        }
        if (hasRowid_)
            copyByRowid(s);
        else
            copyWithoutRowid(s);
        if (duplicates_ > 0)
            s.note += (s.note.isEmpty() ? QString() : QStringLiteral("、")) +
                      QStringLiteral("%1 行はキーが重複していたため取り込めませんでした")
                          .arg(duplicates_);
        s.lost += duplicates_;
        return s;
    }

private:
    sqlite3* from_;
    sqlite3* to_;
    QString table_;
    QString colList_;
    QString insertSql_;
    bool hasRowid_ = true;
    std::unique_ptr<SqliteStmt> ins_;
    qint64 duplicates_ = 0;
    QStringList keyCols_;

    // Inserts the current row of st (columns from `first` on) into the fresh table.
    bool insertRow(sqlite3_stmt* st, int first, bool withRowid) {
        sqlite3_stmt* ins = ins_->get();
        sqlite3_reset(ins);
        sqlite3_clear_bindings(ins);
        int n = sqlite3_column_count(st);
        int p = 1;
        if (withRowid) sqlite3_bind_int64(ins, p++, sqlite3_column_int64(st, 0));
        for (int i = first; i < n; ++i) sqlite3_bind_value(ins, p++, sqlite3_column_value(st, i));
        int rc = sqlite3_step(ins);
        if (rc == SQLITE_DONE) return true;
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            ++duplicates_;
            return true;
        }
        return false;
    }

    // 0: a row at or after `at` was found (*rowid set); 1: no row at or after `at`; -1: the
    // pages there cannot be read.
    int probe(qint64 at, qint64* rowid) {
        // Every column is read, so that a row whose contents lie on a broken page counts as
        // unreadable even though its row number can be read.
        SqliteStmt st(from_, QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid >= ? ORDER BY rowid LIMIT 1")
                                 .arg(colList_, quoteIdent(table_)));
        if (!st.ok()) return -1;
        sqlite3_bind_int64(st.get(), 1, at);
        int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            *rowid = sqlite3_column_int64(st.get(), 0);
            return 0;
        }
        return rc == SQLITE_DONE ? 1 : -1;
    }

    void copyByRowid(TableSalvage& s) {
        const QString sql = QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                                .arg(colList_, quoteIdent(table_));
        QStringList ranges;
        auto finish = [&] {
            if (!ranges.isEmpty()) s.note = ranges.join(QStringLiteral("、"));
        };
        qint64 resumeAt = kMinRowid;  // where the next scan starts
        qint64 lastGood = 0;          // last row number read
        bool any = false;             // any row read so far
        for (;;) {
            SqliteStmt st(from_, sql);
            if (!st.ok()) {
                s.lost = -1;
                s.note = QString::fromUtf8(sqlite3_errmsg(from_));
                return;
            }
            sqlite3_bind_int64(st.get(), 1, resumeAt);
            int rc;
            bool readNow = false;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
                qint64 r = sqlite3_column_int64(st.get(), 0);
                if (insertRow(st.get(), 1, true)) ++s.recovered;
                lastGood = r;
                any = readNow = true;
            }
            if (rc == SQLITE_DONE) return finish();

            // The first row number that cannot be read, and where the gap began for the count.
            qint64 bad, gapStart;
            if (readNow) {
                bad = gapStart = lastGood + 1;
            } else if (resumeAt == kMinRowid) {
                // The first pages are damaged. Row numbers that the engine gives start at 1, so
                // the search for readable rows starts there.
                bad = gapStart = 1;
            } else {
                gapStart = resumeAt;  // the row found last time cannot be read whole
                bad = resumeAt + 1;
            }
            const QString before = any ? describe(lastGood) : QString();
            if (readNow && lastGood == kMaxRowid) return finish();

            // Step ahead in growing strides until something can be read again, then narrow down
            // to the first readable row number.
            qint64 found = 0;
            qint64 step = 1;
            qint64 hi = -1;
            bool reached = false;
            for (;;) {
                const qint64 x = bad > kMaxRowid - step ? kMaxRowid : bad + step;
                if (probe(x, &found) >= 0) {
                    hi = x;
                    reached = true;
                    break;
                }
                if (x == kMaxRowid) break;
                if (step <= kMaxRowid / 2) step *= 2;
            }
            if (!reached) {
                s.tailLost = true;  // nothing after the damage can be read
                ranges << between(before, QString());
                return finish();
            }
            qint64 lo = bad;  // unreadable
            if (probe(bad, &found) >= 0) hi = bad;
            while (static_cast<quint64>(hi) - static_cast<quint64>(lo) > 1) {
                const qint64 mid = lo + static_cast<qint64>((static_cast<quint64>(hi) - static_cast<quint64>(lo)) / 2);
                qint64 f = 0;
                if (probe(mid, &f) >= 0)
                    hi = mid;
                else
                    lo = mid;
            }
            if (probe(hi, &found) == 1) {
                s.tailLost = true;
                ranges << between(before, QString());
                return finish();
            }
            if (found > gapStart) s.lost += found - gapStart;
            ranges << between(before, describeSource(found));
            resumeAt = found;
        }
    }

    // The key columns that name a row for the user (the primary key, or the first column).
    QStringList keyColumns() {
        if (!keyCols_.isEmpty()) return keyCols_;
        QList<QPair<int, QString>> keys;
        QString first;
        SqliteStmt st(to_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table_)));
        while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
            QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
            if (first.isEmpty()) first = name;
            int k = sqlite3_column_int(st.get(), 5);
            if (k > 0) keys.append({k, name});
        }
        std::sort(keys.begin(), keys.end());
        for (const auto& k : keys) keyCols_ << k.second;
        if (keyCols_.isEmpty() && !first.isEmpty()) keyCols_ << first;
        return keyCols_;
    }

    // "SNo=236 Sub_No=1": the key of the row with this row number, read from db.
    QString describeIn(sqlite3* db, qint64 rowid) {
        const QStringList cols = keyColumns();
        QStringList q;
        for (const QString& c : cols) q << quoteIdent(c);
        SqliteStmt st(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                              .arg(q.join(QLatin1Char(',')), quoteIdent(table_)));
        if (!st.ok()) return {};
        sqlite3_bind_int64(st.get(), 1, rowid);
        if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
        QStringList parts;
        for (int i = 0; i < cols.size(); ++i) {
            const unsigned char* t = sqlite3_column_text(st.get(), i);
            parts << cols[i] + QLatin1Char('=') +
                         (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("NULL"));
        }
        return parts.join(QLatin1Char(' '));
    }
    QString describe(qint64 rowid) { return describeIn(to_, rowid); }
    QString describeSource(qint64 rowid) { return describeIn(from_, rowid); }

    static QString between(const QString& before, const QString& after) {
        if (before.isEmpty() && after.isEmpty()) return QStringLiteral("読めない行の位置は不明");
        if (before.isEmpty()) return QStringLiteral("%1 より前の行").arg(after);
        if (after.isEmpty()) return QStringLiteral("%1 より後の行").arg(before);
        return QStringLiteral("%1 と %2 の間の行").arg(before, after);
    }

    // Tables without row numbers: read forwards until the damage, then backwards from the end.
    void copyWithoutRowid(TableSalvage& s) {
        QStringList pk;
        {
            SqliteStmt st(from_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table_)));
            QList<QPair<int, QString>> keys;
            while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
                int k = sqlite3_column_int(st.get(), 5);
                if (k > 0)
                    keys.append({k, QString::fromUtf8(reinterpret_cast<const char*>(
                                        sqlite3_column_text(st.get(), 1)))});
            }
            std::sort(keys.begin(), keys.end());
            for (const auto& k : keys) pk << quoteIdent(k.second) + QStringLiteral(" DESC");
        }
        bool damaged = false;
        for (int pass = 0; pass < 2; ++pass) {
            QString sql = QStringLiteral("SELECT %1 FROM %2").arg(colList_, quoteIdent(table_));
            if (pass == 1) {
                if (!damaged || pk.isEmpty()) break;
                sql += QStringLiteral(" ORDER BY ") + pk.join(QLatin1Char(','));
            }
            SqliteStmt st(from_, sql);
            if (!st.ok()) {
                damaged = true;
                continue;
            }
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
                int before = sqlite3_total_changes(to_);
                if (insertRow(st.get(), 0, false) && sqlite3_total_changes(to_) != before)
                    ++s.recovered;
            }
            if (rc != SQLITE_DONE) damaged = true;
        }
        if (damaged) {
            s.tailLost = true;
            s.note = QStringLiteral("一部の行が読めません");
        }
    }
};

bool copyFileBytes(const QString& from, const QString& to, QString* error) {
    QFile::remove(to);
    QFile in(from);
    if (!in.copy(to)) {
        if (error) *error = in.errorString();
        return false;
    }
    return true;
}

QString asideName(const QString& dbFile, const QDateTime& now) {
    QString base = dbFile + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int i = 2; QFileInfo::exists(name); ++i) name = base + QStringLiteral("-%1").arg(i);
    return name;
}

void optimise(SqliteFile& db, FileRepair& r) {
    if (!db.exec(QStringLiteral("REINDEX")))
        r.failures << QStringLiteral("索引の再構築に失敗しました（%1）").arg(db.error());
    if (!db.exec(QStringLiteral("ANALYZE")) || !db.exec(QStringLiteral("VACUUM")))
        r.failures << QStringLiteral("最適化に失敗しました（%1）").arg(db.error());
}

// Rebuilds a damaged file into a fresh one and puts it in place. `db` is the damaged file, open.
void recover(SqliteFile& db, const QString& dbFile, FileRepair& r) {
    QList<SchemaEntry> schema;
    {
        SqliteStmt st(db.handle(), QStringLiteral(
                                       "SELECT type, name, tbl_name, sql FROM sqlite_schema "
                                       "WHERE sql IS NOT NULL ORDER BY rowid"));
        int rc = SQLITE_ERROR;
        while (st.ok() && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            auto text = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i)));
            };
            schema.append({text(0), text(1), text(2), text(3)});
        }
        if (!st.ok() || rc != SQLITE_DONE) {
            r.failures << QStringLiteral("テーブルの一覧が読めないため、修復できません（%1）")
                              .arg(db.lastMessage());
            return;
        }
    }

    const QString fresh = dbFile + QStringLiteral(".recovering");
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    {
        SqliteFile out;
        if (!out.open(fresh, SqliteFile::Mode::Create)) {
            r.failures << QStringLiteral("修復用のファイルを作れません（%1）").arg(out.error());
            return;
        }
        int pageSize = 0;
        {
            SqliteStmt ps(db.handle(), QStringLiteral("PRAGMA page_size"));
            if (ps.ok() && sqlite3_step(ps.get()) == SQLITE_ROW) pageSize = sqlite3_column_int(ps.get(), 0);
        }
        if (pageSize > 0) out.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
        out.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (!out.exec(QStringLiteral("BEGIN"))) {
            r.failures << out.error();
            return;
        }
        // Tables first, rows next, then indexes (built from the rows that arrived), views and
        // triggers last.
        for (const SchemaEntry& e : schema) {
            if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_"),
                                                                      Qt::CaseInsensitive))
                continue;
            if (!out.exec(e.sql)) {
                TableSalvage t;
                t.table = e.name;
                t.lost = -1;
                t.note = QStringLiteral("テーブルを作れません（%1）").arg(out.error());
                r.tables.append(t);
                continue;
            }
            TableSalvage s = TableCopier(db.handle(), out.handle(), e.name).run();
            if (s.lost != 0 || s.tailLost || !s.note.isEmpty()) r.tables.append(s);
        }
        // AUTOINCREMENT counters, so that new rows do not reuse numbers.
        {
            SqliteStmt seq(db.handle(), QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (seq.ok() && sqlite3_step(seq.get()) == SQLITE_ROW) {
                SqliteStmt put(out.handle(), QStringLiteral(
                                                 "INSERT INTO sqlite_sequence(name, seq) VALUES(?, ?)"));
                if (!put.ok()) break;
                sqlite3_bind_value(put.get(), 1, sqlite3_column_value(seq.get(), 0));
                sqlite3_bind_value(put.get(), 2, sqlite3_column_value(seq.get(), 1));
                sqlite3_step(put.get());
            }
        }
        for (const SchemaEntry& e : schema) {
            if (e.type == QLatin1String("table")) continue;
            if (!out.exec(e.sql))
                r.failures << QStringLiteral("%1 の索引 %2 を作れません（%3）").arg(e.table, e.name, out.error());
        }
        if (!out.exec(QStringLiteral("COMMIT"))) {
            r.failures << QStringLiteral("修復したデータを書き込めません（%1）").arg(out.error());
            out.close();
            QFile::remove(fresh);
            return;
        }
        QStringList problems;
        if (!out.integrityCheck(problems) || !problems.isEmpty()) {
            r.failures << QStringLiteral("修復したファイルの検査に失敗しました");
            out.close();
            QFile::remove(fresh);
            return;
        }
    }
    db.close();
    // The damaged file's journal was kept aside with it; left here it would be played back into
    // the fresh file.
    QFile::remove(dbFile + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(dbFile).constData()) != 0) {
        r.failures << QStringLiteral("修復したファイルを置き換えられません（%1）")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    r.recovered = true;
}

}  // namespace

bool FileRepair::clean() const {
    return failures.isEmpty() && tables.isEmpty() && (healthy || recovered);
}

FileRepair repairDatabaseFile(const QString& dbFile, const QDateTime& now) {
    FileRepair r;
    r.file = dbFile;
    if (!QFileInfo::exists(dbFile)) {
        r.healthy = true;
        return r;
    }
    SqliteFile db;
    if (!db.open(dbFile, SqliteFile::Mode::ReadWrite)) {
        r.failures << QStringLiteral("ファイルを開けません（%1）").arg(db.error());
        return r;
    }
    r.opened = true;
    QStringList problems;
    bool checked = db.integrityCheck(problems, 20);
    if (checked && problems.isEmpty()) {
        r.healthy = true;
        optimise(db, r);
        return r;
    }
    r.problems = problems.mid(0, 5);

    // Damaged: keep the file as it is before anything is written.
    QString aside = asideName(dbFile, now);
    QString err;
    db.close();
    if (!copyFileBytes(dbFile, aside, &err)) {
        r.failures << QStringLiteral("破損したファイルを残せないため、修復を中止しました（%1）").arg(err);
        return r;
    }
    if (QFileInfo::exists(dbFile + QStringLiteral("-journal")))
        copyFileBytes(dbFile + QStringLiteral("-journal"), aside + QStringLiteral("-journal"), &err);
    r.keptAside = aside;
    if (!db.open(dbFile, SqliteFile::Mode::ReadWrite)) {
        r.failures << QStringLiteral("ファイルを開けません（%1）").arg(db.error());
        return r;
    }
    recover(db, dbFile, r);
    return r;
}

QStringList rebuildDataFolderKeys(const QString& dbFile) {
    QStringList failures;
    if (!QFileInfo::exists(dbFile)) return failures;
    SqliteFile db;
    if (!db.open(dbFile, SqliteFile::Mode::ReadWrite)) return {db.error()};
    auto exists = [&](const QString& table) {
        QStringList v;
        db.column(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND name=%1 "
                                 "COLLATE NOCASE")
                      .arg(QLatin1Char('\'') + QString(table).replace('\'', "''") + QLatin1Char('\'')),
                  v);
        return v.isEmpty() ? QString() : v[0];
    };
    QString bumon = exists(QStringLiteral("BUMON"));
    if (!bumon.isEmpty() && !db.exec(QStringLiteral("REINDEX ") + quoteIdent(bumon)))
        failures << QStringLiteral("BUMON のキーを再構築できません（%1）").arg(db.error());
    QString mk = exists(QStringLiteral("Mkamoku"));
    if (!mk.isEmpty()) {
        if (!db.exec(QStringLiteral("REINDEX ") + quoteIdent(mk)))
            failures << QStringLiteral("Mkamoku のキーを再構築できません（%1）").arg(db.error());
        if (!db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"B_ID\",\"FlgC\",\"FlgB\",\"code\")")
                         .arg(quoteIdent(mk + QStringLiteral("_FlgCBcode")), quoteIdent(mk))))
            failures << QStringLiteral("Mkamoku の索引 FlgCBcode を作れません（%1）").arg(db.error());
    }
    return failures;
}

bool renumberWKTBL0(const QString& workDbFile, QString* error) {
    auto fail = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    SqliteFile db;
    if (!db.open(workDbFile, SqliteFile::Mode::ReadWrite)) return fail(db.error());
    QStringList names;
    if (!db.column(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND "
                                  "name='WKTBL0' COLLATE NOCASE"),
                   names))
        return fail(db.error());
    if (names.isEmpty()) return true;  // no list yet: nothing to number
    const QString t = quoteIdent(names[0]);
    QStringList keys;
    if (!db.column(QStringLiteral("SELECT renNo FROM %1 ORDER BY renNo").arg(t), keys))
        return fail(db.error());
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"))) return fail(db.error());
    // Two passes so that no two rows share a number at any moment: first out of the way, above
    // every present number, from the last row backwards; then 1, 2, 3 … from the first.
    qint64 top = 0;
    for (const QString& k : keys) top = qMax(top, k.toLongLong());
    const int n = static_cast<int>(keys.size());
    bool ok = true;
    {
        SqliteStmt up(db.handle(), QStringLiteral("UPDATE %1 SET renNo=? WHERE renNo=?").arg(t));
        ok = up.ok();
        for (int i = n - 1; ok && i >= 0; --i) {
            sqlite3_reset(up.get());
            sqlite3_bind_int64(up.get(), 1, top + 1 + i);
            sqlite3_bind_int64(up.get(), 2, keys[i].toLongLong());
            ok = sqlite3_step(up.get()) == SQLITE_DONE;
        }
        for (int i = 0; ok && i < n; ++i) {
            sqlite3_reset(up.get());
            sqlite3_bind_int64(up.get(), 1, i + 1);
            sqlite3_bind_int64(up.get(), 2, top + 1 + i);
            ok = sqlite3_step(up.get()) == SQLITE_DONE;
        }
    }
    if (!ok) {
        QString e = db.lastMessage();
        db.exec(QStringLiteral("ROLLBACK"));
        return fail(e);
    }
    if (!db.exec(QStringLiteral("COMMIT"))) {
        QString e = db.error();
        db.exec(QStringLiteral("ROLLBACK"));
        return fail(e);
    }
    return true;
}

RepairReport repairFolders(const QString& dataFolder, const QString& workFolder,
                           const QDateTime& now) {
    RepairReport rep;
    const QString dataDb = QDir(dataFolder).filePath(QStringLiteral("tables.db"));
    const QString workDb = QDir(workFolder).filePath(QStringLiteral("tables.db"));
    rep.files.append(repairDatabaseFile(dataDb, now));
    rep.keyFailures = rebuildDataFolderKeys(dataDb);
    if (QDir::cleanPath(dataFolder) != QDir::cleanPath(workFolder))
        rep.files.append(repairDatabaseFile(workDb, now));
    if (QFileInfo::exists(workDb)) rep.renumbered = renumberWKTBL0(workDb, &rep.renumberError);
    return rep;
}

QString RepairReport::problemsText() const {
    QStringList out;
    bool anyDamaged = false;
    for (const FileRepair& f : files) {
        if (f.clean() && f.healthy) continue;
        QStringList lines;
        lines << f.file;
        if (!f.healthy && f.opened) {
            anyDamaged = true;
            lines << QStringLiteral("　破損が見つかりました。");
            if (!f.keptAside.isEmpty())
                lines << QStringLiteral("　破損したファイルは %1 に残してあります。").arg(f.keptAside);
            if (f.recovered) {
                if (f.tables.isEmpty())
                    lines << QStringLiteral("　読み取れたデータで作り直しました。失われたデータはありません。");
                else
                    lines << QStringLiteral("　読み取れたデータで作り直しました。次のデータは読み取れず、失われました。");
            }
        }
        for (const TableSalvage& t : f.tables) {
            QString l = QStringLiteral("　・%1：").arg(t.table);
            if (t.lost < 0)
                l += QStringLiteral("テーブルを復旧できませんでした");
            else if (t.tailLost)
                l += QStringLiteral("%1 行を復旧、読めない部分の行を失いました").arg(t.recovered);
            else
                l += QStringLiteral("%1 行を復旧、約 %2 行を失いました").arg(t.recovered).arg(t.lost);
            if (!t.note.isEmpty()) l += QStringLiteral("（%1）").arg(t.note);
            lines << l;
        }
        for (const QString& e : f.failures) lines << QStringLiteral("　・") + e;
        out << lines.join(QLatin1Char('\n'));
    }
    if (!keyFailures.isEmpty()) {
        QStringList lines;
        for (const QString& e : keyFailures) lines << QStringLiteral("　・") + e;
        out << lines.join(QLatin1Char('\n'));
    }
    if (out.isEmpty()) return {};
    QString head = QStringLiteral("修復できなかったものがあります。");
    bool unrepaired = false;
    for (const FileRepair& f : files)
        if (!f.failures.isEmpty() || !f.tables.isEmpty()) unrepaired = true;
    if (!keyFailures.isEmpty()) unrepaired = true;
    if (!unrepaired && anyDamaged) head = QStringLiteral("破損したデータファイルを修復しました。");
    QString text = head + QStringLiteral("\n\n") + out.join(QStringLiteral("\n\n"));
    if (unrepaired)
        text += QStringLiteral("\n\n失われたデータは、障害が生じる前にバックアップをしたデータファイルで復旧させてください。");
    return text;
}

QString repairDoneMessage() {
    return QStringLiteral("データ修復及びインデックスの再構築が終わりました。");
}
QString repairErrorMessage() {
    return QStringLiteral("エラーが発生しました。ヴェルタまでご連絡ください。");
}
}  // namespace pel::core

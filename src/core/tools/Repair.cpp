#include "core/tools/Repair.h"

#include "core/tools/PageReader.h"
#include "core/tools/SqliteFile.h"
#include "platform/db/Database.h"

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

using tools::PageReader;
using tools::PageRow;
using tools::PageWalkLoss;
using tools::SqliteFile;
using tools::SqliteStmt;
using tools::StoredValue;

namespace {

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();
constexpr int kValueCut = 30;      // characters of one value shown in the report
constexpr int kValuesShown = 8;    // values of one row shown in the report

// A table of the damaged file as the repair sees it.
struct StoredTable {
    QString name;
    QString sql;   // the stored CREATE text: only ever checked and parsed, never run as it is
    qint64 root = 0;
    QList<db::FieldDef> fields;  // the stored columns in their stored order
};

QString cut(const QString& s) { return s.size() > kValueCut ? s.left(kValueCut) + QStringLiteral("…") : s; }

StoredValue valueOf(sqlite3_stmt* st, int i) {
    StoredValue v;
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        v.kind = StoredValue::Kind::Integer;
        v.i = sqlite3_column_int64(st, i);
        break;
    case SQLITE_FLOAT:
        v.kind = StoredValue::Kind::Real;
        v.d = sqlite3_column_double(st, i);
        break;
    case SQLITE_TEXT:
        v.kind = StoredValue::Kind::Text;
        v.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        break;
    case SQLITE_BLOB:
        v.kind = StoredValue::Kind::Blob;
        v.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        break;
    default: break;
    }
    return v;
}

void bindValue(sqlite3_stmt* st, int p, const StoredValue& v) {
    switch (v.kind) {
    case StoredValue::Kind::Null: sqlite3_bind_null(st, p); break;
    case StoredValue::Kind::Integer: sqlite3_bind_int64(st, p, v.i); break;
    case StoredValue::Kind::Real: sqlite3_bind_double(st, p, v.d); break;
    case StoredValue::Kind::Text: sqlite3_bind_text(st, p, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT); break;
    case StoredValue::Kind::Blob: sqlite3_bind_blob(st, p, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT); break;
    }
}

QString columnText(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

// ---- stored CREATE texts --------------------------------------------------------------------

// The scratch database allows a stored text to do nothing but create one table in itself.
int createTableOnly(void*, int action, const char* a, const char*, const char* dbName, const char*) {
    const bool mainDb = dbName && std::strcmp(dbName, "main") == 0;
    auto schemaTable = [](const char* t) {
        return t && (sqlite3_stricmp(t, "sqlite_master") == 0 || sqlite3_stricmp(t, "sqlite_schema") == 0);
    };
    switch (action) {
    case SQLITE_CREATE_TABLE: return mainDb ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_READ: return mainDb && schemaTable(a) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

// True when text holds one statement and nothing after it but blanks and comments; *stmt gets it
// prepared on db.
bool prepareSingle(sqlite3* db, const QByteArray& text, sqlite3_stmt** stmt) {
    *stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), stmt, &tail) != SQLITE_OK || !*stmt) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        return false;
    }
    if (tail && *tail) {
        sqlite3_stmt* more = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &more, nullptr);
        const bool another = rc != SQLITE_OK || more != nullptr;
        sqlite3_finalize(more);
        if (another) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
            return false;
        }
    }
    return true;
}

// Checks a stored CREATE text on a scratch database in memory: it must be exactly one CREATE TABLE
// statement that creates the table `name` and touches nothing else (no second statement, no
// ATTACH, no other database, no query). On success *fields gets its columns in order.
bool checkTableText(const QString& sql, const QString& name, QList<db::FieldDef>* fields) {
    if (!sql.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) return false;
    sqlite3* scratch = nullptr;
    if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(scratch);
        return false;
    }
    sqlite3_db_config(scratch, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(scratch, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(scratch, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(scratch, &createTableOnly, nullptr);
    sqlite3_stmt* st = nullptr;
    bool ok = prepareSingle(scratch, sql.toUtf8(), &st) && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_set_authorizer(scratch, nullptr, nullptr);
    if (ok) {
        QStringList names;
        SqliteStmt list(scratch, QStringLiteral("SELECT name FROM sqlite_schema"));
        while (list.ok() && sqlite3_step(list.get()) == SQLITE_ROW) names << columnText(list.get(), 0);
        ok = names.size() == 1 && names[0].compare(name, Qt::CaseInsensitive) == 0;
    }
    if (ok && fields) {
        fields->clear();
        SqliteStmt info(scratch, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(name)));
        while (info.ok() && sqlite3_step(info.get()) == SQLITE_ROW)
            fields->append(db::fieldFromDeclared(columnText(info.get(), 1), columnText(info.get(), 2)));
        ok = !fields->isEmpty();
    }
    sqlite3_close_v2(scratch);
    return ok;
}

// ---- copying rows -----------------------------------------------------------------------------

// Copies the rows of one table of a damaged file into the fresh file, skipping what cannot be
// read. Rows keep their row numbers, so that a table without key keeps its order.
class TableCopier {
public:
    TableCopier(sqlite3* from, sqlite3* to, const QString& table, const QStringList& columns)
        : from_(from), to_(to), table_(table), cols_(columns) {}

    // Reads through the engine (the file's table list could be read).
    TableSalvage run() {
        TableSalvage s;
        s.table = table_;
        if (!prepareInsert(s)) return s;
        {
            SqliteStmt probe(from_, QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(db::Database::quoteIdent(table_)));
            hasRowid_ = probe.ok();
        }
        if (hasRowid_)
            copyByRowid(s);
        else
            copyWithoutRowid(s);
        finishNotes(s);
        return s;
    }

    // Rows read page by page (the table list could not be read through the engine).
    TableSalvage run(const QList<PageRow>& rows, const PageWalkLoss& loss) {
        TableSalvage s;
        s.table = table_;
        if (!prepareInsert(s)) return s;
        for (const PageRow& r : rows)
            if (insertRow(r.rowid, r.values, true)) ++s.recovered;
        if (loss.badPages > 0 || loss.badCells > 0) {
            s.tailLost = true;
            s.note = QStringLiteral("読めないページ %1、読めない行 %2").arg(loss.badPages).arg(loss.badCells);
        }
        finishNotes(s);
        return s;
    }

private:
    sqlite3* from_;
    sqlite3* to_;
    QString table_;
    QStringList cols_;
    QString colList_;
    bool hasRowid_ = true;
    std::unique_ptr<SqliteStmt> ins_;         // with the row number
    std::unique_ptr<SqliteStmt> insNoRowid_;  // without it, when the number is taken
    qint64 rejected_ = 0;
    QStringList clashes_;
    QStringList keyCols_;

    bool prepareInsert(TableSalvage& s) {
        if (cols_.isEmpty()) {
            s.lost = -1;
            s.note = QStringLiteral("項目が読めません");
            return false;
        }
        QStringList quoted, marks;
        for (const QString& c : cols_) {
            quoted << db::Database::quoteIdent(c);
            marks << QStringLiteral("?");
        }
        colList_ = quoted.join(QLatin1Char(','));
        ins_ = std::make_unique<SqliteStmt>(to_, QStringLiteral("INSERT INTO %1(_rowid_,%2) VALUES(?,%3)")
                                                     .arg(db::Database::quoteIdent(table_), colList_, marks.join(QLatin1Char(','))));
        insNoRowid_ = std::make_unique<SqliteStmt>(to_, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                                            .arg(db::Database::quoteIdent(table_), colList_, marks.join(QLatin1Char(','))));
        if (!ins_->ok() || !insNoRowid_->ok()) {
            s.lost = -1;
            s.note = QString::fromUtf8(sqlite3_errmsg(to_));
            return false;
        }
        return true;
    }

    void finishNotes(TableSalvage& s) {
        if (!clashes_.isEmpty()) {
            s.clashes = clashes_;
            s.lost += clashes_.size();
            s.note += (s.note.isEmpty() ? QString() : QStringLiteral("、")) +
                      QStringLiteral("%1 行はキーが既に復旧した行と重複しています").arg(clashes_.size());
        }
        if (rejected_ > 0) {
            s.lost += rejected_;
            s.note += (s.note.isEmpty() ? QString() : QStringLiteral("、")) +
                      QStringLiteral("%1 行は書き込めませんでした").arg(rejected_);
        }
    }

    int step(SqliteStmt& ins, qint64 rowid, const QList<StoredValue>& vals, bool withRowid) {
        sqlite3_stmt* st = ins.get();
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        int p = 1;
        if (withRowid) sqlite3_bind_int64(st, p++, rowid);
        for (int i = 0; i < cols_.size() && i < vals.size(); ++i) bindValue(st, p + i, vals[i]);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc;
    }

    // True when the fresh table holds exactly this row under this row number already (a damaged
    // tree that leads to the same page twice).
    bool alreadyThere(qint64 rowid, const QList<StoredValue>& vals) {
        SqliteStmt st(to_, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(colList_, db::Database::quoteIdent(table_)));
        if (!st.ok()) return false;
        sqlite3_bind_int64(st.get(), 1, rowid);
        if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
        for (int i = 0; i < cols_.size(); ++i) {
            const StoredValue have = valueOf(st.get(), i);
            const StoredValue want = i < vals.size() ? vals[i] : StoredValue();
            if (have.kind != want.kind || have.i != want.i || have.bytes != want.bytes ||
                (have.kind == StoredValue::Kind::Real && have.d != want.d))
                return false;
        }
        return true;
    }

    // Inserts one row; false when it was not written (a key clash is kept in the report, a row
    // read a second time is passed over).
    bool insertRow(qint64 rowid, const QList<StoredValue>& vals, bool withRowid) {
        int rc = step(withRowid ? *ins_ : *insNoRowid_, rowid, vals, withRowid);
        if (rc == SQLITE_CONSTRAINT_ROWID) {
            if (alreadyThere(rowid, vals)) return false;
            // Two different rows under one number (the damaged tree held it twice): the second
            // one gets a new number.
            rc = step(*insNoRowid_, rowid, vals, false);
        }
        if (rc == SQLITE_DONE) return true;
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
            clashes_ << clashText(vals);
        else
            ++rejected_;
        return false;
    }

    QStringList keyColumns() {
        if (!keyCols_.isEmpty()) return keyCols_;
        QList<QPair<int, QString>> keys;
        QString first;
        SqliteStmt st(to_, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(table_)));
        while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
            QString name = columnText(st.get(), 1);
            if (first.isEmpty()) first = name;
            int k = sqlite3_column_int(st.get(), 5);
            if (k > 0) keys.append({k, name});
        }
        std::sort(keys.begin(), keys.end());
        for (const auto& k : keys) keyCols_ << k.second;
        if (keyCols_.isEmpty() && !first.isEmpty()) keyCols_ << first;
        return keyCols_;
    }

    static QString rowText(const QStringList& cols, const QList<StoredValue>& vals) {
        QStringList parts;
        for (int i = 0; i < cols.size() && i < vals.size(); ++i) {
            if (vals[i].kind == StoredValue::Kind::Null) continue;
            if (parts.size() == kValuesShown) {
                parts << QStringLiteral("…");
                break;
            }
            parts << cols[i] + QLatin1Char('=') + cut(vals[i].toString());
        }
        return parts.join(QLatin1Char(' '));
    }

    // "キー SNo=500 Sub_No=1：残した行［…］／重複した行［…］": both rows of a key clash.
    QString clashText(const QList<StoredValue>& vals) {
        const QStringList keys = keyColumns();
        QStringList where, keyText;
        QList<StoredValue> keyVals;
        for (const QString& k : keys) {
            int at = -1;
            for (int j = 0; j < cols_.size(); ++j)
                if (cols_[j].compare(k, Qt::CaseInsensitive) == 0) at = j;
            StoredValue v = at >= 0 && at < vals.size() ? vals[at] : StoredValue();
            where << db::Database::quoteIdent(k) + QStringLiteral(" IS ?");
            keyText << k + QLatin1Char('=') + cut(v.toString());
            keyVals << v;
        }
        QString kept;
        SqliteStmt st(to_, QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                               .arg(colList_, db::Database::quoteIdent(table_), where.join(QStringLiteral(" AND "))));
        if (st.ok()) {
            for (int i = 0; i < keyVals.size(); ++i) bindValue(st.get(), i + 1, keyVals[i]);
            if (sqlite3_step(st.get()) == SQLITE_ROW) {
                QList<StoredValue> k;
                for (int i = 0; i < cols_.size(); ++i) k << valueOf(st.get(), i);
                kept = rowText(cols_, k);
            }
        }
        return QStringLiteral("キー %1：残した行［%2］／重複した行［%3］")
            .arg(keyText.join(QLatin1Char(' ')), kept, rowText(cols_, vals));
    }

    QList<StoredValue> readRow(sqlite3_stmt* st, int first) {
        QList<StoredValue> vals;
        const int n = sqlite3_column_count(st);
        for (int i = first; i < n; ++i) vals << valueOf(st, i);
        return vals;
    }

    // 0: a row at or after `at` was found and read whole (*rowid set); 1: no row at or after
    // `at`; -1: the pages there cannot be read, or the damaged tree answered with a row below
    // `at`, which counts as unreadable so that the search always moves forward.
    int probe(qint64 at, qint64* rowid) {
        // Every column is read, so that a row whose contents lie on a broken page counts as
        // unreadable even though its row number can be read.
        SqliteStmt st(from_, QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid >= ? ORDER BY rowid LIMIT 1")
                                 .arg(colList_, db::Database::quoteIdent(table_)));
        if (!st.ok()) return -1;
        sqlite3_bind_int64(st.get(), 1, at);
        int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            *rowid = sqlite3_column_int64(st.get(), 0);
            return *rowid >= at ? 0 : -1;
        }
        return rc == SQLITE_DONE ? 1 : -1;
    }

    // Reads the table in row-number order. After damage the scan resumes at the next readable
    // row found by probing; every row taken has a larger number than the one before, and every
    // resumption starts past the last, so the scan ends after at most a few probes per row.
    void copyByRowid(TableSalvage& s) {
        const QString sql = QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                                .arg(colList_, db::Database::quoteIdent(table_));
        QStringList ranges;
        auto finish = [&] {
            if (!ranges.isEmpty()) s.note = ranges.join(QStringLiteral("、"));
        };
        qint64 resumeAt = kMinRowid;  // where the next scan starts
        qint64 lastGood = 0;          // last row number read
        bool any = false;             // any row read so far
        qint64 behind = 0;            // rows met at or below lastGood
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
                const qint64 r = sqlite3_column_int64(st.get(), 0);
                // A damaged tree can answer with a row below the one asked for, or lead back to
                // rows read already. Such rows are taken when they are new; once more of them
                // came than there are rows, the tree goes round in circles: damage here.
                if (any && r <= lastGood) {
                    if (++behind > s.recovered + 1000) {
                        rc = SQLITE_CORRUPT;
                        break;
                    }
                    if (insertRow(r, readRow(st.get(), 1), true)) ++s.recovered;
                    continue;
                }
                if (insertRow(r, readRow(st.get(), 1), true)) ++s.recovered;
                lastGood = r;
                any = readNow = true;
            }
            if (rc == SQLITE_DONE) return finish();

            if (resumeAt == kMaxRowid) return finish();
            // The first row number that cannot be read, and where the gap began for the count.
            qint64 bad, gapStart;
            if (readNow) {
                if (lastGood == kMaxRowid) return finish();
                bad = gapStart = lastGood + 1;
            } else if (resumeAt == kMinRowid) {
                // The first pages are damaged. Row numbers that the engine gives start at 1, so
                // the search for readable rows starts there.
                bad = gapStart = 1;
            } else {
                gapStart = resumeAt;  // the row found last time cannot be read whole
                bad = resumeAt + 1;
            }
            // Every resumption starts past the one before: each one costs a row found by probing.
            if (resumeAt != kMinRowid && bad <= resumeAt) bad = resumeAt + 1;
            if (gapStart > bad) gapStart = bad;
            const QString before = any ? describe(lastGood) : QString();

            // Step ahead in growing strides until something can be read again, then narrow down
            // to the first readable row number.
            qint64 found = 0;
            qint64 step = 1;
            qint64 hi = -1;
            bool reached = false;
            if (probe(bad, &found) == 0) {
                hi = bad;
                reached = true;
            }
            while (!reached) {
                const qint64 x = bad > kMaxRowid - step ? kMaxRowid : bad + step;
                const int p = probe(x, &found);
                if (p == 1) break;  // nothing after x: the rest is lost
                if (p == 0) {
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
            while (hi > lo && static_cast<quint64>(hi) - static_cast<quint64>(lo) > 1) {
                const qint64 mid = lo + static_cast<qint64>((static_cast<quint64>(hi) - static_cast<quint64>(lo)) / 2);
                qint64 f = 0;
                if (probe(mid, &f) == 0)
                    hi = mid;
                else
                    lo = mid;
            }
            if (probe(hi, &found) != 0) {
                s.tailLost = true;
                ranges << between(before, QString());
                return finish();
            }
            if (found > gapStart) s.lost += found - gapStart;
            ranges << between(before, describeSource(found));
            resumeAt = found;  // always past the last row read
        }
    }

    // "SNo=236 Sub_No=1": the key of the row with this row number, read from db.
    QString describeIn(sqlite3* db, qint64 rowid) {
        const QStringList cols = keyColumns();
        QStringList q;
        for (const QString& c : cols) q << db::Database::quoteIdent(c);
        SqliteStmt st(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                              .arg(q.join(QLatin1Char(',')), db::Database::quoteIdent(table_)));
        if (!st.ok()) return {};
        sqlite3_bind_int64(st.get(), 1, rowid);
        if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
        QStringList parts;
        for (int i = 0; i < cols.size(); ++i) {
            const unsigned char* t = sqlite3_column_text(st.get(), i);
            parts << cols[i] + QLatin1Char('=') +
                         (t ? cut(QString::fromUtf8(reinterpret_cast<const char*>(t))) : QStringLiteral("NULL"));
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
            SqliteStmt st(from_, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(table_)));
            QList<QPair<int, QString>> keys;
            while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
                int k = sqlite3_column_int(st.get(), 5);
                if (k > 0) keys.append({k, columnText(st.get(), 1)});
            }
            std::sort(keys.begin(), keys.end());
            for (const auto& k : keys) pk << db::Database::quoteIdent(k.second) + QStringLiteral(" DESC");
        }
        bool damaged = false;
        for (int pass = 0; pass < 2; ++pass) {
            QString sql = QStringLiteral("SELECT %1 FROM %2").arg(colList_, db::Database::quoteIdent(table_));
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
            const QStringList seenBefore = clashes_;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
                if (insertRow(0, readRow(st.get(), 0), false)) ++s.recovered;
            // The backward pass meets the rows of the forward pass again: those are no clashes.
            if (pass == 1) clashes_ = seenBefore;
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

// ---- the fresh file ---------------------------------------------------------------------------

// The table list through the engine; false when it cannot be read.
bool readTableList(SqliteFile& db, QList<StoredTable>& out) {
    SqliteStmt st(db.handle(), QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type='table' ORDER BY rowid"));
    int rc = SQLITE_ERROR;
    while (st.ok() && (rc = sqlite3_step(st.get())) == SQLITE_ROW)
        out.append({columnText(st.get(), 0), columnText(st.get(), 1), 0, {}});
    if (!st.ok() || rc != SQLITE_DONE) return false;
    for (StoredTable& t : out) {
        // The engine has parsed the stored text already: its column list is read, not run.
        SqliteStmt info(db.handle(), QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(t.name)));
        while (info.ok() && sqlite3_step(info.get()) == SQLITE_ROW)
            t.fields.append(db::fieldFromDeclared(columnText(info.get(), 1), columnText(info.get(), 2)));
    }
    return true;
}

// Creates the table in the fresh file: from the catalogue when it knows the table (adding any
// column the file has beyond it), else from the checked stored text. False with *why set.
bool createFresh(db::Database& fresh, schema::Folder folder, StoredTable& t, QString* why) {
    if (const db::TableDef* known = schema::findTable(folder, t.name)) {
        db::TableDef def = *known;
        def.name = t.name;
        if (t.fields.isEmpty()) t.fields = def.fields;  // the stored text was lost: its layout is the catalogue's
        try {
            fresh.createTable(def);
            for (const db::FieldDef& f : t.fields)
                if (!def.hasField(f.name)) fresh.addColumn(t.name, f);
        } catch (const std::exception& e) {
            *why = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }
    QList<db::FieldDef> parsed;
    if (!checkTableText(t.sql, t.name, &parsed)) {
        *why = QStringLiteral("ファイルにあるテーブルの定義が CREATE TABLE 文一つではないため、使いません");
        return false;
    }
    if (t.fields.isEmpty()) t.fields = parsed;
    sqlite3_stmt* st = nullptr;
    const bool ok = prepareSingle(fresh.handle(), t.sql.toUtf8(), &st) && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    if (!ok) *why = QString::fromUtf8(sqlite3_errmsg(fresh.handle()));
    return ok;
}

QStringList fieldNames(const QList<db::FieldDef>& fields) {
    QStringList n;
    for (const db::FieldDef& f : fields) n << f.name;
    return n;
}

bool isInternal(const QString& name) {
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("_meta"), Qt::CaseInsensitive) == 0;
}

// Rebuilds a damaged file into a fresh one and puts it in place. `db` is the damaged file, open.
void recover(SqliteFile& db, const QString& dbFile, schema::Folder folder, FileRepair& r,
             const RepairProgress& progress) {
    QList<StoredTable> tables;
    PageReader pages;
    const bool byEngine = readTableList(db, tables);
    PageWalkLoss listLoss;
    QList<tools::PageSchemaEntry> pageList;
    if (!byEngine) {
        tables.clear();
        if (!pages.open(dbFile)) {
            r.failures << QStringLiteral("テーブルの一覧が読めないため、修復できません（%1）").arg(db.lastMessage());
            return;
        }
        pageList = pages.schema(&listLoss);
        for (const tools::PageSchemaEntry& e : pageList) {
            if (e.type != QLatin1String("table")) continue;
            StoredTable t{e.name, e.sql, e.rootPage, {}};
            // Only the column list of the stored text is used, and only when the text is one plain
            // CREATE TABLE statement.
            checkTableText(t.sql, t.name, &t.fields);
            tables.append(t);
        }
        if (tables.isEmpty()) {
            r.failures << QStringLiteral("テーブルの一覧が読めないため、修復できません（%1）").arg(db.lastMessage());
            return;
        }
    }

    // The fresh file is made in a folder of its own beside the damaged one, through the database
    // layer, and moved into place when it is whole.
    const QString freshDir = dbFile + QStringLiteral(".recovering");
    QDir(freshDir).removeRecursively();
    const QString fresh = freshDir + QLatin1Char('/') + QLatin1String(db::Database::FileName);
    {
        db::Database out;
        try {
            out.open(freshDir);
            int pageSize = pages.isOpen() ? pages.pageSize() : 0;
            if (!pageSize) {
                SqliteStmt ps(db.handle(), QStringLiteral("PRAGMA page_size"));
                if (ps.ok() && sqlite3_step(ps.get()) == SQLITE_ROW) pageSize = sqlite3_column_int(ps.get(), 0);
            }
            if (pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0)
                out.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
            db::Transaction tr(out);
            QList<StoredTable> made;
            for (StoredTable& t : tables) {
                if (isInternal(t.name)) continue;
                QString why;
                if (!createFresh(out, folder, t, &why)) {
                    TableSalvage s;
                    s.table = t.name;
                    s.lost = -1;
                    s.note = QStringLiteral("テーブルを作れません（%1）").arg(why);
                    r.tables.append(s);
                    continue;
                }
                made.append(t);
            }
            int done = 0;
            for (const StoredTable& t : made) {
                TableCopier copier(db.handle(), out.handle(), t.name, fieldNames(t.fields));
                TableSalvage s;
                if (byEngine) {
                    s = copier.run();
                } else {
                    PageWalkLoss loss;
                    const QList<PageRow> rows = pages.rows(t.root, &loss);
                    s = copier.run(rows, loss);
                }
                if (s.lost != 0 || s.tailLost || !s.note.isEmpty()) r.tables.append(s);
                if (progress) progress(++done, int(made.size()));
            }
            // The format markers of the tables and the AUTOINCREMENT counters, so that new rows
            // do not reuse numbers.
            auto storedRows = [&](const QString& name, const QString& sql, int columns) {
                QList<QList<StoredValue>> out;
                if (byEngine) {
                    SqliteStmt st(db.handle(), sql);
                    while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
                        QList<StoredValue> v;
                        for (int i = 0; i < columns; ++i) v << valueOf(st.get(), i);
                        out << v;
                    }
                } else {
                    for (const tools::PageSchemaEntry& e : pageList)
                        if (e.type == QLatin1String("table") && e.name.compare(name, Qt::CaseInsensitive) == 0)
                            for (const PageRow& row : pages.rows(e.rootPage))
                                if (row.values.size() >= columns) out << row.values.mid(0, columns);
                }
                return out;
            };
            for (const auto& m : storedRows(QStringLiteral("_meta"), QStringLiteral("SELECT name, format FROM _meta"), 2))
                if (out.tableExists(m[0].toString())) out.setFormatVersion(m[0].toString(), m[1].toString());
            for (const auto& q : storedRows(QStringLiteral("sqlite_sequence"),
                                            QStringLiteral("SELECT name, seq FROM sqlite_sequence"), 2)) {
                SqliteStmt up(out.handle(), QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"));
                if (!up.ok() || q[1].kind != StoredValue::Kind::Integer) continue;
                bindValue(up.get(), 1, q[1]);
                bindValue(up.get(), 2, q[0]);
                sqlite3_step(up.get());
            }
            if (!byEngine && listLoss.badPages + listLoss.badCells > 0) {
                QStringList missing;
                for (const db::TableDef& def : schema::catalogue(folder)) {
                    bool found = false;
                    for (const StoredTable& t : tables) found |= t.name.compare(def.name, Qt::CaseInsensitive) == 0;
                    if (!found) missing << def.name;
                }
                // Tables whose entry was on a lost page are gone with their rows; those of the
                // catalogue can be named.
                r.failures << (missing.isEmpty()
                                   ? QStringLiteral("テーブルの一覧の一部が読めないため、そこにあったテーブルは復旧できませんでした")
                                   : QStringLiteral("テーブルの一覧の一部が読めないため、次のテーブルは見つかりませんでした：%1")
                                         .arg(missing.join(QStringLiteral("、"))));
            }
            tr.commit();
            const QStringList problems = out.integrityCheck();
            if (!problems.isEmpty()) {
                r.failures << QStringLiteral("修復したファイルの検査に失敗しました");
                out.close();
                QDir(freshDir).removeRecursively();
                return;
            }
            out.close();
        } catch (const std::exception& e) {
            r.failures << QStringLiteral("修復したデータを書き込めません（%1）").arg(QString::fromUtf8(e.what()));
            out.close();
            QDir(freshDir).removeRecursively();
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
    QDir(freshDir).removeRecursively();
    r.recovered = true;
}

}  // namespace

bool FileRepair::clean() const {
    return failures.isEmpty() && tables.isEmpty() && (healthy || recovered);
}

FileRepair repairDatabaseFile(const QString& dbFile, const QDateTime& now, schema::Folder folder,
                              const RepairProgress& progress) {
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
    recover(db, dbFile, folder, r, progress);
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
    if (!bumon.isEmpty() && !db.exec(QStringLiteral("REINDEX ") + db::Database::quoteIdent(bumon)))
        failures << QStringLiteral("BUMON のキーを再構築できません（%1）").arg(db.error());
    QString mk = exists(QStringLiteral("Mkamoku"));
    if (!mk.isEmpty()) {
        if (!db.exec(QStringLiteral("REINDEX ") + db::Database::quoteIdent(mk)))
            failures << QStringLiteral("Mkamoku のキーを再構築できません（%1）").arg(db.error());
        if (!db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"B_ID\",\"FlgC\",\"FlgB\",\"code\")")
                         .arg(db::Database::quoteIdent(mk + QStringLiteral("_FlgCBcode")), db::Database::quoteIdent(mk))))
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
    const QString t = db::Database::quoteIdent(names[0]);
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
                           const QDateTime& now, const RepairProgress& progress) {
    RepairReport rep;
    const QString dataDb = QDir(dataFolder).filePath(QStringLiteral("tables.db"));
    const QString workDb = QDir(workFolder).filePath(QStringLiteral("tables.db"));
    rep.files.append(repairDatabaseFile(dataDb, now, schema::Folder::Data, progress));
    rep.keyFailures = rebuildDataFolderKeys(dataDb);
    if (QDir::cleanPath(dataFolder) != QDir::cleanPath(workFolder))
        rep.files.append(repairDatabaseFile(workDb, now, schema::Folder::Work, progress));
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
            for (const QString& c : t.clashes) lines << QStringLiteral("　　") + c;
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

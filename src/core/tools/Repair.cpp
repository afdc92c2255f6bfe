#include "core/tools/Repair.h"

#include "core/schema/RatioTable.h"
#include "core/tools/HotJournal.h"
#include "core/tools/LockSettle.h"
#include "core/tools/PageReader.h"
#include "core/tools/ReadBudget.h"
#include "core/tools/RepairProof.h"
#include "core/tools/Witness.h"
#include "platform/db/Database.h"
#include "platform/db/DiskFull.h"
#include "platform/db/SchemaText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <tuple>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

namespace pel::core {

using tools::PageReader;
using tools::ReadBudget;
using tools::PageRow;
using tools::PageWalkLoss;
using tools::StoredValue;
using db::Statement;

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

StoredValue valueOf(const Statement& st, int i) {
    StoredValue v;
    switch (st.stored(i)) {
    case Statement::Stored::Integer:
        v.kind = StoredValue::Kind::Integer;
        v.i = st.toInt(i);
        break;
    case Statement::Stored::Real:
        v.kind = StoredValue::Kind::Real;
        v.d = st.toDouble(i);
        break;
    case Statement::Stored::Text:
    case Statement::Stored::Blob: {
        v.kind = st.stored(i) == Statement::Stored::Text ? StoredValue::Kind::Text : StoredValue::Kind::Blob;
        const std::string_view b = st.utf8(i);
        v.bytes = QByteArray(b.data(), qsizetype(b.size()));
        break;
    }
    case Statement::Stored::Null: break;
    }
    return v;
}

void bindValue(Statement& st, int p, const StoredValue& v) {
    const std::string_view bytes(v.bytes.constData(), size_t(v.bytes.size()));
    switch (v.kind) {
    case StoredValue::Kind::Null: st.bindNull(p); break;
    case StoredValue::Kind::Integer: st.bindInt(p, v.i); break;
    case StoredValue::Kind::Real: st.bindDouble(p, v.d); break;
    case StoredValue::Kind::Text: st.bindUtf8(p, bytes); break;
    case StoredValue::Kind::Blob: st.bindBlob(p, bytes); break;
    }
}

// A value as the report shows it: its text, NULL named.
QString shownText(const Statement& st, int i) {
    if (st.isNull(i)) return QStringLiteral("NULL");
    const std::string_view b = st.utf8(i);
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}

// One step of a read over a damaged file: an unreadable page ends the loop, not the repair.
enum class Step { Row, Done, Failed };
Step step(Statement& st) {
    try {
        return st.next() ? Step::Row : Step::Done;
    } catch (const db::DbError&) {
        return Step::Failed;
    }
}

// A statement on the damaged file; empty when it cannot even be prepared there.
std::optional<Statement> tryPrepare(db::Database& db, const QString& sql) {
    try {
        return Statement(db, sql);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

qint64 fileBytes(const QString& file) { return QFileInfo(file).size(); }

// A write to the fresh file that failed because the disk (or the file system) refused it: the
// fresh file cannot be made at all, and no row or table is to blame.
bool cannotWrite(const db::DbError& e) {
    const int primary = e.sqliteCode() & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

// Why a step that failed left the file as it was, when the want is the machine's, not the file's:
// no room, no memory, or a file or folder that cannot be read or written (a read-only file
// system, a file without the rights). None for anything else.
RepairStop stopOf(int sqliteCode) {
    switch (sqliteCode & 0xff) {
    case SQLITE_FULL: return RepairStop::DiskFull;
    case SQLITE_NOMEM: return RepairStop::Memory;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return RepairStop::NoAccess;
    default: return RepairStop::None;
    }
}
// Why a step failed, as the report gives it: a full disk in the same words wherever it struck
// (what to do about it closes the report, once).
QString whyFailed(const db::DbError& e) {
    return stopOf(e.sqliteCode()) == RepairStop::DiskFull ? repairtext::diskFullWord() : e.message();
}
RepairStop stopOfErrno(int code) {
    if (code == ENOSPC || code == EDQUOT) return RepairStop::DiskFull;
    if (code == ENOMEM) return RepairStop::Memory;
    if (code == EACCES || code == EPERM || code == EROFS) return RepairStop::NoAccess;
    return RepairStop::None;
}

// The column of a table that is its row number under another name (a single INTEGER PRIMARY
// KEY): its value is the row number and the record holds NULL for it. -1 when there is none.
int rowidColumn(db::Database& db, const QString& table, const QStringList& columns) {
    QStringList keys;
    QString keyType;
    auto st = tryPrepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(table)));
    while (st && step(*st) == Step::Row)
        if (st->toInt(5) > 0) {
            keys << st->toString(1);
            keyType = st->toString(2);
        }
    if (keys.size() != 1 || keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0) return -1;
    // A key with an index of its own is no row number (a table without row numbers, or a key
    // declared descending).
    auto indexes = tryPrepare(db, QStringLiteral("PRAGMA index_list(%1)").arg(db::Database::quoteIdent(table)));
    if (!indexes) return -1;
    while (step(*indexes) == Step::Row)
        if (indexes->toString(3) == QLatin1String("pk")) return -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(keys[0], Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The same for a table of the catalogue.
int rowidColumn(const db::TableDef& def) {
    if (def.key.size() != 1) return -1;
    const int at = def.fieldIndex(def.key[0]);
    if (at < 0) return -1;
    const db::FieldType t = def.fields[at].type;
    return t == db::FieldType::Integer || t == db::FieldType::AutoInc ? at : -1;
}

// Whether a stored value can be a value the program writes into the field.
bool valueFits(const db::FieldDef& f, const StoredValue& v) {
    using K = StoredValue::Kind;
    switch (v.kind) {
    case K::Null: return true;
    case K::Integer:
    case K::Real: return f.isNumeric() || f.type == db::FieldType::Blob;
    case K::Text:
        if (v.bytes.isEmpty()) return true;
        // The program writes no NUL into a text: one read there is a record whose bytes were
        // partly lost (a page torn, its end zeros), whose values it never held.
        if (f.type != db::FieldType::Blob && v.bytes.contains('\0')) return false;
        if (f.type == db::FieldType::Date)
            return QDate::fromString(QString::fromLatin1(v.bytes.left(10)), Qt::ISODate).isValid();
        return f.type == db::FieldType::VarChar || f.type == db::FieldType::Char || f.type == db::FieldType::Blob;
    case K::Blob: return f.type == db::FieldType::Blob;
    }
    return false;
}

// Whether a row read from a leaf no tree leads to can be a row of a table of this layout. A
// record may hold fewer values than the table has columns (written before columns were added)
// unless `whole`; the row-number column holds NULL.
bool rowFits(const QList<db::FieldDef>& fields, int rowidCol, const PageRow& row, bool whole) {
    const auto n = row.values.size();
    if (n == 0 || n > fields.size() || (whole && n != fields.size())) return false;
    if (rowidCol >= 0 && rowidCol < n && row.values[rowidCol].kind != StoredValue::Kind::Null) return false;
    for (int i = 0; i < n; ++i)
        if (!valueFits(fields[i], row.values[i])) return false;
    return true;
}

// Whether a row number lies in a part of a tree that could not be read.
bool inLostPlace(const PageWalkLoss& loss, qint64 rowid) {
    for (const tools::LostRows& p : loss.places)
        if ((p.loOpen || rowid > p.lo) && (p.hiOpen || rowid <= p.hi)) return true;
    return false;
}

// Whether two records of a table hold the same values (a record written before columns were
// added holds fewer: those read as NULL).
bool sameStored(const QList<db::FieldDef>& fields, const QList<StoredValue>& a, const QList<StoredValue>& b) {
    for (qsizetype i = 0; i < qMax(qMax(a.size(), b.size()), fields.size()); ++i) {
        const StoredValue x = i < a.size() ? a[i] : StoredValue(), y = i < b.size() ? b[i] : StoredValue();
        if (x.kind != y.kind || x.i != y.i || x.bytes != y.bytes || (x.kind == StoredValue::Kind::Real && x.d != y.d))
            return false;
    }
    return true;
}

// ---- copying rows -----------------------------------------------------------------------------

// Copies the rows of one table of a damaged file into the fresh file, skipping what cannot be
// read. Rows keep their row numbers, so that a table without key keeps its order.
class TableCopier {
public:
    TableCopier(db::Database& from, db::Database& to, const QString& table, const QStringList& columns)
        : from_(from), to_(to), table_(table), cols_(columns) {}

    // A table without row numbers, read through the engine under `budget`.
    TableSalvage runWithoutRowid(ReadBudget& budget) {
        TableSalvage s;
        s.table = table_;
        if (!prepareInsert(s)) return s;
        budget_ = &budget;
        copyWithoutRowid(s);
        budget_ = nullptr;
        finishNotes(s);
        return s;
    }

    // Rows read page by page are written as they are read: begin, then each row of the table's
    // tree (`take`) and each row of leaves found in the places the tree could not read that no
    // page of it led to any more (`takeStray`: a row already read from the tree wins), then
    // `finish` with the places of the tree that could not be read. `mostRows` is the most rows
    // the whole file could hold; `counted`: every page of the file is accounted for. False from
    // begin when the table cannot take rows (told in s).
    bool begin(TableSalvage& s) {
        s.table = table_;
        return prepareInsert(s);
    }
    void take(const PageRow& r, TableSalvage& s) {
        if (insertRow(r.rowid, r.values, true)) ++s.recovered;
    }
    void takeStray(const PageRow& r, TableSalvage& s) {
        if (insertStray(r)) ++s.recovered;
    }
    // Whether the fresh table holds a row under this number.
    bool holds(qint64 rowid) {
        if (!taken_)
            taken_ = tryPrepare(to_, QStringLiteral("SELECT 1 FROM %1 WHERE rowid=?").arg(db::Database::quoteIdent(table_)));
        if (!taken_) return false;
        taken_->bindInt(1, rowid);
        const bool there = step(*taken_) == Step::Row;
        taken_->reset();
        return there;
    }
    void finish(TableSalvage& s, const PageWalkLoss& loss, qint64 mostRows, bool counted) {
        reportLoss(s, loss, mostRows, counted);
        finishNotes(s);
    }

    // The rows the table's indexes name that are neither back in it nor kept apart as maybe its
    // (rows read but not written among them): lost, each by the vote of the file's witnesses.
    // An index that names the row votes for it; an index that names every live row (read whole,
    // or found among the pages and naming every row that came back) and does not name it votes
    // against; so does the table's own tree where it read the row's place (`places`: the places
    // it could not read; null for a table found by its layout, whose tree votes only where a
    // whole tree of its own found by itself read the place, `foundTreeRead`). More for than
    // against (and, where any vote against, than those and the indexes that could not vote
    // together): a lost row, counted, whether or not the tree read whole (a leaf written back as
    // it was before rows were saved on it holds a whole tree without them). Fewer, but as many
    // as against: whether it was lost cannot be told, and the report says the number is not
    // known (two index pages written back as they were before rows were deleted name those rows
    // still). Fewer for than against: a stale index, no loss. With an index that names every
    // live row, the rows so counted are the whole loss.
    // `fewReplaced`: no more than two pages of the file lost what they held where no tree leads.
    void countByWitness(TableSalvage& s, const tools::TableWitness& w, const QSet<qint64>& apart,
                        const PageWalkLoss* places, bool fewReplaced, const std::function<bool(qint64)>& doubted = {},
                        const std::function<bool(qint64)>& foundTreeRead = {}) {
        QList<qint64> back;
        if (auto st = tryPrepare(to_, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(db::Database::quoteIdent(table_))))
            while (step(*st) == Step::Row) back << st->toInt(0);
        auto names = [](const tools::IndexKeys& ix, qint64 id) {
            return std::binary_search(ix.entries.cbegin(), ix.entries.cend(), qMakePair(id, quint64(0)),
                                      [](const QPair<qint64, quint64>& a, const QPair<qint64, quint64>& b) { return a.first < b.first; });
        };
        // Which indexes name every live row. One found among the pages does once it names every
        // row that came back: a part of an index whose upper page was lost names fewer, unless
        // the rows of the parts lost with it were lost too (three pages at the least: the upper
        // page, a part, a leaf).
        QList<bool> whole;
        for (const tools::IndexKeys& ix : w.indexes) {
            bool all = ix.whole;
            if (!all && ix.found && ix.mayBeWhole && fewReplaced && !back.isEmpty())
                all = std::all_of(back.cbegin(), back.cend(), [&](qint64 id) { return names(ix, id); });
            whole << all;
        }
        const bool anyWhole = whole.contains(true);
        const QList<qint64> named = w.rowids();
        qint64 missing = 0, maybeApart = 0;
        bool undecided = false;
        auto it = back.cbegin();
        for (qint64 id : named) {
            while (it != back.cend() && *it < id) ++it;
            if (it != back.cend() && *it == id) continue;
            // A row kept apart under its number may be it, or another table's of the same key.
            if (apart.contains(id)) {
                ++maybeApart;
                continue;
            }
            int votesFor = 0, against = 0, silent = 0;
            for (qsizetype i = 0; i < w.indexes.size(); ++i) {
                if (names(w.indexes[i], id)) ++votesFor;
                else if (whole[i]) ++against;
                else ++silent;
            }
            const bool treeRead = places ? !inLostPlace(*places, id) : foundTreeRead && foundTreeRead(id);
            if (treeRead && !notWritten_.contains(id)) ++against;
            // Where the indexes named rows a tree read whole does not hold, some of which were
            // found on other pages, they may name deleted rows: how many were lost is not known.
            const bool doubt = doubted && doubted(id);
            // Where a witness denies it, an index not read whole that does not name it could tip
            // the vote either way (it may have lost the row with the part it lost, or never have
            // held it): the row is counted only when those naming it outnumber them all. Unopposed,
            // the indexes naming it stand.
            if (votesFor > against + (against > 0 ? silent : 0) && !doubt) ++missing;
            else if (votesFor >= against) undecided = true;
        }
        // A page below the root the tree could not read held rows (a B-tree keeps no empty page
        // below its root): where its one index read whole names none there, nor did any come
        // back, the tree and the index disagree (an index leaf written back as it was before the
        // rows were saved, or a page above the place written back as it was before they were
        // deleted), and what the place held is not known. Two indexes or more outvote the tree.
        if (std::count(whole.cbegin(), whole.cend(), true) == 1 && places)
            for (const tools::LostRows& p : places->places) {
                if (p.interior || p.depth == 0) continue;
                auto within = [&p](qint64 id) { return (p.loOpen || id > p.lo) && (p.hiOpen || id <= p.hi); };
                if (std::none_of(named.cbegin(), named.cend(), within) && std::none_of(back.cbegin(), back.cend(), within))
                    undecided = true;
            }
        if (anyWhole) {
            s.lost = missing;
            s.tailLost = undecided;
            // Those kept apart may be lost too: the count is then the most it can be.
            if (missing > 0 && maybeApart > 0) {
                s.lost += maybeApart;
                s.lostExact = false;
            }
        } else {
            s.lost = qMax(s.lost, missing);
            s.tailLost = s.tailLost || undecided;
        }
    }

private:
    db::Database& from_;
    db::Database& to_;
    QString table_;
    QStringList cols_;
    QString colList_;
    Statement ins_;         // with the row number
    Statement insNoRowid_;  // without it, when the number is taken
    qint64 rejected_ = 0;
    QStringList clashes_;
    QSet<qint64> notWritten_;  // row numbers of rows read that could not be written
    QStringList keyCols_;
    int rowidCol_ = -1;  // the column that is the row number, when there is one
    std::optional<Statement> taken_;  // whether a row number is taken in the fresh table
    ReadBudget* budget_ = nullptr;  // while the damaged file is read through the engine

    bool prepareInsert(TableSalvage& s) {
        if (cols_.isEmpty()) {
            s.lost = -1;
            s.note = repairtext::columnsUnreadable();
            return false;
        }
        QStringList quoted, marks;
        for (const QString& c : cols_) {
            quoted << db::Database::quoteIdent(c);
            marks << QStringLiteral("?");
        }
        colList_ = quoted.join(QLatin1Char(','));
        try {
            ins_ = Statement(to_, QStringLiteral("INSERT INTO %1(_rowid_,%2) VALUES(?,%3)")
                                      .arg(db::Database::quoteIdent(table_), colList_, marks.join(QLatin1Char(','))));
            insNoRowid_ = Statement(to_, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                             .arg(db::Database::quoteIdent(table_), colList_, marks.join(QLatin1Char(','))));
        } catch (const db::DbError& e) {
            if (cannotWrite(e)) throw;
            s.lost = -1;
            s.note = e.message();
            return false;
        }
        rowidCol_ = rowidColumn(to_, table_, cols_);
        return true;
    }

    // The values as the table holds them: the row-number column takes the row number, which is
    // its value (the record holds NULL for it).
    QList<StoredValue> withRowid(qint64 rowid, QList<StoredValue> vals) const {
        if (rowidCol_ < 0) return vals;
        while (vals.size() <= rowidCol_) vals << StoredValue();
        if (vals[rowidCol_].kind == StoredValue::Kind::Null) {
            vals[rowidCol_].kind = StoredValue::Kind::Integer;
            vals[rowidCol_].i = rowid;
        }
        return vals;
    }

    void finishNotes(TableSalvage& s) {
        if (!clashes_.isEmpty()) {
            s.clashes = clashes_;
            s.lost += clashes_.size();
            s.note = repairtext::joined(s.note, repairtext::keyClashes(clashes_.size()));
        }
        if (rejected_ > 0) {
            s.lost += rejected_;
            s.note = repairtext::joined(s.note, repairtext::notWritten(rejected_));
        }
    }

    // Writes one row: none when it went in, else how it was refused.
    std::optional<db::DbError::Kind> write(Statement& ins, qint64 rowid, const QList<StoredValue>& vals, bool withRowid) {
        ins.clearBindings();
        int p = 1;
        if (withRowid) ins.bindInt(p++, rowid);
        for (int i = 0; i < cols_.size() && i < vals.size(); ++i) bindValue(ins, p + i, vals[i]);
        try {
            ins.exec();
        } catch (const db::DbError& e) {
            if (cannotWrite(e)) throw;
            return e.kind();
        }
        return std::nullopt;
    }

    // True when the fresh table holds exactly this row under this row number already (a damaged
    // tree that leads to the same page twice).
    bool alreadyThere(qint64 rowid, const QList<StoredValue>& vals) {
        auto st = tryPrepare(to_, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(colList_, db::Database::quoteIdent(table_)));
        if (!st) return false;
        st->bindInt(1, rowid);
        if (step(*st) != Step::Row) return false;
        for (int i = 0; i < cols_.size(); ++i) {
            const StoredValue have = valueOf(*st, i);
            const StoredValue want = i < vals.size() ? vals[i] : StoredValue();
            if (have.kind != want.kind || have.i != want.i || have.bytes != want.bytes ||
                (have.kind == StoredValue::Kind::Real && have.d != want.d))
                return false;
        }
        return true;
    }

    // Inserts one row; false when it was not written (a key clash is kept in the report, a row
    // read a second time is passed over).
    bool insertRow(qint64 rowid, const QList<StoredValue>& stored, bool withRowid) {
        const QList<StoredValue> vals = withRowid ? this->withRowid(rowid, stored) : stored;
        // Where a column is the row number, writing it writes the row number.
        if (rowidCol_ >= 0) withRowid = false;
        auto refused = write(withRowid ? ins_ : insNoRowid_, rowid, vals, withRowid);
        if (refused == db::DbError::Kind::DuplicateKey && rowidCol_ >= 0 && alreadyThere(vals[rowidCol_].i, vals))
            return false;
        if (refused == db::DbError::Kind::RowIdClash) {
            if (alreadyThere(rowid, vals)) return false;
            // Two different rows under one number (the damaged tree held it twice): the second
            // one gets a new number.
            refused = write(insNoRowid_, rowid, vals, false);
        }
        if (!refused) return true;
        notWritten_.insert(rowid);
        if (refused == db::DbError::Kind::DuplicateKey)
            clashes_ << clashText(vals);
        else
            ++rejected_;
        return false;
    }

    // A row of a leaf no tree leads to: written unless its row number is taken already (by a
    // row of the tree, which is the one the file used).
    bool insertStray(const PageRow& r) {
        if (holds(r.rowid)) return false;
        return insertRow(r.rowid, r.values, true);
    }

    QStringList keyColumns() {
        if (!keyCols_.isEmpty()) return keyCols_;
        QList<QPair<int, QString>> keys;
        QString first;
        auto st = tryPrepare(to_, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(table_)));
        while (st && step(*st) == Step::Row) {
            QString name = st->toString(1);
            if (first.isEmpty()) first = name;
            int k = int(st->toInt(5));
            if (k > 0) keys.append({k, name});
        }
        std::sort(keys.begin(), keys.end());
        for (const auto& k : keys) keyCols_ << k.second;
        // The rows kept apart by an earlier repair are told apart by where they were read.
        if (keyCols_.isEmpty() && table_.compare(keptApartTable(), Qt::CaseInsensitive) == 0)
            keyCols_ = keptApartKey();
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
        auto st = tryPrepare(to_, QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                                      .arg(colList_, db::Database::quoteIdent(table_), where.join(QStringLiteral(" AND "))));
        if (st) {
            for (int i = 0; i < keyVals.size(); ++i) bindValue(*st, i + 1, keyVals[i]);
            if (step(*st) == Step::Row) {
                QList<StoredValue> k;
                for (int i = 0; i < cols_.size(); ++i) k << valueOf(*st, i);
                kept = rowText(cols_, k);
            }
        }
        return repairtext::clash(keyText.join(QLatin1Char(' ')), kept, rowText(cols_, vals));
    }

    QList<StoredValue> readRow(const Statement& st, int first) {
        QList<StoredValue> vals;
        const int n = st.columnCount();
        for (int i = first; i < n; ++i) vals << valueOf(st, i);
        return vals;
    }

    // What the places of the tree that could not be read held: rows counted one by one where
    // the page still tells; none beyond those found by themselves when every page of the file is
    // accounted for (the lost page held no rows of its own); elsewhere the number cannot be
    // told (the gaps in the row numbers are no count: deleted rows leave gaps too). Each place
    // is named by the keys of the rows read around it. A tree that claims more rows than the
    // file can hold counts no more than that.
    void reportLoss(TableSalvage& s, const PageWalkLoss& loss, qint64 mostRows, bool counted) {
        if (loss.places.isEmpty()) return;
        QList<qint64> kept;
        if (auto st = tryPrepare(to_, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(db::Database::quoteIdent(table_))))
            while (step(*st) == Step::Row) kept << st->toInt(0);
        QList<tools::LostRows> places = loss.places;
        std::stable_sort(places.begin(), places.end(), [](const tools::LostRows& a, const tools::LostRows& b) {
            if (a.loOpen != b.loOpen) return a.loOpen;
            return a.lo < b.lo;
        });
        QList<QPair<qint64, qint64>> gaps;  // row numbers read before and after; none: min/max
        for (const tools::LostRows& p : places) {
            // Every page accounted for: the rows of the place were all found elsewhere.
            const bool heldNone = p.rows < 0 && counted;
            if (p.rows >= 0)
                s.lost += p.rows;
            else if (!heldNone)
                s.tailLost = true;
            qint64 before = kMinRowid, after = kMaxRowid;
            if (!p.loOpen) {
                auto it = std::upper_bound(kept.begin(), kept.end(), p.lo);
                if (it != kept.begin()) before = *(it - 1);
            }
            if (!p.hiOpen) {
                auto it = std::upper_bound(kept.begin(), kept.end(), p.hi);
                if (it != kept.end()) after = *it;
            }
            // Nothing read after the place: rows at the end of the table may be gone.
            if (after == kMaxRowid && !heldNone) s.tailLost = true;
            // A lost root that held none: there is no place to name.
            if (heldNone && p.loOpen && p.hiOpen) continue;
            if (!gaps.contains(qMakePair(before, after))) gaps << qMakePair(before, after);
        }
        if (s.lost > mostRows) {
            s.lost = mostRows;
            s.lostExact = false;
        }
        s.note = namedInKeyOrder(gaps);
    }

    // The places, each named by the rows read around it, in the order of the table's key (the
    // order the user knows its rows by): row numbers follow the order the rows were written in,
    // which need not be the key's.
    QString namedInKeyOrder(QList<QPair<qint64, qint64>> gaps) {
        QStringList ids;
        for (const auto& g : gaps)
            for (qint64 id : {g.first, g.second})
                if (id != kMinRowid && id != kMaxRowid) ids << QString::number(id);
        QHash<qint64, int> rank;
        QStringList order;
        for (const QString& c : keyColumns()) order << db::Database::quoteIdent(c);
        order << QStringLiteral("rowid");
        if (auto st = tryPrepare(to_, QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2) ORDER BY %3")
                                          .arg(db::Database::quoteIdent(table_), ids.join(QLatin1Char(',')),
                                               order.join(QLatin1Char(',')))))
            while (step(*st) == Step::Row) rank.insert(st->toInt(0), int(rank.size()));
        auto rankOf = [&](qint64 id) { return id == kMinRowid ? -1 : id == kMaxRowid ? int(rank.size()) : rank.value(id); };
        for (auto& g : gaps)
            if (g.first != kMinRowid && g.second != kMaxRowid && rankOf(g.first) > rankOf(g.second)) std::swap(g.first, g.second);
        std::stable_sort(gaps.begin(), gaps.end(), [&](const auto& a, const auto& b) {
            return std::pair(rankOf(a.first), rankOf(a.second)) < std::pair(rankOf(b.first), rankOf(b.second));
        });
        QStringList ranges;
        for (const auto& g : gaps) {
            const QString place = repairtext::place(g.first == kMinRowid ? QString() : describe(g.first),
                                                    g.second == kMaxRowid ? QString() : describe(g.second));
            if (!ranges.contains(place)) ranges << place;
        }
        return ranges.join(QStringLiteral("、"));
    }

    // "SNo=236 Sub_No=1": the key of the row with this row number, read from db.
    QString describeIn(db::Database& db, qint64 rowid) {
        const QStringList cols = keyColumns();
        QStringList q;
        for (const QString& c : cols) q << db::Database::quoteIdent(c);
        auto st = tryPrepare(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                                     .arg(q.join(QLatin1Char(',')), db::Database::quoteIdent(table_)));
        if (!st) return {};
        st->bindInt(1, rowid);
        if (step(*st) != Step::Row) return {};
        QStringList parts;
        for (int i = 0; i < cols.size(); ++i)
            parts << cols[i] + QLatin1Char('=') + (st->isNull(i) ? QStringLiteral("NULL") : cut(shownText(*st, i)));
        return parts.join(QLatin1Char(' '));
    }
    QString describe(qint64 rowid) { return describeIn(to_, rowid); }

    // Tables without row numbers: read forwards until the damage, then backwards from the end.
    void copyWithoutRowid(TableSalvage& s) {
        QStringList pk;
        {
            if (budget_) budget_->arm();
            auto st = tryPrepare(from_, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(table_)));
            QList<QPair<int, QString>> keys;
            while (st && step(*st) == Step::Row) {
                int k = int(st->toInt(5));
                if (k > 0) keys.append({k, st->toString(1)});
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
            if (budget_) budget_->arm();
            auto st = tryPrepare(from_, sql);
            if (!st) {
                damaged = true;
                continue;
            }
            Step rc;
            const QStringList seenBefore = clashes_;
            while ((rc = step(*st)) == Step::Row)
                if (insertRow(0, readRow(*st, 0), false)) ++s.recovered;
            // The backward pass meets the rows of the forward pass again: those are no clashes.
            if (pass == 1) clashes_ = seenBefore;
            if (rc != Step::Done) damaged = true;
        }
        if (damaged) {
            s.tailLost = true;
            s.note = repairtext::someRowsUnreadable();
        }
    }
};

// Copies the file byte for byte into `to` (made, or emptied). A write the disk refuses for want
// of room says so in words: the user has to free space, not look for a fault.
bool copyFileBytes(const QString& from, const QString& to, QString* error, RepairStop* stop = nullptr) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        if (stop && in.error() == QFileDevice::OpenError) *stop = stopOfErrno(errno);
        return false;
    }
    auto failed = [&](int code) {
        if (stop) *stop = stopOfErrno(code);
        if (error)
            *error = code == ENOSPC || code == EDQUOT ? repairtext::diskFullWord()
                                                      : QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        for (qsizetype at = 0; at < chunk.size();) {
            const ssize_t n = ::write(fd, chunk.constData() + at, size_t(chunk.size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int code = n < 0 ? errno : ENOSPC;
                ::close(fd);
                return failed(code);
            }
            at += n;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        ::close(fd);
        if (error) *error = in.errorString();
        return false;
    }
    if (::close(fd) != 0) return failed(errno);
    QFile::setPermissions(to, in.permissions());
    return true;
}

constexpr char kPartial[] = ".part";
// Beside the file: the folder of the copy a repair works on where a journal lay beside the file,
// and the journal moved out of the way while the repaired file takes the file's place.
constexpr char kUndoing[] = ".undoing";
constexpr char kHeldJournal[] = ".held-journal";

// Writes `bytes` as the file `to` (the journal kept beside the file kept aside). False with
// *error (and *stop, for a want of the machine's) set.
bool writeFileBytes(const QString& to, const QByteArray& bytes, QString* error, RepairStop* stop) {
    QFile f(to);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        const int code = errno;
        *error = f.errorString();
        if (stop) *stop = stopOfErrno(code);
        f.close();
        return false;
    }
    f.close();
    return true;
}

bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!fa.atEnd())
        if (fa.read(kChunk) != fb.read(kChunk)) return false;
    return true;
}

// The copies of the damaged file that repairs kept beside it, oldest first.
QStringList keptCopies(const QString& dbFile) {
    const QFileInfo fi(dbFile);
    QStringList out;
    for (const QFileInfo& c : fi.dir().entryInfoList({fi.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name))
        if (!c.fileName().endsWith(QLatin1String("-journal")) && !c.fileName().endsWith(QLatin1String(kPartial)))
            out << c.filePath();
    return out;
}

// The copy kept beside the file that holds exactly what the file holds now, if any.
QString keptCopyOf(const QString& dbFile) {
    for (const QString& c : keptCopies(dbFile))
        if (sameBytes(c, dbFile)) return c;
    return {};
}

// What a repair that was stopped (killed, the machine off) left beside the file: its fresh file
// in the making, a copy cut short, and further whole copies of a file that is still the same
// (each attempt kept one). One copy of each distinct file stays.
void clearLeftovers(const QString& dbFile) {
    QDir(dbFile + QStringLiteral(".recovering")).removeRecursively();
    QDir(dbFile + QLatin1String(kUndoing)).removeRecursively();
    // A journal moved out of the way by a replacement stopped part way: it goes back beside the
    // file while the file is still the one it belongs to (the copy kept with it holds the same
    // bytes), and goes when the repaired file took the place.
    const QString held = dbFile + QLatin1String(kHeldJournal), journal = dbFile + QStringLiteral("-journal");
    if (QFileInfo::exists(held)) {
        bool ours = false;
        if (!QFileInfo::exists(journal))
            for (const QString& c : keptCopies(dbFile))
                if (sameBytes(c, dbFile) && sameBytes(c + QStringLiteral("-journal"), held)) ours = true;
        if (!ours)
            QFile::remove(held);
        else
            std::rename(QFile::encodeName(held).constData(), QFile::encodeName(journal).constData());
    }
    const QFileInfo fi(dbFile);
    for (const QFileInfo& c : fi.dir().entryInfoList({fi.fileName() + QStringLiteral(".damaged-*") + QLatin1String(kPartial)}, QDir::Files))
        QFile::remove(c.filePath());
    QStringList kept;
    for (const QString& c : keptCopies(dbFile)) {
        if (!sameBytes(c, dbFile)) continue;
        if (kept.isEmpty()) {
            kept << c;
            continue;
        }
        QFile::remove(c);
        QFile::remove(c + QStringLiteral("-journal"));
    }
}

QString asideName(const QString& dbFile, const QDateTime& now) {
    QString base = dbFile + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int i = 2; QFileInfo::exists(name); ++i) name = base + QStringLiteral("-%1").arg(i);
    return name;
}

// Puts `made` (the repair's result, written whole and checked) in the place of `dbFile`: the one
// way a repair replaces the year's file. The file's journal (kept aside with it already) is moved
// out of the way first, for left beside the new file it would be played back into it; should the
// file not take its place, the journal goes back, and the file and its journal are as they were.
// 0, or the error that stopped it.
int replaceYearFile(const QString& made, const QString& dbFile) {
    const QByteArray journal = QFile::encodeName(dbFile + QStringLiteral("-journal"));
    const QByteArray held = QFile::encodeName(dbFile + QLatin1String(kHeldJournal));
    const bool hadJournal = QFileInfo::exists(QFile::decodeName(journal));
    if (hadJournal && std::rename(journal.constData(), held.constData()) != 0) return errno;
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(dbFile).constData()) != 0) {
        const int code = errno;
        if (hadJournal) std::rename(held.constData(), journal.constData());
        return code;
    }
    if (hadJournal) QFile::remove(QFile::decodeName(held));
    return 0;
}

// Why the repaired file could not take the file's place, as the report gives it.
QString cannotReplaceText(int code) {
    return stopOfErrno(code) == RepairStop::DiskFull ? repairtext::diskFull()
                                                     : repairtext::cannotReplace(QString::fromLocal8Bit(std::strerror(code)));
}

void optimise(db::Database& db, FileRepair& r) {
    // A step that fails changes nothing; one that fails for the machine's want is told with what
    // to do about it, and nothing after it runs, so that the file stays byte for byte as it was.
    // The file rewritten whole goes first: it needs the most room (a copy and a journal of the
    // whole file), and it rebuilds every index from the rows itself.
    try {
        db.maintenance().vacuum();
    } catch (const db::DbError& e) {
        r.failures << repairtext::optimiseFailed(whyFailed(e));
        r.stopped = stopOf(e.sqliteCode());
        if (r.stopped != RepairStop::None) return;
    }
    const bool rewritten = r.failures.isEmpty();
    try {
        db::Transaction tr(db);
        db.maintenance().reindex();
        db.exec(QStringLiteral("ANALYZE"));
        tr.commit();
    } catch (const db::DbError& e) {
        if (r.stopped == RepairStop::None) r.stopped = stopOf(e.sqliteCode());
        // The file was rewritten before: not as it was byte for byte, but every row as it was.
        r.failures << repairtext::reindexFailed(whyFailed(e)) +
                          (rewritten && r.stopped != RepairStop::None ? repairtext::onlyRewritten() : QString());
    }
}

// ---- the fresh file ---------------------------------------------------------------------------

// The table list through the engine, under `budget`; false with *error set when it cannot be read.
bool readTableList(db::Database& db, ReadBudget& budget, QList<StoredTable>& out, QList<tools::IndexEntry>& indexes,
                   QString* error) {
    try {
        budget.arm();
        Statement st(db, QStringLiteral("SELECT name, sql, rootpage FROM sqlite_schema WHERE type='table' ORDER BY rowid"));
        while (st.next()) out.append({st.toString(0), st.toString(1), st.toInt(2), {}});
    } catch (const db::DbError& e) {
        *error = e.message();
        return false;
    }
    // The indexes are the rows' second witness; a list whose index entries cannot be read leaves
    // the tables without one.
    budget.arm();
    if (auto st = tryPrepare(db, QStringLiteral("SELECT name, tbl_name, sql, rootpage FROM sqlite_schema WHERE type='index'")))
        while (step(*st) == Step::Row)
            indexes.append({st->toString(0), st->toString(1), st->isNull(2) ? QString() : st->toString(2), st->toInt(3)});
    for (StoredTable& t : out) {
        // The engine has parsed the stored text already: its column list is read, not run.
        budget.arm();
        auto info = tryPrepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(t.name)));
        while (info && step(*info) == Step::Row)
            t.fields.append(db::fieldFromDeclared(info->toString(1), info->toString(2)));
    }
    return true;
}

// The report of a table the fresh file could not take: none of its rows came over.
TableSalvage notCreated(const QString& table, const QString& why) {
    TableSalvage s;
    s.table = table;
    s.lost = -1;
    s.note = repairtext::tableNotCreated(why);
    return s;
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
        } catch (const db::DbError& e) {
            if (cannotWrite(e)) throw;
            *why = e.message();
            return false;
        } catch (const std::exception& e) {
            *why = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }
    QList<db::FieldDef> parsed;
    if (!db::checkCreateTableText(t.sql, t.name, &parsed)) {
        *why = repairtext::storedTextRefused();
        return false;
    }
    if (t.fields.isEmpty()) t.fields = parsed;
    try {
        // Checked above to be one CREATE TABLE statement and nothing else.
        Statement(fresh, t.sql).exec();
    } catch (const db::DbError& e) {
        if (cannotWrite(e)) throw;
        *why = e.message();
        return false;
    }
    return true;
}

QStringList fieldNames(const QList<db::FieldDef>& fields) {
    QStringList n;
    for (const db::FieldDef& f : fields) n << f.name;
    return n;
}

// Opens a file of the folder being repaired: its folder is held exclusively by the caller, and
// a damaged file must still open (nothing is checked on the way). Empty with *error set on failure.
bool openForRepair(db::Database& db, const QString& file, QString* error, RepairStop* stop = nullptr) {
    try {
        // The repair rewrites a damaged year whole, its lock row included: a locked year is mended
        // like any other.
        db.openFile(file, db::OpenOptions{.create = false, .verify = false, .pastDataLock = true});
        return true;
    } catch (const db::DbError& e) {
        *error = e.message();
        if (stop) *stop = stopOf(e.sqliteCode());
        return false;
    }
}

bool isInternal(const QString& name) {
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("_meta"), Qt::CaseInsensitive) == 0;
}

// The leaf is the format marks' and notes' (name, text) when every row names a table of the
// catalogue or a note of the database layer.
bool metaShaped(schema::Folder folder, const QList<PageRow>& rows, bool sequence) {
    for (const PageRow& r : rows) {
        if (r.values.size() != 2 || r.values[0].kind != StoredValue::Kind::Text) return false;
        const QString name = r.values[0].toString();
        if (sequence ? r.values[1].kind != StoredValue::Kind::Integer : r.values[1].kind != StoredValue::Kind::Text)
            return false;
        if (!schema::findTable(folder, name) && (sequence || !name.startsWith(QLatin1Char('.')))) return false;
    }
    return !rows.isEmpty();
}

// The format marks of the tables the fresh file has. The change mark and the layer's notes are
// left out: the next opening gives the file a new mark, and a note vouches for tables as a run
// left them (the work journal a total's run noted as written), which a repair that may have lost
// rows no longer holds. Without it the readers ask for the period to be run again.
void restoreMeta(db::Database& out, const QList<QList<StoredValue>>& rows) {
    for (const auto& m : rows) {
        const QString name = m[0].toString();
        if (out.tableExists(name)) out.setFormatVersion(name, m[1].toString());
    }
}

void restoreSequences(db::Database& out, const QList<QList<StoredValue>>& rows) {
    for (const auto& q : rows) {
        if (q[1].kind != StoredValue::Kind::Integer) continue;
        try {
            Statement up(out, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"));
            bindValue(up, 1, q[1]);
            bindValue(up, 2, q[0]);
            up.exec();
        } catch (const db::DbError& e) {
            if (cannotWrite(e)) throw;
            // A counter that cannot be set leaves the fresh table's own one.
        }
    }
}

// A table of the fresh file and where its rows come from.
struct Target {
    explicit Target(StoredTable table) : t(std::move(table)) {}
    StoredTable t;
    bool lost = false;     // its entry in the table list was lost: its rows are found by their layout
    bool inFile = true;    // the file's format marks name it (or they cannot be read)
    bool marked = false;   // the file's format marks were read and name it
    int rowidCol = -1;
    bool walked = false;   // its tree, found in the list, is read page by page
    PageWalkLoss loss;     // what the walk of its tree lost (a table found in the list)
    QList<qint64> strays;  // leaves of trees no walk reached that were given to it
    QList<qint64> strayTrees;  // the roots of those trees, each once
    QList<PageRow> strayRows;  // rows of such leaves given to it one by one, by its indexes
    bool strayNamed = false;   // its indexes name rows found outside its tree, as they are there
    int strayBadCells = 0;
    bool strayPagesLost = false;  // a tree given to it leads to pages that cannot be read
    bool mayOwnApart = false;     // rows kept apart could be its
    bool apartFits = false;       // rows kept apart have its layout, though its indexes deny them
    bool unclaimedIndex = false;  // entry lost: a whole index tree of its width found that no rows agree with
    qint64 apartOwn = 0;          // rows kept apart that no other table could own
    QSet<qint64> apartRowids;     // the row numbers of the rows kept apart that could be its
    const tools::TableWitness* witness = nullptr;  // what its indexes say of its rows
    // Spans of row numbers its own tree, found by its layout, holds, where rows read elsewhere
    // were kept apart: there its indexes name rows that may have been deleted (outside the
    // places of leaves the tree lost, given by `lostLeaves`).
    struct Doubt {
        qint64 lo = 0, hi = 0;
        PageWalkLoss lostLeaves;
        bool covers(qint64 id) const { return id >= lo && id <= hi && !inLostPlace(lostLeaves, id); }
    };
    QList<Doubt> doubtedSpans;
    // Spans of row numbers a whole tree of its own, found by its layout, holds: there that tree
    // read the place of every row (outside the places of leaves it lost), and votes like a
    // listed table's tree.
    QList<Doubt> foundSpans;

    bool fits(const PageRow& row) const { return rowFits(t.fields, rowidCol, row, lost); }
    // Its indexes name the row with the values it holds, a row read outside its tree: where the
    // tree read the row's place and the row is not there, the tree votes against it (an index
    // page written back as it was before the row was deleted names it still), when the leaf of
    // that place is one its indexes own to (one of its rows named; not a page copied over it).
    bool namedBy(const PageRow& row, PageReader& pages) const {
        if (!witness || !fits(row)) return false;
        bool treeAgainst = false;
        if (walked && !lost && !inLostPlace(loss, row.rowid))
            if (const qint64 leaf = pages.leafAt(t.root, row.rowid); leaf > 0) {
                auto owned = ownedLeaves.constFind(leaf);
                if (owned == ownedLeaves.cend()) {
                    const QList<PageRow> there = pages.leafRows(leaf, nullptr, nullptr);
                    owned = ownedLeaves.insert(leaf, std::any_of(there.cbegin(), there.cend(),
                                                                 [&](const PageRow& r) { return witness->names(r.rowid); }));
                }
                treeAgainst = owned.value();
            }
        return witness->names(row, rowidCol, treeAgainst);
    }
    mutable QHash<qint64, bool> ownedLeaves;  // per leaf of its tree: one of its rows named by its indexes
    bool deniedBy(const PageRow& row, bool fromTree = false) const {
        return witness && fits(row) && witness->denies(row, rowidCol, fromTree);
    }
    // The row lies where its tree lost the one leaf of that place, yet was read from another
    // page (`page`), one the free list cannot tell from a free page still holding an older copy.
    bool replacedLeafHolds(qint64 rowid, qint64 page) const {
        if (lost) return false;
        for (const tools::LostRows& p : loss.places)
            if (p.leaf && p.page > 0 && p.page != page && (p.loOpen || rowid > p.lo) && (p.hiOpen || rowid <= p.hi))
                return true;
        return false;
    }
};

// Of rows whose key values the indexes covering them give otherwise (TableWitness::contradicts),
// those the file shows changed: every row, but those each contradicting index gives otherwise
// as one whose pages were written back as they were (staleEntries), where the tree stands.
QSet<qint64> changedRows(const tools::TableWitness& w, int rowidCol, const QList<PageRow>& rows) {
    QHash<const tools::IndexKeys*, QHash<qint64, qint64>> by;  // per index, the rows it gives otherwise
    QSet<qint64> changed;
    for (const PageRow& row : rows) {
        changed.insert(row.rowid);
        for (const tools::IndexKeys* ix : w.contradicting(row, rowidCol)) by[ix].insert(row.rowid, row.page);
    }
    QHash<const tools::IndexKeys*, QSet<qint64>> stale;
    for (auto it = by.cbegin(); it != by.cend(); ++it) stale.insert(it.key(), tools::staleEntries(it.value()));
    changed.removeIf([&](qint64 id) {
        bool any = false;
        for (auto it = by.cbegin(); it != by.cend(); ++it) {
            if (!it.value().contains(id)) continue;
            any = true;
            if (!stale.value(it.key()).contains(id)) return false;
        }
        return any;
    });
    return changed;
}

// Rows of one leaf no walk reached that go the same way: all of the leaf's, or those numbered.
struct LeafPart {
    qint64 leaf = 0;
    QSet<qint64> rowids;  // empty: every row of the leaf
    bool takes(qint64 rowid) const { return rowids.isEmpty() || rowids.contains(rowid); }
};

// A tree of pages no walk reached, as the repair judged it.
struct Orphan {
    explicit Orphan(tools::OrphanTree found) : tree(std::move(found)) {}
    tools::OrphanTree tree;
    QList<int> owners;  // the targets that could own every row of it no index names
    QList<int> named;   // owned by none: the lost tables whose layout its rows begin with
    QList<int> denied;  // the tables whose whole indexes deny rows no other table could own
    QList<int> olderOf;  // the tables in whose replaced leaves' places its unnamed rows lie
    QSet<qint64> pages;  // the pages its rows were read from
    int badCells = 0;
    bool rows = false;
    bool keptBefore = false;  // rows an earlier repair kept apart (their table's entry lost)
    bool copies = false;      // every row of it a tree holds as it is elsewhere: a copy over a page
    // The rows the indexes of one table name, by table; those two tables' indexes name alike
    // (by the tables that name them); and the rest, which only the layouts can place.
    QMap<int, QList<LeafPart>> witnessed;
    QMap<int, QList<LeafPart>> older;  // named rows where their table's tree lost the leaf of their place
    QMap<QList<int>, QList<LeafPart>> namedTwice;
    QList<LeafPart> rest;
};

// Every column of a row, for its fingerprint.
QList<int> allColumns(const PageRow& r) {
    QList<int> c(r.values.size());
    std::iota(c.begin(), c.end(), 0);
    return c;
}

// Rows kept apart: where they lie, the tables that could own them, and whether they may be
// rows deleted long ago.
struct Apart {
    QList<LeafPart> parts;
    QList<int> could;
    bool mayBeDeleted = false;
    bool notLive = false;  // the whole indexes of the tables they fit do not name them
    QList<PageRow> rows;   // rows read from a table's own tree, their page not kept
    // Rows an earlier repair kept apart (its table's entry lost): they go back as they were.
    bool keptBefore = false;
    // Rows of the tables' places whose live leaf was lost, read from a page that is no live leaf:
    // maybe older copies. The live rows count as lost.
    bool older = false;
    // Rows found under one row number with different values, outside the table's tree: which
    // one is live the file does not show (with `older`).
    bool versions = false;
    // Rows of a table's tree whose key values every index covering them gives otherwise (see
    // TableWitness::contradicts): maybe changed by the damage, the index's values told beside.
    bool changed = false;
    QStringList says{};
};

// The row numbers under which the leaves and rows given to a table from outside its tree hold
// different rows. Kept as a row number and a fingerprint per row, so that a table of millions of
// rows is checked in bounded memory.
QSet<qint64> differentRowsForOneNumber(PageReader& pages, const QList<qint64>& leaves, const QList<PageRow>& rows) {
    QList<QPair<qint64, quint64>> seen;
    auto note = [&](const PageRow& r) { seen.append({r.rowid, tools::indexFingerprint(r, allColumns(r), -1)}); };
    for (qint64 leaf : leaves)
        for (const PageRow& r : pages.leafRows(leaf, nullptr, nullptr)) note(r);
    for (const PageRow& r : rows) note(r);
    std::sort(seen.begin(), seen.end());
    QSet<qint64> out;
    for (qsizetype i = 1; i < seen.size(); ++i)
        if (seen[i].first == seen[i - 1].first && seen[i].second != seen[i - 1].second) out.insert(seen[i].first);
    return out;
}

// The number of departments (BUMON rows, the total's included) when the table list gave BUMON's
// tree and every page of it was read; -1 otherwise.
int departmentsRead(PageReader& pages, const QList<Target>& targets) {
    for (const Target& x : targets) {
        if (x.lost || x.t.root <= 0 || x.t.name.compare(QLatin1String("BUMON"), Qt::CaseInsensitive) != 0) continue;
        PageWalkLoss loss;
        const qsizetype rows = pages.rows(x.t.root, &loss).size();
        return loss.badPages + loss.badCells == 0 && loss.places.isEmpty() ? int(rows) : -1;
    }
    return -1;
}

// Writes the rows that could not be placed into the table kept apart, made (or widened) for
// them: the page, the row number, the tables that could own it and the values.
void keepApart(PageReader& pages, db::Database& out, QList<Target>& targets, QList<Apart> apart, FileRepair& r) {
    if (apart.isEmpty()) return;
    // The rows an earlier repair kept apart go back as they were, first, so that they keep their
    // row numbers: the page, the row number and the candidates they were read with stay theirs.
    std::stable_partition(apart.begin(), apart.end(), [](const Apart& a) { return a.keptBefore; });
    int width = 0;
    for (const Apart& a : apart) {
        // A row kept apart before holds its page, row number and candidates before its values.
        const int own = a.keptBefore ? 3 : 0;
        for (const LeafPart& p : a.parts)
            for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                if (p.takes(row.rowid)) width = qMax(width, int(row.values.size()) - own);
        for (const PageRow& row : a.rows) width = qMax(width, int(row.values.size()) - own);
    }
    const QString table = keptApartTable();
    const QString q = db::Database::quoteIdent(table);
    auto column = [](int i) { return db::Database::quoteIdent(QStringLiteral("値%1").arg(i)); };
    QStringList cols, marks{"?", "?", "?"};
    for (const QString& c : keptApartColumns()) cols << db::Database::quoteIdent(c);
    out.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(%2 INTEGER, %3 INTEGER, %4 VARCHAR(200))").arg(q, cols[0], cols[1], cols[2]));
    QStringList have;
    for (Statement st(out, QStringLiteral("PRAGMA table_info(%1)").arg(q)); st.next();) have << st.toString(1);
    for (int i = 1; i <= width; ++i) {
        // Untyped as BLOB: each value stays exactly as the damaged file held it.
        if (!have.contains(QStringLiteral("値%1").arg(i)))
            out.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BLOB").arg(q, column(i)));
        cols << column(i);
        marks << QStringLiteral("?");
    }
    const QString list = cols.join(QLatin1Char(',')), values = marks.join(QLatin1Char(','));
    Statement ins(out, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(q, list, values));
    Statement insAt(out, QStringLiteral("INSERT INTO %1(rowid,%2) VALUES(?,%3)").arg(q, list, values));
    for (const Apart& a : apart) {
        if (a.keptBefore) {
            for (const LeafPart& p : a.parts)
                for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr)) {
                    if (!p.takes(row.rowid)) continue;
                    insAt.clearBindings();
                    insAt.bindInt(1, row.rowid);
                    for (int i = 0; i < row.values.size(); ++i) bindValue(insAt, 2 + i, row.values[i]);
                    try {
                        insAt.exec();
                    } catch (const db::DbError& e) {
                        if (e.kind() != db::DbError::Kind::RowIdClash) throw;
                        ins.clearBindings();
                        for (int i = 0; i < row.values.size(); ++i) bindValue(ins, 1 + i, row.values[i]);
                        ins.exec();
                    }
                }
            continue;
        }
        QStringList could;
        for (int i : a.could) could << targets[i].t.name;
        qint64 n = 0;
        auto write = [&](qint64 leaf, const PageRow& row) {
            ins.clearBindings();
            if (leaf > 0) ins.bindInt(1, leaf);
            ins.bindInt(2, row.rowid);
            ins.bindText(3, could.join(QStringLiteral("、")));
            for (int i = 0; i < row.values.size(); ++i) bindValue(ins, 4 + i, row.values[i]);
            ins.exec();
            ++n;
            if (a.notLive || a.older) return;
            for (int i : a.could) targets[i].apartRowids.insert(row.rowid);
            if (a.could.size() == 1) ++targets[a.could[0]].apartOwn;
        };
        for (const LeafPart& p : a.parts)
            for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                if (p.takes(row.rowid)) write(p.leaf, row);
        for (const PageRow& row : a.rows) write(row.page, row);
        if (!a.notLive)
            for (int i : a.could) targets[i].mayOwnApart = true;
        auto group = std::find_if(r.keptApart.begin(), r.keptApart.end(), [&](const KeptApart& k) {
            return k.tables == could && k.mayBeDeleted == a.mayBeDeleted && k.notLive == a.notLive && k.older == a.older &&
                   k.versions == a.versions && k.changed == a.changed;
        });
        if (group == r.keptApart.end())
            group = r.keptApart.insert(r.keptApart.end(), KeptApart{could, a.mayBeDeleted, 0, a.notLive, a.older, a.versions, a.changed, {}});
        group->rows += n;
        group->indexSays += a.says;
    }
}

// Whether the rows are those of the table an earlier repair kept rows apart in, whose entry in the
// list was lost: each the page and the row number it was read from, and the tables it could be a
// row of (none, or tables of the file), before its values.
bool keptApartShaped(const QList<PageRow>& rows, const std::function<bool(const QString&)>& isTable) {
    using K = StoredValue::Kind;
    for (const PageRow& row : rows) {
        const auto& v = row.values;
        if (v.size() < 4 || v[0].kind != K::Integer || v[1].kind != K::Integer || v[2].kind != K::Text) return false;
        for (const QString& t : v[2].toString().split(QStringLiteral("、"), Qt::SkipEmptyParts))
            if (!isTable(t)) return false;
    }
    return !rows.isEmpty();
}

// Who could own each row of the trees no walk reached. A row the indexes of exactly one table
// name (its row number and its key values) is that table's, wherever it lies. The rest goes by
// layout: a tree to a table that could own every such row of it, none whose whole indexes deny
// it (a row they do not name is no live row of that table). Rows no table owns that have the
// shape of the rows an earlier repair kept apart (`keptBefore`: false for every row while that
// table is listed) go back there as they were. Returns the rows kept apart.
QList<Apart> placeOrphans(PageReader& pages, QList<Target>& targets, QList<Orphan>& orphans, bool freeKnown,
                          bool freeReadEmpty, bool listWhole,
                          const std::function<bool(const QList<PageRow>&)>& keptBefore) {
    QList<int> open;
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].lost ? targets[i].inFile : !targets[i].loss.places.isEmpty()) open << i;
    QList<int> fitting(targets.size(), 0);
    // A row a tree holds at its row number, value for value, on another page: the tree of a table
    // found in the list, or (for a leaf no interior page leads to, `lone`) a tree no walk reached.
    auto heldByATree = [&](const PageRow& row, bool lone) {
        PageRow held;
        for (const Target& x : targets)
            if (x.walked && x.fits(row) && pages.rowAt(x.t.root, row.rowid, &held) && held.page != row.page &&
                sameStored(x.t.fields, held.values, row.values))
                return true;
        if (lone)
            for (const Orphan& o : orphans)
                if (o.tree.leaves.size() > 1 && pages.rowAt(o.tree.root, row.rowid, &held) && held.page != row.page &&
                    sameStored({}, held.values, row.values))
                    return true;
        return false;
    };
    // The listed table whose tree leads to this leaf though it could not take it there (its rows
    // lie outside the bounds the parent gives): the page is that table's, whatever it holds now
    // (an older copy written back, a page copied over it). Rows on it no index names are no
    // live rows of another table. -1 when no such tree leads to it.
    auto ledToBy = [&](qint64 leaf) {
        for (int i = 0; i < targets.size(); ++i) {
            const Target& x = targets[i];
            if (x.lost || !x.walked) continue;
            for (const tools::LostRows& p : x.loss.places)
                if (p.leaf && p.page == leaf) return i;
        }
        return -1;
    };
    // A tree of its own (interior pages leading to its leaves), whose every row fits only one
    // table whose entry was lost among those whose indexes name rows of it, is that table's: its
    // rows are that table's rows, though a reached tree holds equal ones or another table's
    // indexes name them alike (a table filled from another, the journal's lines staged). Only a
    // leaf of it whose every row a reached tree holds as it is, and of which that table's indexes
    // name none, is a copy of that page over one of its own. -1: no such table.
    auto ownerOfItsOwnTree = [&](const Orphan& o) {
        if (o.tree.leaves.size() < 2 || !(o.tree.missing.isEmpty() ? o.tree.consistent : o.tree.wholeButDamaged)) return -1;
        QList<int> fit;
        for (int i : open)
            if (targets[i].lost && targets[i].witness) fit << i;
        QSet<int> naming;
        for (qint64 leaf : o.tree.leaves) {
            for (const PageRow& row : pages.leafRows(leaf, nullptr, nullptr)) {
                fit.removeIf([&](int i) { return !targets[i].fits(row); });
                for (int i : fit)
                    if (!naming.contains(i) && targets[i].witness->names(row, targets[i].rowidCol, false)) naming.insert(i);
            }
            if (fit.isEmpty()) return -1;
        }
        fit.removeIf([&](int i) { return !naming.contains(i); });
        if (fit.size() != 1) return -1;
        // Unless another table whose entry was lost, with no index to say, fits its rows as well
        // while the indexes of the one naming some of them name few (the staging table's lines
        // keyed alike to journal lines): then its rows go row by row, either's where they may be.
        const int owner = fit[0];
        const bool another = std::any_of(open.cbegin(), open.cend(), [&](int i) {
            if (i == owner || !targets[i].lost || targets[i].witness) return false;
            const QList<PageRow> rows = pages.leafRows(o.tree.leaves.first(), nullptr, nullptr);
            return !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [&](const PageRow& r) { return targets[i].fits(r); });
        });
        if (!another) return owner;
        qsizetype sampled = 0, named = 0;
        for (qint64 leaf : o.tree.leaves) {
            const QList<PageRow> rows = pages.leafRows(leaf, nullptr, nullptr);
            if (rows.isEmpty()) continue;
            ++sampled;
            named += targets[owner].witness->names(rows[rows.size() / 2], targets[owner].rowidCol, false);
        }
        return 2 * named > sampled ? owner : -1;
    };
    for (Orphan& o : orphans) {
        if (o.tree.leaves.isEmpty()) continue;
        QList<int> alive = open;
        QSet<int> denied;
        bool byCopyOnly = true;
        const int ownedBy = ownerOfItsOwnTree(o);
        for (qint64 leaf : o.tree.leaves) {
            PageWalkLoss l;
            const QList<PageRow> rows = pages.leafRows(leaf, &l, &o.pages);
            const int ledBy = ledToBy(leaf);
            // A leaf a tree no walk reached leads to, whose rows lie outside the bounds that tree
            // gives it (written back as it was when it held lines deleted since, or copied over):
            // its rows no index names are no live rows of any table.
            const bool outOfItsPlace = std::any_of(orphans.cbegin(), orphans.cend(), [&](const Orphan& p) {
                return &p != &o && p.tree.missing.contains(leaf);
            });
            o.badCells += l.badCells;
            o.rows |= !rows.isEmpty();
            // The way each row goes, by the tables whose indexes name it; {kCopy}: a row a table's
            // own tree holds as it is here (a page copied over another), nothing to place;
            // {kOlder, i}: a row table i's indexes name where its tree lost the live leaf.
            constexpr int kCopy = -1, kOlder = -2;
            QMap<QList<int>, QSet<qint64>> byNames;
            const bool copiedLeaf =
                ownedBy >= 0 && std::all_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) { return heldByATree(row, false); }) &&
                std::none_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) {
                    return targets[ownedBy].witness->names(row, targets[ownedBy].rowidCol, false);
                });
            for (const PageRow& row : rows) {
                if (ownedBy >= 0 && !copiedLeaf && !targets[ownedBy].deniedBy(row)) {
                    byNames[{ownedBy}].insert(row.rowid);
                    continue;
                }
                if (heldByATree(row, o.tree.leaves.size() == 1 && o.tree.root == leaf)) {
                    byNames[{kCopy}].insert(row.rowid);
                    continue;
                }
                QList<int> names;
                for (int i = 0; i < targets.size(); ++i)
                    if (targets[i].namedBy(row, pages)) names << i;
                // The indexes of one table name it; another table that could own it (its layout,
                // a place its tree lost) and whose indexes cannot say (none read whole or found
                // read whole, none naming its row number) may be its owner as well: a row of two
                // possible owners.
                if (names.size() == 1)
                    for (int i : open) {
                        const Target& y = targets[i];
                        const bool canSay =
                            y.witness && (y.witness->whole || y.witness->names(row.rowid) ||
                                          std::any_of(y.witness->indexes.cbegin(), y.witness->indexes.cend(),
                                                      [](const tools::IndexKeys& ix) { return ix.found && ix.mayBeWhole; }));
                        if (i != names[0] && y.fits(row) && (y.lost || inLostPlace(y.loss, row.rowid)) && !canSay) names << i;
                    }
                std::sort(names.begin(), names.end());
                // So is a row of the lost leaf's own page when another page holds that page alike
                // (a free page of older lines copied over it), free list known or not.
                if (names.size() == 1 && ((!freeKnown && targets[names[0]].replacedLeafHolds(row.rowid, leaf)) ||
                                          (ledBy == names[0] && pages.hasTwin(leaf)))) {
                    byNames[{kOlder, names[0]}].insert(row.rowid);
                    continue;
                }
                byNames[names].insert(row.rowid);
                if (!names.isEmpty()) continue;
                alive.removeIf([&](int i) {
                    const Target& x = targets[i];
                    const bool older = !freeKnown && x.fits(row) && x.replacedLeafHolds(row.rowid, leaf);
                    if (older && !o.olderOf.contains(i)) o.olderOf << i;
                    return !x.fits(row) || (!x.lost && !inLostPlace(x.loss, row.rowid)) || x.deniedBy(row) || older ||
                           (ledBy >= 0 && ledBy != i) || outOfItsPlace;
                });
                for (int i = 0; i < targets.size(); ++i)
                    if (targets[i].deniedBy(row)) denied.insert(i);
            }
            // A leaf that goes one way whole is kept as a leaf.
            auto part = [&](const QSet<qint64>& ids) {
                return LeafPart{leaf, byNames.size() == 1 ? QSet<qint64>() : ids};
            };
            for (auto it = byNames.cbegin(); it != byNames.cend(); ++it) {
                byCopyOnly = byCopyOnly && it.key() == QList<int>{kCopy};
                if (it.key().isEmpty()) o.rest << part(it.value());
                else if (it.key()[0] == kOlder) o.older[it.key()[1]] << part(it.value());
                else if (it.key()[0] == kCopy) continue;
                else if (it.key().size() == 1) o.witnessed[it.key()[0]] << part(it.value());
                else o.namedTwice[it.key()] << part(it.value());
            }
        }
        o.copies = o.rows && byCopyOnly;
        // A tree is one table's: where the indexes of two tables each name rows of it as theirs
        // (a key of one table's rows that another's index names alike, its own rows lost), the
        // rows of the tables naming fewer are either's, kept apart, never given to one.
        if (o.witnessed.size() > 1) {
            QMap<int, qsizetype> count;
            for (auto it = o.witnessed.cbegin(); it != o.witnessed.cend(); ++it)
                for (const LeafPart& p : it.value())
                    count[it.key()] += p.rowids.isEmpty() ? pages.leafRows(p.leaf, nullptr, nullptr).size() : p.rowids.size();
            int most = count.firstKey();
            for (auto it = count.cbegin(); it != count.cend(); ++it)
                if (it.value() > count.value(most)) most = it.key();
            for (const int k : count.keys()) {
                if (k == most) continue;
                QList<int> either{k, most};
                std::sort(either.begin(), either.end());
                o.namedTwice[either] += o.witnessed.take(k);
            }
        }
        if (o.rest.isEmpty()) continue;
        o.owners = alive;
        for (int i : alive) ++fitting[i];
        if (alive.isEmpty()) {
            o.denied = denied.values();
            std::sort(o.denied.begin(), o.denied.end());
        }
    }
    // The header's free list, read whole and empty, is believed when no tree no walk reached
    // needs it to be wrong: each holds rows its indexes place, or is the one tree of the one lost
    // table that could own its rows, whole but for pages damage overwrote. A free page still
    // holding deleted rows would be a tree besides (a leaf no table or a second tree of one).
    bool emptyFreeListBelieved = freeReadEmpty;
    for (const Orphan& o : orphans) {
        if (o.tree.leaves.isEmpty() || o.rest.isEmpty()) continue;
        emptyFreeListBelieved = emptyFreeListBelieved && o.owners.size() == 1 && targets[o.owners[0]].lost &&
                                fitting[o.owners[0]] == 1 && (o.tree.consistent || o.tree.wholeButDamaged);
    }
    // Rows that fit no table may still be rows of a lost table with more columns than its
    // layout (the ratio table's department columns): such a table is named with them, never
    // given them, since its further columns are not known.
    auto widerRowsOf = [&](Orphan& o) {
        QList<int> could;
        for (int i : open) {
            const Target& x = targets[i];
            if (!x.lost) continue;
            bool all = true;
            for (const LeafPart& p : o.rest) {
                for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr)) {
                    if (!p.takes(row.rowid)) continue;
                    PageRow head{row.rowid, row.values.mid(0, x.t.fields.size()), row.page};
                    all = all && row.values.size() > x.t.fields.size() && rowFits(x.t.fields, x.rowidCol, head, true);
                    if (!all) break;
                }
                if (!all) break;
            }
            if (all) could << i;
        }
        return could;
    };
    // Rows given to a table: a leaf whole, or its rows one by one. A page the tree leads to that
    // cannot be read is the tree's, lost: its rows were the table's too.
    auto give = [&](Target& x, const Orphan& o, const QList<LeafPart>& parts) {
        x.strayPagesLost |= !o.tree.missing.isEmpty();
        if (!x.strayTrees.contains(o.tree.root)) x.strayTrees << o.tree.root;
        for (const LeafPart& p : parts) {
            if (p.rowids.isEmpty()) {
                x.strays << p.leaf;
                continue;
            }
            for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                if (p.takes(row.rowid)) x.strayRows << row;
        }
    };
    // The rest of a tree goes to its one possible owner when it cannot be a free page: the
    // free list is known, or a table whose entry was lost has this one tree, whole, and no
    // other (a table has one tree; a second would be free pages still holding its old rows).
    QList<Apart> apart;
    // The spans of row numbers a table whose entry was lost holds in a tree of its own: a tree
    // of interior pages whose rows its indexes name, that leads to no page it could not read but
    // leaves overwritten by damage. Such a tree holds every row of its span but those of the
    // leaves it lost; a row of that span read elsewhere is no live row of the table (a free page
    // still holding a deleted row), whatever indexes found by their layout say, which may be as
    // stale as the free list. One read in the place of a lost leaf may be an older copy of it,
    // unless the free list is known: the live one is then lost.
    struct Span {
        qint64 root = 0, lo = 0, hi = 0;
        PageWalkLoss loss;
    };
    QHash<int, QList<Span>> wholeSpans;
    for (const Orphan& o : orphans) {
        if (!o.rows || o.tree.leaves.size() < 2) continue;
        if (o.tree.missing.isEmpty() ? !o.tree.consistent : !o.tree.wholeButDamaged) continue;
        for (auto it = o.witnessed.cbegin(); it != o.witnessed.cend(); ++it) {
            if (!targets[it.key()].lost) continue;
            const QList<PageRow> first = pages.leafRows(o.tree.leaves.first(), nullptr, nullptr);
            const QList<PageRow> last = pages.leafRows(o.tree.leaves.last(), nullptr, nullptr);
            if (first.isEmpty() || last.isEmpty()) continue;
            Span span{o.tree.root, first.first().rowid, last.last().rowid, {}};
            if (!o.tree.missing.isEmpty()) {
                span.loss = pages.eachLeaf(o.tree.root, [](QList<PageRow>&&) {});
                // A lost page above the leaves led to leaves that may lie elsewhere, live.
                if (std::any_of(span.loss.places.cbegin(), span.loss.places.cend(),
                                [](const tools::LostRows& p) { return !p.leaf; }))
                    continue;
            }
            wholeSpans[it.key()].append(span);
            targets[it.key()].foundSpans.append({span.lo, span.hi, span.loss});
        }
    }
    // 0: not in such a span; 1: in it, no live row; 2: in the place of a leaf it lost.
    auto outsideItsWholeTree = [&](int i, const Orphan& o, const PageRow& row) {
        int where = 0;
        for (const Span& sp : wholeSpans.value(i))
            if (sp.root != o.tree.root && row.rowid >= sp.lo && row.rowid <= sp.hi)
                where = qMax(where, inLostPlace(sp.loss, row.rowid) ? (freeKnown ? 1 : 2) : 1);
        return where;
    };
    // Rows no index names go by layout to a table whose entry was lost; not within the span such
    // a tree of its own holds (a free page, or a page copied over one of its leaves, holding rows
    // deleted since): those are kept apart as maybe deleted, as the ones its indexes name there.
    auto doubt = [&](int i) {
        auto& doubts = targets[i].doubtedSpans;
        for (const Span& sp : wholeSpans.value(i))
            if (std::none_of(doubts.cbegin(), doubts.cend(), [&](const Target::Doubt& d) { return d.lo == sp.lo && d.hi == sp.hi; }))
                doubts.append({sp.lo, sp.hi, sp.loss});
    };
    for (Orphan& o : orphans) {
        if (o.rest.isEmpty() || o.owners.isEmpty()) continue;
        o.owners.removeIf([&](int i) {
            if (!targets[i].lost || !wholeSpans.contains(i)) return false;
            bool within = false;
            for (const LeafPart& p : o.rest)
                for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                    within = within || (p.takes(row.rowid) && outsideItsWholeTree(i, o, row) != 0);
            if (!within) return false;
            --fitting[i];
            if (!o.denied.contains(i)) o.denied << i;
            doubt(i);
            return true;
        });
    }
    // A table whose entry was lost, the one owner of several whole trees no walk reached, the free
    // list not known: one of them is its tree, the others free pages still holding older copies of
    // its pages, and the pages do not tell which. A row number every one of them holds is that
    // row read more than once: it goes to the table, where the same row read twice is one row and
    // two different rows are both kept apart and the live one counted lost. A row some of them
    // lack may have been deleted since: it is kept apart.
    // Kept as sorted row numbers, so that two copies of a table of millions of rows are compared
    // in bounded memory.
    QHash<int, QList<qint64>> inEveryTree;
    if (!freeKnown) {
        QHash<int, QList<const Orphan*>> treesOf;
        for (const Orphan& o : orphans)
            if (!o.rest.isEmpty() && o.owners.size() == 1 && targets[o.owners[0]].lost) treesOf[o.owners[0]] << &o;
        auto rowidsOf = [&](const Orphan& o) {
            QList<qint64> ids;
            for (const LeafPart& p : o.rest)
                for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                    if (p.takes(row.rowid)) ids << row.rowid;
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            return ids;
        };
        for (auto it = treesOf.cbegin(); it != treesOf.cend(); ++it) {
            const QList<const Orphan*>& trees = it.value();
            if (trees.size() < 2 || trees.size() != fitting[it.key()]) continue;
            if (std::any_of(trees.cbegin(), trees.cend(), [](const Orphan* o) { return !o->tree.consistent || !o->tree.missing.isEmpty(); }))
                continue;
            // Trees over row numbers of their own are parts of one tree, never copies: only
            // trees whose spans all meet are read further.
            qint64 lo = kMinRowid, hi = kMaxRowid;
            for (const Orphan* o : trees) {
                const QList<PageRow> first = pages.leafRows(o->tree.leaves.first(), nullptr, nullptr);
                const QList<PageRow> last = pages.leafRows(o->tree.leaves.last(), nullptr, nullptr);
                if (first.isEmpty() || last.isEmpty()) {
                    lo = kMaxRowid;
                    break;
                }
                lo = qMax(lo, first.first().rowid);
                hi = qMin(hi, last.last().rowid);
            }
            if (lo > hi) continue;
            QList<qint64> every = rowidsOf(*trees[0]);
            for (qsizetype k = 1; k < trees.size() && !every.isEmpty(); ++k) {
                const QList<qint64> other = rowidsOf(*trees[k]);
                QList<qint64> both;
                std::set_intersection(every.cbegin(), every.cend(), other.cbegin(), other.cend(), std::back_inserter(both));
                every = std::move(both);
            }
            if (!every.isEmpty()) inEveryTree.insert(it.key(), every);
        }
    }
    for (Orphan& o : orphans) {
        if (!o.rows) continue;
        for (auto it = o.witnessed.cbegin(); it != o.witnessed.cend(); ++it) {
            if (!wholeSpans.contains(it.key())) {
                targets[it.key()].strayNamed = true;
                give(targets[it.key()], o, it.value());
                continue;
            }
            QList<LeafPart> live, stale, older;
            for (const LeafPart& p : it.value()) {
                QSet<qint64> ids[3];
                for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                    if (p.takes(row.rowid)) ids[outsideItsWholeTree(it.key(), o, row)].insert(row.rowid);
                QList<LeafPart>* to[3] = {&live, &stale, &older};
                const int ways = int(!ids[0].isEmpty()) + int(!ids[1].isEmpty()) + int(!ids[2].isEmpty());
                for (int w = 0; w < 3; ++w)
                    if (!ids[w].isEmpty()) *to[w] << (ways == 1 ? p : LeafPart{p.leaf, ids[w]});
            }
            if (!live.isEmpty()) give(targets[it.key()], o, live);
            if (!older.isEmpty()) apart.append({older, {it.key()}, true, false, {}, false, true});
            if (stale.isEmpty() && older.isEmpty()) continue;
            if (!stale.isEmpty()) apart.append({stale, {it.key()}, true, false, {}});
            doubt(it.key());
        }
        for (auto it = o.namedTwice.cbegin(); it != o.namedTwice.cend(); ++it)
            apart.append({it.value(), it.key(), !freeKnown, false, {}});
        for (auto it = o.older.cbegin(); it != o.older.cend(); ++it)
            apart.append({it.value(), {it.key()}, !freeKnown, false, {}, false, true});
        bool settled = true;
        // A leaf another page holds byte for byte is a copy of it, or was copied over it: by
        // layout alone its rows cannot be told from a free page's still holding deleted ones.
        const bool twinned =
            !o.rest.isEmpty() && std::any_of(o.rest.cbegin(), o.rest.cend(), [&](const LeafPart& p) { return pages.hasTwin(p.leaf); });
        if (!o.rest.isEmpty()) {
            if (o.owners.size() == 1 && !twinned) {
                Target& x = targets[o.owners[0]];
                if (freeKnown || (x.lost && fitting[o.owners[0]] == 1 &&
                                  (o.tree.consistent || (emptyFreeListBelieved && o.tree.wholeButDamaged)))) {
                    give(x, o, o.rest);
                    x.strayBadCells += o.badCells;
                    pages.settle(o.pages);
                    continue;
                }
                if (const auto every = inEveryTree.constFind(o.owners[0]); every != inEveryTree.cend()) {
                    QList<LeafPart> held, rest;
                    for (const LeafPart& p : o.rest) {
                        QSet<qint64> in, out;
                        for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                            if (p.takes(row.rowid))
                                (std::binary_search(every->cbegin(), every->cend(), row.rowid) ? in : out).insert(row.rowid);
                        if (!in.isEmpty()) held << (out.isEmpty() ? p : LeafPart{p.leaf, in});
                        if (!out.isEmpty()) rest << (in.isEmpty() ? p : LeafPart{p.leaf, out});
                    }
                    if (!held.isEmpty()) give(x, o, held);
                    x.strayBadCells += o.badCells;
                    o.rest = rest;
                    if (rest.isEmpty()) {
                        pages.settle(o.pages);
                        continue;
                    }
                }
            }
            // Unowned rows are worth keeping while a table may have lost its entry, or when
            // they have a table's layout though its indexes do not name them: no live rows
            // then, most likely deleted ones, never put back.
            if (o.owners.isEmpty() && !listWhole) {
                QList<PageRow> rows;
                for (const LeafPart& p : o.rest)
                    for (const PageRow& row : pages.leafRows(p.leaf, nullptr, nullptr))
                        if (p.takes(row.rowid)) rows << row;
                o.keptBefore = keptBefore(rows);
            }
            if (o.owners.isEmpty() && !listWhole && !o.keptBefore) o.named = widerRowsOf(o);
            if (o.keptBefore)
                apart.append({o.rest, {}, false, false, {}, true});
            else if (!o.owners.isEmpty())
                apart.append({o.rest, o.owners, !freeKnown || twinned, false, {}});
            else if (!o.olderOf.isEmpty())
                apart.append({o.rest, o.olderOf, !freeKnown, false, {}, false, true});
            else if (!o.named.isEmpty() || (!listWhole && o.denied.isEmpty()))
                apart.append({o.rest, o.named, !freeKnown, false, {}});
            else if (!o.denied.isEmpty())
                apart.append({o.rest, o.denied, true, true, {}});
            else
                settled = false;
        }
        // Rows placed or kept are accounted for.
        if (settled) pages.settle(o.pages);
    }
    return apart;
}

// The columns of a table's primary key, the index the engine made for it: as its stored text
// declares them, else as the catalogue does.
QStringList keyColumnsOf(schema::Folder folder, const QList<StoredTable>& tables, const QString& name) {
    for (const StoredTable& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0 && !t.sql.isEmpty()) return tools::Witnesses::keyColumns(t.sql);
    if (const db::TableDef* def = schema::findTable(folder, name)) return def->key;
    return {};
}

// The tables a year holds rows in from the day it is made, whatever the clerk does: the year's
// settings (Head), whose one row holds 会計期首 and the rest. An empty one after a repair lost
// that row. The work folder's tables are made again by the next run, and no other table is
// certain to hold rows (a year may have no departments or no vouchers yet).
bool alwaysHoldsRows(schema::Folder folder, const QString& table) {
    return folder == schema::Folder::Data && table.compare(QLatin1String("Head"), Qt::CaseInsensitive) == 0;
}

bool holdsAnyRow(db::Database& db, const QString& table) {
    auto st = tryPrepare(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(db::Database::quoteIdent(table)));
    return st && step(*st) == Step::Row;
}

// Whether the pages no tree accounts for are only the roots that tables whose entries were lost
// have lost. A table whose rows came from two trees no walk reached, or more, each whole (leading
// to no page it could not read) and over row numbers of its own, had a page above them that is
// gone: its root, which held no rows. When no more pages are unaccounted for than there are such
// roots, and no page was found overwritten by a copy of another (what it held is gone too), no
// table can have lost rows elsewhere.
bool onlyLostRootsUnknown(PageReader& pages, const QList<Target>& targets, const QList<Orphan>& orphans) {
    if (pages.cutShort()) return false;
    qsizetype copies = 0;
    QHash<qint64, const Orphan*> byRoot;
    for (const Orphan& o : orphans) {
        if (o.copies) copies += o.tree.leaves.size();
        byRoot.insert(o.tree.root, &o);
    }
    int roots = 0;
    for (const Target& x : targets) {
        if (!x.lost || x.strayTrees.size() < 2) continue;
        QList<QPair<qint64, qint64>> spans;
        for (qint64 root : x.strayTrees) {
            const Orphan* o = byRoot.value(root);
            if (!o || !o->tree.consistent || !o->tree.missing.isEmpty() || o->tree.leaves.isEmpty()) return false;
            const QList<PageRow> first = pages.leafRows(o->tree.leaves.first(), nullptr, nullptr);
            const QList<PageRow> last = pages.leafRows(o->tree.leaves.last(), nullptr, nullptr);
            if (first.isEmpty() || last.isEmpty()) return false;
            spans.append({first.first().rowid, last.last().rowid});
        }
        std::sort(spans.begin(), spans.end());
        for (qsizetype i = 1; i < spans.size(); ++i)
            if (spans[i].first <= spans[i - 1].second) return false;  // one is a copy of part of another
        ++roots;
    }
    return roots > 0 && copies + pages.unknownPages(true, roots + 1).size() <= roots;
}

// Index trees whose entries in the table list were lost, found among the pages, witness their
// tables too once their entries tell whose they are: an index the catalogue gives a table of the
// file, not read from the list, on as many columns, for which most of a sample of the tree's
// entries name a row the file still holds (read from the table's tree, or for a table whose entry
// was lost from the trees no walk reached) with the values that row holds. A tree two such indexes
// could be is no one's witness (nor witnesses any other found for those tables) until the rows it
// names tell whose it is: not the table whose own tree, told by its other indexes, holds them
// otherwise. Nor is an index two trees could be. Such an index names rows, and denies none until
// it is known whole.
void adoptFoundIndexes(PageReader& pages, QList<Target>& targets, const QList<Orphan>& orphans,
                       const QList<tools::IndexEntry>& listed, const QList<StoredTable>& tables, schema::Folder folder,
                       tools::Witnesses& witnesses, const QList<PageRow>& marks) {
    struct Candidate {
        int target;
        QList<int> columns;
    };
    auto sameColumns = [](const QStringList& a, const QStringList& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
        return true;
    };
    QList<Candidate> candidates;
    for (int i = 0; i < targets.size(); ++i) {
        const Target& x = targets[i];
        if (x.lost ? !x.inFile : !x.walked) continue;
        const db::TableDef* def = schema::findTable(folder, x.t.name);
        if (!def) continue;
        QList<QStringList> lists;
        // A key that is the row number has no index of its own.
        if (!def->key.isEmpty() && rowidColumn(*def) < 0) lists << def->key;
        for (const db::IndexDef& ix : def->indexes) lists << ix.fields;
        for (const QStringList& cols : lists) {
            const bool read = std::any_of(listed.begin(), listed.end(), [&](const tools::IndexEntry& e) {
                return e.table.compare(x.t.name, Qt::CaseInsensitive) == 0 &&
                       sameColumns(e.sql.isEmpty() ? keyColumnsOf(folder, tables, e.table) : tools::Witnesses::indexColumns(e.sql), cols);
            });
            if (read) continue;
            QList<int> at;
            for (const QString& c : cols) {
                int found = -1;
                for (int k = 0; k < x.t.fields.size() && found < 0; ++k)
                    if (x.t.fields[k].name.compare(c, Qt::CaseInsensitive) == 0) found = k;
                at << found;
            }
            if (!at.contains(-1)) candidates.append({i, at});
        }
    }
    if (candidates.isEmpty()) return;
    const QList<qint64> roots = pages.orphanIndexRoots();
    if (roots.isEmpty()) return;
    // The rows the trees no walk reached hold under a row number, looked for in the trees whose
    // first and last rows lie around it.
    struct Span {
        qint64 lo, hi, root;
    };
    QList<Span> spans;
    bool spansRead = false;
    QHash<qint64, QList<PageRow>> strayRows;
    auto readSpans = [&] {
        if (spansRead) return;
        spansRead = true;
        for (const Orphan& o : orphans) {
            if (o.tree.leaves.isEmpty()) continue;
            const QList<PageRow> first = pages.leafRows(o.tree.leaves.first(), nullptr, nullptr);
            const QList<PageRow> last = pages.leafRows(o.tree.leaves.last(), nullptr, nullptr);
            if (!first.isEmpty() && !last.isEmpty()) spans.append({first.first().rowid, last.last().rowid, o.tree.root});
        }
    };
    auto strayRowsAt = [&](qint64 rowid) -> const QList<PageRow>& {
        auto it = strayRows.find(rowid);
        if (it != strayRows.end()) return *it;
        readSpans();
        QList<PageRow> found;
        for (const Span& sp : std::as_const(spans)) {
            PageRow r;
            if (rowid >= sp.lo && rowid <= sp.hi && pages.rowAt(sp.root, rowid, &r)) found << r;
        }
        return *strayRows.insert(rowid, found);
    };
    static constexpr qsizetype kSample = 16;
    auto sampleOf = [](const tools::FoundIndex& f) {
        const qsizetype n = f.entries.size(), k = qMin(n, kSample);
        QList<QPair<qint64, quint64>> sample;
        for (qsizetype j = 0; j < k; ++j) sample << f.entries[j * n / k];
        return sample;
    };
    // The format marks' index is on their first column, the table's name.
    QHash<qint64, quint64> markKeys;
    for (const PageRow& r : marks) markKeys.insert(r.rowid, tools::indexFingerprint(r, {0}, -1));
    auto marksIndex = [&](const QList<QPair<qint64, quint64>>& sample) {
        qsizetype agree = 0;
        for (const auto& e : sample) agree += markKeys.contains(e.first) && markKeys.value(e.first) == e.second;
        return 2 * agree > sample.size();
    };
    QList<QPair<int, tools::FoundIndex>> matched;
    QHash<int, int> trees;  // per candidate, the trees found to be it
    // Trees that more than one candidate could be, with those candidates.
    QList<QPair<QList<int>, tools::FoundIndex>> ambiguous;
    for (qint64 root : roots) {
        tools::FoundIndex f = tools::readFoundIndex(pages, root);
        if (f.entries.isEmpty()) continue;
        const QList<QPair<qint64, quint64>> sample = sampleOf(f);
        int chosen = -1;
        bool twice = false;
        QList<int> agreeing;
        for (int c = 0; c < candidates.size(); ++c) {
            if (candidates[c].columns.size() != f.width) continue;
            const Target& x = targets[candidates[c].target];
            qsizetype agree = 0;
            for (const auto& e : sample) {
                bool holds = false;
                if (x.walked) {
                    PageRow r;
                    holds = pages.rowAt(x.t.root, e.first, &r) && tools::indexFingerprint(r, candidates[c].columns, x.rowidCol) == e.second;
                } else {
                    for (const PageRow& r : strayRowsAt(e.first))
                        holds = holds || (x.fits(r) && tools::indexFingerprint(r, candidates[c].columns, x.rowidCol) == e.second);
                }
                agree += holds;
            }
            if (2 * agree <= sample.size()) continue;
            twice = twice || chosen >= 0;
            chosen = c;
            agreeing << c;
        }
        if (twice) {
            ambiguous.append({agreeing, std::move(f)});
            continue;
        }
        // A whole index tree no table's rows agree with, nor the format marks' (whose index it
        // is when their entry was lost too), may be the index of a table whose entry and rows were
        // both lost (its one page overwritten): such a table cannot be said to have had no rows.
        if (chosen < 0 && f.whole && !marksIndex(sample))
            for (const Candidate& c : candidates)
                if (c.columns.size() == f.width && targets[c.target].lost) targets[c.target].unclaimedIndex = true;
        if (chosen < 0) continue;
        ++trees[chosen];
        matched.append({chosen, std::move(f)});
    }
    // A tree two candidates could be (two tables of one layout keyed alike, their entries lost)
    // is told by the rows it names. A table whose entry was lost has a tree of its own when the
    // indexes found for it name rows of one tree no walk reached, each as that tree holds it, and
    // of no other; a tree that names rows its tree holds otherwise is no index of it. A tree left
    // one candidate is that one's, and may tell the tree of its table in turn.
    if (!ambiguous.isEmpty()) {
        readSpans();
        auto namesRowsOf = [&](const Span& sp, const tools::FoundIndex& f, int c) {
            const Target& x = targets[candidates[c].target];
            for (const auto& e : sampleOf(f)) {
                PageRow r;
                if (e.first < sp.lo || e.first > sp.hi || !pages.rowAt(sp.root, e.first, &r) || !x.fits(r) ||
                    tools::indexFingerprint(r, candidates[c].columns, x.rowidCol) != e.second)
                    return false;
            }
            return true;
        };
        for (bool changed = true; changed && !ambiguous.isEmpty();) {
            changed = false;
            QHash<int, qint64> treeOf;  // per lost target, the root of its tree; -1: not one
            for (const auto& [c, f] : std::as_const(matched)) {
                const int t = candidates[c].target;
                if (targets[t].walked || treeOf.value(t) < 0) continue;
                QList<qint64> holding;
                for (const Span& sp : std::as_const(spans))
                    if (namesRowsOf(sp, f, c)) holding << sp.root;
                const qint64 root = holding.size() == 1 ? holding[0] : -1;
                treeOf[t] = treeOf.contains(t) && treeOf.value(t) != root ? -1 : root;
            }
            for (auto it = ambiguous.begin(); it != ambiguous.end();) {
                QList<int> still;
                for (int c : it->first) {
                    const qint64 root = treeOf.value(candidates[c].target);
                    const auto sp = std::find_if(spans.cbegin(), spans.cend(), [root](const Span& s) { return s.root == root; });
                    if (root <= 0 || sp == spans.cend() || namesRowsOf(*sp, it->second, c)) still << c;
                }
                if (still.size() != 1) {
                    ++it;
                    continue;
                }
                ++trees[still[0]];
                matched.append({still[0], std::move(it->second)});
                it = ambiguous.erase(it);
                changed = true;
            }
        }
    }
    QSet<int> unsure;  // targets a tree could be an index of as well as another's
    for (const auto& a : std::as_const(ambiguous))
        for (int c : a.first) unsure.insert(candidates[c].target);
    // Two trees of one index: parts of it whose upper page was lost, or a free page still holding
    // an older part of it (deleted rows named) beside the live one. Which names live rows cannot
    // be told: neither witnesses. Nor does any found for a table whose rows another table's
    // could not be told apart from (the indexes of two tables naming the same rows alike): its
    // rows would go to the one whose index was found.
    for (const auto& [c, f] : std::as_const(matched))
        if (trees.value(c) == 1 && !unsure.contains(candidates[c].target))
            witnesses.add(pages, targets[candidates[c].target].t.name, f, candidates[c].columns, true);
}

// The tables of the file, each created fresh and its rows copied; with the table list damaged,
// every table of the catalogue besides. Every tree of the list is walked first, so that the
// pages no walk reaches are known; they are joined into the trees their interior pages still
// make, and a tree goes to a table only when it is the one table that could own every row of
// it: a table found in the list whose walk lost rows where those rows lie, or a table whose entry
// was lost and whose layout they fit (of those the file's format marks name, when they can be
// read). A tree that two tables could own, or that may be free pages (the free list cannot be
// read), is kept apart. False, with the failure noted, when the whole list is lost and nothing
// could be placed: the damaged file is then left as it is.
bool copyTables(db::Database& db, db::Database& out, PageReader& pages, bool pagesOpen, bool byEngine, bool listWhole,
                ReadBudget& budget, QList<StoredTable>& tables, const QList<tools::IndexEntry>& indexes,
                const QList<tools::PageSchemaEntry>& pageList, schema::Folder folder, FileRepair& r,
                const RepairProgress& progress) {
    // The format marks, the layer's notes and the AUTOINCREMENT counters, so that new rows do
    // not reuse numbers.
    QList<PageRow> metaRows;  // the format marks as read page by page, with their row numbers
    auto storedRows = [&](const QString& name, const QString& sql, int columns) {
        QList<QList<StoredValue>> rows;
        if (byEngine) {
            budget.arm();
            auto st = tryPrepare(db, sql);
            while (st && step(*st) == Step::Row) {
                QList<StoredValue> v;
                for (int i = 0; i < columns; ++i) v << valueOf(*st, i);
                rows << v;
            }
        } else {
            for (const tools::PageSchemaEntry& e : pageList)
                if (e.type == QLatin1String("table") && e.name.compare(name, Qt::CaseInsensitive) == 0)
                    for (const PageRow& row : pages.rows(e.rootPage))
                        if (row.values.size() >= columns) {
                            rows << row.values.mid(0, columns);
                            if (name == QLatin1String("_meta")) metaRows << row;
                        }
        }
        return rows;
    };
    auto listed = [&](const QString& name) {
        for (const StoredTable& t : tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // Rows of another shape are no format marks or counters (their page overwritten by a copy of
    // another table's leaf): they name no tables and are not written back.
    // Nor are rows none of which names a table of the catalogue or a note of the database layer
    // (a page of the table list copied over the marks' page: "table", "index").
    auto shaped = [&](QList<QList<StoredValue>> rows, bool sequence) {
        using K = StoredValue::Kind;
        const bool all = std::all_of(rows.cbegin(), rows.cend(), [&](const QList<StoredValue>& v) {
            return v.size() == 2 && v[0].kind == K::Text &&
                   (sequence ? v[1].kind == K::Integer : v[1].kind == K::Text || v[1].kind == K::Null);
        });
        const bool anyKnown = std::any_of(rows.cbegin(), rows.cend(), [&](const QList<StoredValue>& v) {
            const QString name = v[0].toString();
            return schema::findTable(folder, name) || (!sequence && name.startsWith(QLatin1Char('.')));
        });
        if (!all || !anyKnown) rows.clear();
        return rows;
    };
    QList<QList<StoredValue>> meta =
        shaped(storedRows(QStringLiteral("_meta"), QStringLiteral("SELECT name, format FROM _meta"), 2), false);
    QList<QList<StoredValue>> sequences =
        shaped(storedRows(QStringLiteral("sqlite_sequence"), QStringLiteral("SELECT name, seq FROM sqlite_sequence"), 2), true);

    QList<Target> targets;
    for (StoredTable& t : tables) {
        if (isInternal(t.name)) continue;
        QString why;
        if (!createFresh(out, folder, t, &why)) {
            r.tables.append(notCreated(t.name, why));
            continue;
        }
        targets.append(Target(t));
    }
    const qsizetype foundTargets = targets.size();
    auto byPages = [&](const Target& x) {
        if (x.lost) return false;
        const int rootType = pagesOpen && x.t.root > 0 ? pages.pageType(x.t.root) : -1;
        // A table without row numbers is stored as an index tree: read through the engine.
        return pagesOpen && x.t.root > 0 && !(byEngine && (rootType == 0x0a || rootType == 0x02));
    };

    QList<Orphan> orphans;
    tools::Witnesses witnesses;
    bool namedLost = false;  // the format marks name tables of the file that were not found
    if (pagesOpen) {
        for (const StoredTable& t : tables)
            if (isInternal(t.name) && t.root > 0) pages.mark(t.root);
        for (Target& x : targets) {
            if (!byPages(x)) continue;
            x.loss = pages.mark(x.t.root);
            x.walked = true;
            x.rowidCol = rowidColumn(out, x.t.name, fieldNames(x.t.fields));
        }
        for (const tools::OrphanTree& tree : pages.orphanTrees()) orphans << Orphan(tree);
        // With the list damaged, the format marks and the counters may be among them: the marks
        // name the tables the file holds.
        if (!listWhole) {
            bool seekMeta = !listed(QStringLiteral("_meta")), seekSeq = !listed(QStringLiteral("sqlite_sequence"));
            for (Orphan& o : orphans) {
                if (!seekMeta && !seekSeq) break;
                // Both are small: a tree whose first leaf has not their shape is neither.
                const QList<PageRow> first = pages.leafRows(o.tree.leaves[0], nullptr, nullptr);
                const bool asMeta = seekMeta && metaShaped(folder, first, false);
                const bool asSeq = !asMeta && seekSeq && metaShaped(folder, first, true);
                if (!asMeta && !asSeq) continue;
                QList<PageRow> rows;
                for (qint64 leaf : o.tree.leaves) rows += pages.leafRows(leaf, nullptr, &o.pages);
                if (!metaShaped(folder, rows, asSeq)) continue;
                for (const PageRow& row : rows) (asMeta ? meta : sequences) << row.values;
                if (asMeta) metaRows += rows;
                (asMeta ? seekMeta : seekSeq) = false;
                pages.settle(o.pages);
                o.tree.leaves.clear();
            }
            QSet<QString> named;
            for (const auto& m : meta)
                if (!m[0].toString().startsWith(QLatin1Char('.'))) named.insert(m[0].toString().toLower());
            QList<db::TableDef> defs = schema::catalogue(folder);
            // kamoku3 lies outside the data folder's list, but a data folder may hold it.
            if (const db::TableDef* k3 = schema::findTable(folder, QStringLiteral("kamoku3")))
                if (named.contains(k3->name.toLower()) &&
                    std::none_of(defs.begin(), defs.end(), [&](const db::TableDef& d) { return d.name == k3->name; }))
                    defs.append(*k3);
            // The ratio table has a column per department beyond its layout: with the departments
            // read whole, its whole layout is known.
            const int departments = folder == schema::Folder::Data ? departmentsRead(pages, targets) : -1;
            for (const db::TableDef& def : defs) {
                if (listed(def.name)) continue;
                StoredTable t{def.name, QString(), 0, def.fields};
                if (departments > 0 && def.name.compare(QLatin1String("anbunwari"), Qt::CaseInsensitive) == 0)
                    t.fields = schema::ratioTable(departments - 1).fields;
                QString why;
                if (!createFresh(out, folder, t, &why)) {
                    r.tables.append(notCreated(t.name, why));
                    continue;
                }
                Target x(t);
                x.lost = true;
                x.inFile = named.isEmpty() || named.contains(def.name.toLower());
                x.marked = named.contains(def.name.toLower());
                x.rowidCol = rowidColumn(def);
                targets.append(x);
            }
            QStringList unknown;
            for (const QString& n : named)
                if (!listed(n) && !schema::findTable(folder, n)) unknown << n;
            unknown.sort();
            namedLost = !unknown.isEmpty();
            if (namedLost)
                r.failures << repairtext::tablesNotFound(unknown);
        }
        // What the indexes say of the rows, for the tables whose rows are read page by page.
        witnesses.read(
            pages, indexes,
            [&](const QString& name) {
                for (const Target& x : targets)
                    if (x.t.name.compare(name, Qt::CaseInsensitive) == 0 && (x.lost || byPages(x))) return fieldNames(x.t.fields);
                return QStringList();
            },
            [&](const QString& name) { return keyColumnsOf(folder, tables, name); });
        if (!listWhole) adoptFoundIndexes(pages, targets, orphans, indexes, tables, folder, witnesses, metaRows);
        for (Target& x : targets)
            if (x.lost || byPages(x)) x.witness = witnesses.of(x.t.name);
        // An empty free list in a file with table pages no tree reaches is no known free list:
        // its fields may have been lost, and those pages may be free ones still holding rows
        // deleted long ago.
        const bool freeKnown = pages.freeListKnown() && !(pages.freeListEmpty() && !orphans.isEmpty());
        // Rows kept apart by an earlier repair, the entry of their table lost, are known by their
        // shape; while that table is listed, its own tree holds them.
        const bool apartListed = listed(keptApartTable());
        auto keptBefore = [&](const QList<PageRow>& rows) {
            return !apartListed &&
                   keptApartShaped(rows, [&](const QString& t) { return listed(t) || schema::findTable(folder, t); });
        };

        QList<Apart> apart = placeOrphans(pages, targets, orphans, freeKnown,
                                          pages.freeListKnown() && pages.freeListEmpty(), listWhole, keptBefore);
        // A lost root whose rows were found below it (placed, or kept apart as maybe its) held
        // none of its own.
        for (const Apart& a : apart)
            if (!a.notLive)
                for (int i : a.could) targets[i].mayOwnApart = true;
        // Pages past the header's count of pages are none of the file's (older images of pages
        // appended there): their rows are never live, and are kept apart as maybe older, with the
        // tables whose layout they fit.
        for (qint64 leaf : pages.leavesPastCount()) {
            const QList<PageRow> rows = pages.leafRows(leaf, nullptr, nullptr);
            if (rows.isEmpty()) continue;
            QList<int> could;
            for (int i = 0; i < targets.size(); ++i)
                if (std::all_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) { return targets[i].fits(row); })) could << i;
            apart.append(Apart{{LeafPart{leaf, {}}}, could, false, false, {}, false, true, false});
        }
        // A table whose indexes name no row, and whose root could not be read or is one leaf
        // while an index of it could not be read (the root written back as it was before the
        // table held rows): rows of its layout kept apart may have been its, whatever its tree
        // and those indexes say (see below).
        for (Target& x : targets) {
            if (x.lost || !x.walked || !x.witness || !x.witness->rowids().isEmpty()) continue;
            const bool rootLost =
                std::any_of(x.loss.places.cbegin(), x.loss.places.cend(), [](const tools::LostRows& p) { return p.depth == 0; });
            const bool leafBesideALostIndex =
                pages.pageType(x.t.root) == 0x0d &&
                std::any_of(x.witness->indexes.cbegin(), x.witness->indexes.cend(),
                            [](const tools::IndexKeys& ix) { return !ix.whole && !ix.found; });
            if (!rootLost && !leafBesideALostIndex) continue;
            for (const Apart& a : apart) {
                for (const PageRow& row : a.rows) x.apartFits = x.apartFits || x.fits(row);
                for (const LeafPart& part : a.parts) {
                    if (x.apartFits) break;
                    for (const PageRow& row : pages.leafRows(part.leaf, nullptr, nullptr))
                        if (part.takes(row.rowid) && x.fits(row)) {
                            x.apartFits = true;
                            break;
                        }
                }
                if (x.apartFits) break;
            }
        }
        for (Target& x : targets)
            if (!x.lost && (!x.strays.isEmpty() || !x.strayRows.isEmpty() || x.mayOwnApart))
                for (tools::LostRows& p : x.loss.places)
                    if (p.depth == 0 && p.page > 0) pages.heldNone(p.page);
        // With the whole list lost, a file of which nothing fits the catalogue is no file of
        // this program's: it is left as it is rather than rebuilt empty.
        bool placed = false;
        for (const Target& x : targets) placed |= !x.strays.isEmpty() || !x.strayRows.isEmpty();
        for (const Apart& a : apart) placed |= !a.could.isEmpty();
        if (foundTargets == 0 && !placed) {
            r.failures << repairtext::listUnreadable();
            return false;
        }
        keepApart(pages, out, targets, apart, r);
    } else if (!listWhole) {
        r.failures << repairtext::listPartLost();
    }

    // Every row is accounted for when every page is: a place of a tree that could not be read
    // then held no rows but those found by themselves (placed, or kept apart).
    const bool counted = pagesOpen && pages.everyPageKnown();
    // No table whose entry was lost can have had rows on a page not accounted for: every such page
    // is one a tree led to, and that tree's.
    const bool noneElsewhere = pagesOpen && (pages.everyPageKnown(true) || onlyLostRootsUnknown(pages, targets, orphans));
    // The pages that lost what they held where no tree leads: unreadable, or a copy of another
    // (a file cut short lost an unknown number).
    qsizetype replaced = pagesOpen ? pages.unknownPages(true, 3, true).size() : 0;
    for (const Orphan& o : orphans)
        if (o.copies) replaced += o.tree.leaves.size();
    const bool fewReplaced = pagesOpen && !pages.cutShort() && replaced <= 2;
    QStringList foundByLayout, empty, hadNone;
    QList<Apart> denied;
    if (std::any_of(orphans.begin(), orphans.end(), [](const Orphan& o) { return o.keptBefore; }))
        foundByLayout << keptApartTable();
    int done = 0;
    for (Target& x : targets) {
        TableCopier copier(db, out, x.t.name, fieldNames(x.t.fields));
        // Rows whose key values the indexes covering them give otherwise, the file showing them
        // changed (changedRows): not live on the tree's word alone, kept apart as maybe changed
        // with the index's values beside each.
        auto keepChanged = [&](QList<PageRow> rows) {
            if (rows.isEmpty()) return;
            Apart changed{{}, {int(&x - targets.data())}, false, false, {}};
            changed.changed = true;
            changed.rows = std::move(rows);
            // The index's values beside each row, read from the indexes that give others.
            QSet<qint64> ids;
            QHash<qint64, const PageRow*> byId;
            for (const PageRow& row : changed.rows) {
                ids.insert(row.rowid);
                byId.insert(row.rowid, &row);
            }
            QHash<qint64, QString> byIndex;
            for (const tools::IndexKeys& ix : x.witness->indexes) {
                if (ix.root < 2) continue;
                const auto values = tools::indexValues(pages, ix.root, ids);
                for (auto v = values.cbegin(); v != values.cend(); ++v) {
                    const PageRow* mine = byId.value(v.key());
                    if (!mine || !x.witness->contradicting(*mine, x.rowidCol).contains(&ix)) continue;
                    QStringList shown;
                    for (int k = 0; k < ix.columns.size() && k < v.value().size(); ++k)
                        shown << x.t.fields.value(ix.columns[k]).name + QLatin1Char('=') + cut(v.value()[k].toString());
                    byIndex[v.key()] = repairtext::joined(byIndex.value(v.key()), shown.join(QLatin1Char(' ')));
                }
            }
            for (const PageRow& row : changed.rows) {
                x.apartRowids.insert(row.rowid);
                changed.says << repairtext::indexGives(x.t.name, row.rowid, byIndex.value(row.rowid));
            }
            x.mayOwnApart = true;
            denied << changed;
        };
        // The rows of leaves given to it, read and written leaf by leaf. Two different rows found
        // for one row number outside its tree (an older copy of a leaf beside the live one, on
        // pages the free list does not tell apart) are not settled by the order of the pages:
        // unless its tree holds the number, both are kept apart as maybe older, and the live row
        // is lost.
        auto takeStrays = [&](TableSalvage& s) {
            const QSet<qint64> twice = differentRowsForOneNumber(pages, x.strays, x.strayRows);
            Apart versions{{}, {int(&x - targets.data())}, true, false, {}, false, true};
            versions.versions = true;
            QSet<qint64> lostToVersions;
            // Rows found outside the tree are judged by the indexes as the tree's rows are: one
            // whose key values they give otherwise is kept apart as maybe changed.
            QList<PageRow> contradicted;
            auto take = [&](const PageRow& r) {
                if (!twice.contains(r.rowid)) {
                    if (x.witness && !copier.holds(r.rowid) && x.fits(r) && x.witness->contradicts(r, x.rowidCol)) {
                        contradicted << r;
                        return;
                    }
                    return copier.takeStray(r, s);
                }
                if (copier.holds(r.rowid)) return;
                versions.rows << r;
                lostToVersions.insert(r.rowid);
            };
            for (qint64 leaf : x.strays)
                for (const PageRow& r : pages.leafRows(leaf, nullptr, nullptr)) take(r);
            for (const PageRow& r : x.strayRows) take(r);
            if (!contradicted.isEmpty()) {
                const QSet<qint64> changed = changedRows(*x.witness, x.rowidCol, contradicted);
                QList<PageRow> keep;
                for (const PageRow& r : std::as_const(contradicted)) {
                    if (changed.contains(r.rowid)) keep << r;
                    else copier.takeStray(r, s);
                }
                keepChanged(std::move(keep));
            }
            if (!versions.rows.isEmpty()) {
                denied << versions;
                s.lost += lostToVersions.size();
                // One of them is the live row: the rows kept apart hold it.
                x.mayOwnApart = true;
            }
        };
        TableSalvage s;
        s.table = x.t.name;
        const bool witnessed = x.witness && x.witness->whole;
        // Where the file shows it held the table: listed, or named by the format marks.
        const bool heldAlways = alwaysHoldsRows(folder, x.t.name) && (!x.lost || x.marked);
        if (x.lost && x.strays.isEmpty() && x.strayRows.isEmpty()) {
            // A table the year always holds rows in had rows: found nowhere, they are lost
            // (counted below), neither "none" nor "not known".
            if (!heldAlways && x.inFile && (!noneElsewhere || x.unclaimedIndex) && !x.mayOwnApart && !witnessed) empty << x.t.name;
            // Every page accounted for, or its whole indexes naming none: it had no rows.
            else if (!heldAlways && x.marked && !x.mayOwnApart && !x.unclaimedIndex &&
                     (noneElsewhere || x.witness->rowids().isEmpty()))
                hadNone << x.t.name;
            // Rows kept apart may be all it had, or only part of it: unless every page is known,
            // what it lost cannot be told.
            if (x.mayOwnApart && !counted) s.tailLost = true;
        } else if (x.lost) {
            foundByLayout << x.t.name;
            if (copier.begin(s)) {
                takeStrays(s);
                copier.finish(s, PageWalkLoss(), pages.mostRows(), counted);
            }
            s.lost += x.strayBadCells;
            if (!noneElsewhere || x.strayPagesLost) s.tailLost = true;
        } else if (byPages(x)) {
            if (copier.begin(s)) {
                // The table's own tree is the first witness of which rows live and what they
                // hold, and its vote counts with its indexes': a row they deny, more of them than
                // the tree and those for it, is no live row of it (a leaf or a page above it
                // written back as it was before rows were deleted, a page overwritten by an older
                // copy of itself), nor are the rows of a leaf whose every row they deny (a page of
                // another table). One stale index never outvotes the tree. A row whose key alone
                // disagrees with them, among rows they name, is a damaged row of the table: it is
                // kept, and a clash of keys shows both.
                const bool judged = x.witness != nullptr;
                Apart a{{}, {int(&x - targets.data())}, true, true, {}};
                // A leaf of rows that cannot be the table's (of another layout), or of which no
                // index of it names a single row while two or more name every live row, is no leaf of it:
                // a page copied over one of its pages. What its place held is lost; its rows are
                // kept apart, unless a table's tree holds them as they are (the same rows read twice).
                Apart alien{{}, {}, false, false, {}};
                Apart unnamed{{}, {int(&x - targets.data())}, true, true, {}};
                QList<PageRow> changed;
                bool placeLost = false;
                QList<PageRow> rootAmongStrays;
                const bool rootTwin = pages.hasTwin(x.t.root);
                auto heldElsewhere = [&](const PageRow& row) {
                    PageRow held;
                    for (const Target& y : targets)
                        if (&y != &x && y.walked && y.fits(row) && pages.rowAt(y.t.root, row.rowid, &held) &&
                            held.page != row.page && sameStored(y.t.fields, held.values, row.values))
                            return true;
                    return false;
                };
                // Rows whose key values the indexes covering them give otherwise: where they all lie
                // on one leaf (a bit turned over, a part of the page older than the rest), or one
                // on each of a few, those leaves are what changed, and they are kept apart; many
                // spread over the table, more than one on each leaf, an index whose writes were
                // lost is what is stale, and the tree stands (changedRows).
                QSet<qint64> contradicted;
                if (x.witness) {
                    QList<PageRow> rows;
                    pages.eachLeaf(x.t.root, [&](QList<PageRow>&& leaf) {
                        for (PageRow& row : leaf)
                            if (x.witness->contradicts(row, x.rowidCol)) rows << std::move(row);
                    });
                    contradicted = changedRows(*x.witness, x.rowidCol, rows);
                }
                const PageWalkLoss loss = pages.eachLeaf(x.t.root, [&](QList<PageRow>&& rows) {
                    if (rows.isEmpty()) return;
                    const bool unfit = std::any_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) { return !x.fits(row); });
                    // Two indexes read whole at the least: one stale index never outvotes the tree.
                    // One does when rows it names were found outside the tree, as it names them:
                    // it is no stale index then, the tree lost their place and this leaf is in
                    // it (the root overwritten by a copy of another table's leaf).
                    const int wholeIndexes = x.witness ? int(std::count_if(x.witness->indexes.cbegin(), x.witness->indexes.cend(),
                                                                           [](const tools::IndexKeys& ix) { return ix.whole; }))
                                                       : 0;
                    // So does one that names none of a leaf whose every row another table's tree
                    // holds as it is on another page: a copy of that page over one of this tree's.
                    // And one that names none of a leaf another page holds byte for byte (a free
                    // page still holding deleted rows copied over it, past the last bound its
                    // parent gives): of the two alike, the one the index names rows of is the live
                    // one, and this is none of the tree's.
                    const bool anyNamed =
                        x.witness &&
                        std::any_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) { return x.witness->names(row.rowid); });
                    // However many name it, a leaf another table's tree holds byte for byte on a
                    // page of its own, some row of which its indexes deny, is a copy of that page
                    // over one of this tree's (the staging table's leaf over the journal's root).
                    const bool copyOfAnothers = x.witness && wholeIndexes >= 1 &&
                                                std::any_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) { return x.deniedBy(row, true); }) &&
                                                std::all_of(rows.cbegin(), rows.cend(), heldElsewhere) && pages.hasTwin(rows.first().page);
                    // A root that is a leaf has no parent to give its bounds: when another page
                    // holds it byte for byte, one of the two is a copy of the other (a table's
                    // empty root overwritten by another table's leaf, or by a free page of lines
                    // deleted since), and the tree proves nothing. Without an index its rows are
                    // not the table's; with indexes, only when they name every row of it with
                    // the values it holds (an older copy holds rows they name besides).
                    // So is a leaf the tree of another table of its layout leads to as well, when the
                    // table's root is an interior page another page holds alike (the journal's root
                    // overwritten by a copy of the staging table's): both trees lead to the same
                    // leaves, and only the indexes tell whose they are.
                    const bool shared = rootTwin && rows.first().page != x.t.root &&
                                        std::any_of(targets.cbegin(), targets.cend(), [&](const Target& y) {
                                            return &y != &x && y.walked && y.fits(rows.first()) &&
                                                   pages.leafAt(y.t.root, rows.first().rowid) == rows.first().page;
                                        });
                    const bool twin = (rows.first().page == x.t.root && pages.hasTwin(rows.first().page)) || shared;
                    const bool named = !copyOfAnothers &&
                                       (!x.witness ? !twin
                                        : twin     ? std::all_of(rows.cbegin(), rows.cend(),
                                                                 [&](const PageRow& row) { return x.witness->names(row, x.rowidCol); })
                                                   : anyNamed ||
                                                         (wholeIndexes < (x.strayNamed ? 1 : 2) &&
                                                          !(wholeIndexes == 1 && (std::all_of(rows.cbegin(), rows.cend(), heldElsewhere) ||
                                                                                  pages.hasTwin(rows.first().page)))));
                    if (unfit || !named) {
                        placeLost = true;
                        for (const PageRow& row : rows)
                            if (!heldElsewhere(row)) (unfit ? alien : unnamed).rows << row;
                        return;
                    }
                    // A root leaf another page holds alike is not the whole table either when
                    // leaves no tree reaches were given to the table besides (the journal's root
                    // overwritten by a copy of a free page of older lines, its leaves found by
                    // themselves): its rows are found outside the tree like theirs, and a row it
                    // holds otherwise than they do is no more the live row than theirs.
                    if (twin && (!x.strays.isEmpty() || !x.strayRows.isEmpty())) {
                        rootAmongStrays += rows;
                        return;
                    }
                    if (judged) {
                        const bool foreign =
                            std::none_of(rows.cbegin(), rows.cend(), [&](const PageRow& row) { return !x.deniedBy(row, true); });
                        rows.removeIf([&](const PageRow& row) {
                            if (!foreign && x.witness->names(row.rowid)) return false;
                            if (!x.deniedBy(row, true)) return false;
                            a.rows << row;
                            return true;
                        });
                        // A row whose key values every index covering them gives otherwise is
                        // not live on the tree's word alone: kept apart as maybe changed.
                        rows.removeIf([&](const PageRow& row) {
                            if (!contradicted.contains(row.rowid)) return false;
                            changed << row;
                            return true;
                        });
                    }
                    for (const PageRow& r : rows) copier.take(r, s);
                });
                if (!a.rows.isEmpty()) denied << a;
                keepChanged(std::move(changed));
                if (!unnamed.rows.isEmpty()) denied << unnamed;
                if (!alien.rows.isEmpty()) denied << alien;
                x.strayRows += rootAmongStrays;
                takeStrays(s);
                copier.finish(s, loss, pages.mostRows(), counted);
                if (placeLost) s.tailLost = true;
            }
            s.lost += x.strayBadCells;
        } else if (byEngine) {
            s = copier.runWithoutRowid(budget);
        } else {
            s.table = x.t.name;
            s.lost = -1;
            s.note = repairtext::rootUnreadable();
        }
        // Its indexes name the rows it had: those neither back nor kept apart as maybe its are
        // lost, and counted; with an index read whole, that is all it lost.
        if (x.witness && s.lost >= 0 && (x.lost || byPages(x)))
            copier.countByWitness(s, *x.witness, x.apartRowids, x.lost ? nullptr : &x.loss, fewReplaced, [&x](qint64 id) {
                return std::any_of(x.doubtedSpans.cbegin(), x.doubtedSpans.cend(), [id](const Target::Doubt& d) { return d.covers(id); });
            }, [&x](qint64 id) {
                return std::any_of(x.foundSpans.cbegin(), x.foundSpans.cend(), [id](const Target::Doubt& d) { return d.covers(id); });
            });
        // A root that could not be read may have held rows of its own, and a root leaf may be
        // an older copy of itself: when its indexes name none (their pages written back as they
        // were before the table held any, or unreadable) while rows of its layout lie apart,
        // their silence does not show that it held none.
        if (x.apartFits && s.lost >= 0 && s.lostNothing() && !holdsAnyRow(out, x.t.name)) {
            s.tailLost = true;
            x.mayOwnApart = true;
        }
        // Whatever its tree, its list entry or a page copied over it say, a table the year always
        // holds rows in that came back without one lost it (the one row of the year's settings).
        if (heldAlways && s.lost >= 0 && s.lostNothing() && !holdsAnyRow(out, x.t.name)) {
            s.lost = 1;
            // A row kept apart may be it.
            s.lostExact = !x.mayOwnApart;
        }
        s.apartMayHold = x.mayOwnApart;
        s.keptApart = x.apartOwn;
        if (s.lost != 0 || s.tailLost || !s.note.isEmpty() || s.apartMayHold) r.tables.append(s);
        if (progress) progress(++done, int(targets.size()));
    }
    keepApart(pages, out, targets, denied, r);
    if (!foundByLayout.isEmpty())
        r.notes << repairtext::foundByLayout(foundByLayout);
    if (!hadNone.isEmpty())
        r.notes << repairtext::madeEmptyHadNone(hadNone);
    r.hadNone = hadNone;
    if (!empty.isEmpty())
        r.failures << repairtext::madeEmpty(empty);
    // Tables the catalogue does not know, with their entries lost, leave no trace but their
    // pages: only when every page is accounted for can none have been lost.
    if (pagesOpen && !listWhole && !noneElsewhere && !namedLost)
        r.failures << repairtext::moreTablesMayBeLost();
    restoreMeta(out, meta);
    restoreSequences(out, sequences);
    return true;
}

// Rebuilds a damaged file into a fresh one and puts it in the place of `target` (the year's file).
// `db` is the damaged file `dbFile`, open: the year's file itself, or the copy of it the repair
// works on (an unfinished write undone on it).
void recover(db::Database& db, const QString& dbFile, const QString& target, schema::Folder folder, FileRepair& r,
             const RepairProgress& progress) {
    QList<StoredTable> tables;
    PageReader pages;
    ReadBudget budget(db, fileBytes(dbFile));
    QString listError;
    // The rows themselves are always read page by page: a walk of the pages visits each page
    // once, where the engine's own search through a damaged tree need not end.
    const bool pagesOpen = pages.open(dbFile);
    // The engine reads pages of the size the header gives: where the pages show another, nothing
    // it reads is where it thinks.
    const bool sizeWrong = pagesOpen && pages.headerPageSizeWrong();
    if (sizeWrong) r.notes << repairtext::pageSizeFromPages(pages.headerPageSizeWrong(), pages.pageSize());
    QList<tools::IndexEntry> indexes;
    const bool byEngine = !sizeWrong && readTableList(db, budget, tables, indexes, &listError);
    PageWalkLoss listLoss;
    QList<tools::PageSchemaEntry> pageList;
    if (!byEngine) {
        tables.clear();
        if (!pagesOpen) {
            r.failures << repairtext::listUnreadable(listError);
            return;
        }
        pageList = pages.schema(&listLoss);
        indexes.clear();
        for (const tools::PageSchemaEntry& e : pageList)
            if (e.type == QLatin1String("index")) indexes.append({e.name, e.table, e.sql, e.rootPage});
        for (const tools::PageSchemaEntry& e : pageList) {
            if (e.type != QLatin1String("table")) continue;
            StoredTable t{e.name, e.sql, e.rootPage, {}};
            // Only the column list of the stored text is used, and only when the text is one plain
            // CREATE TABLE statement.
            db::checkCreateTableText(t.sql, t.name, &t.fields);
            tables.append(t);
        }
    } else if (pagesOpen) {
        // The pages of the table list are no stray leaves. The engine reads a list one of whose
        // leaves was written over by a valid page without a word: its pages tell.
        listLoss = pages.mark(1);
    }
    // Whether every entry of the table list was read: otherwise tables may be missing from it.
    const bool listWhole = (byEngine && !pagesOpen) ||
                           (!pages.listScanned() && listLoss.badPages + listLoss.badCells == 0 && listLoss.places.isEmpty());

    // The fresh file is made in a folder of its own beside the damaged one, through the database
    // layer, and moved into place when it is whole. Should it fail, what was noted about its
    // tables is no longer so: only why it failed is told.
    const QString freshDir = target + QStringLiteral(".recovering");
    QDir(freshDir).removeRecursively();
    const QString fresh = freshDir + QLatin1Char('/') + QLatin1String(db::Database::FileName);
    const qsizetype failuresBefore = r.failures.size();
    auto fail = [&](const QString& why) {
        r.tables.clear();
        r.keptApart.clear();
        r.notes.clear();
        r.failures = r.failures.mid(0, failuresBefore);
        r.failures << why;
    };
    {
        db::Database out;
        try {
            out.open(freshDir, db::OpenOptions{.pastDataLock = true});
            int pageSize = pages.isOpen() ? pages.pageSize() : 0;
            if (!pageSize) {
                budget.arm();
                auto ps = tryPrepare(db, QStringLiteral("PRAGMA page_size"));
                if (ps && step(*ps) == Step::Row) pageSize = int(ps->toInt(0));
            }
            if (pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0)
                out.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
            db::Transaction tr(out);
            if (!copyTables(db, out, pages, pagesOpen, byEngine, listWhole, budget, tables, indexes, pageList, folder, r, progress)) {
                out.close();
                QDir(freshDir).removeRecursively();
                return;
            }
            if (budget.spent())
                r.failures << repairtext::readCutShort();
            tr.commit();
            const QStringList problems = out.maintenance().integrityCheck();
            if (!problems.isEmpty()) {
                fail(repairtext::checkFailed());
                out.close();
                QDir(freshDir).removeRecursively();
                return;
            }
            out.close();
        } catch (const db::DbError& e) {
            // The engine's own lack of memory is told as the program's.
            const bool noMemory = (e.sqliteCode() & 0xff) == SQLITE_NOMEM;
            fail(db::diskFull(e) ? repairtext::diskFull() : noMemory ? repairtext::outOfMemory() : repairtext::writeFailed(e.message()));
            // Nothing was changed: a want of the machine's is told with what to do about it.
            r.stopped = stopOf(e.sqliteCode());
            out.close();
            QDir(freshDir).removeRecursively();
            return;
        } catch (const std::bad_alloc&) {
            // A lack of memory is no fault of the file: it is told as such.
            fail(repairtext::outOfMemory());
            r.stopped = RepairStop::Memory;
            out.close();
            QDir(freshDir).removeRecursively();
            return;
        } catch (const std::exception& e) {
            fail(repairtext::writeFailed(QString::fromUtf8(e.what())));
            out.close();
            QDir(freshDir).removeRecursively();
            return;
        }
    }
    db.close();
    if (const int code = replaceYearFile(fresh, target); code != 0) {
        // The damaged file is where it was, as it was: a folder without room for the name (or
        // without the rights) is told as such, and the fresh file goes so as to free the room.
        r.stopped = stopOfErrno(code);
        fail(cannotReplaceText(code));
        QDir(freshDir).removeRecursively();
        return;
    }
    QDir(freshDir).removeRecursively();
    r.recovered = true;
}

// Whether a table of the work folder is made again by the next run of a total: every table the
// catalogue gives it but the lasting ones (the description dictionary, the entry templates and
// the learning lists, which every year shares).
bool remadeByRun(const QString& table) {
    static const QStringList lasting{"TEKIYOU", "DMem", "DMemH", "WKTBL0", "WKTBL1"};
    return schema::findTable(schema::Folder::Work, table) && !lasting.contains(table, Qt::CaseInsensitive);
}

// The repair's words as far as the proof carries them: a table whose rows the file does not prove
// all back, said to have lost none, is said not proved; what the proof could not show of the file
// as a whole is named where the repair would say that nothing was lost; and a table whose every
// row is proved back, said not known only for an index it could not read, lost nothing.
void applyProof(FileRepair& r, const RepairProof& p) {
    auto lineOf = [&](const QString& table) -> TableSalvage* {
        for (TableSalvage& t : r.tables)
            if (t.table.compare(table, Qt::CaseInsensitive) == 0) return &t;
        return nullptr;
    };
    const bool saidClean = r.clean();
    // Tables made empty as having had no rows, where the file does not prove it: made empty, not
    // knowing whether they had rows.
    QStringList notKnownEmpty;
    for (const QString& t : r.hadNone)
        if (p.tables.contains(t) && !lineOf(t)) notKnownEmpty << t;
    if (!notKnownEmpty.isEmpty()) {
        r.notes.removeAll(repairtext::madeEmptyHadNone(r.hadNone));
        r.hadNone.removeIf([&](const QString& t) { return notKnownEmpty.contains(t); });
        if (!r.hadNone.isEmpty()) r.notes << repairtext::madeEmptyHadNone(r.hadNone);
        r.failures << repairtext::madeEmpty(notKnownEmpty);
    }
    for (auto it = p.tables.cbegin(); it != p.tables.cend(); ++it) {
        if (notKnownEmpty.contains(it.key())) continue;
        TableSalvage* s = lineOf(it.key());
        // Where the file is told to have lost rows already, a table without a line of its own
        // claims nothing by itself (one whose rows may be missing is named there).
        if (!s && !saidClean) continue;
        if (!s) {
            TableSalvage t;
            t.table = it.key();
            t.recovered = p.rows.value(it.key());
            r.tables.append(t);
            s = &r.tables.last();
        }
        if (!s->lostNothing() || s->lost < 0) continue;  // a loss told already says enough
        s->unproved = true;
        s->note = repairtext::joined(s->note, it.value());
    }
    for (const QString& table : p.indexOnly) {
        TableSalvage* s = lineOf(table);
        if (!s || p.tables.contains(table) || s->lost != 0 || !s->tailLost || !s->clashes.isEmpty() || s->apartMayHold) continue;
        s->tailLost = false;
        s->note = repairtext::joined(s->note, repairtext::indexRebuilt());
    }
    if (saidClean) r.unproved = p.unproved;
}

FileRepair repairFile(const QString& dbFile, const QDateTime& now, schema::Folder folder, const RepairProgress& progress) {
    FileRepair r;
    r.file = dbFile;
    if (!QFileInfo::exists(dbFile)) {
        r.healthy = true;
        return r;
    }
    clearLeftovers(dbFile);
    // A journal beside the file is read before the engine opens anything: the engine plays a
    // whole one back on opening, and drops one whose header is lost unread, leaving the pages the
    // unfinished write changed as the file's. The file is kept aside as it lay, with it. The write
    // is undone on a copy, the repair runs on that copy, and the file and its journal stay as they
    // lie until the result takes the file's place (replaceYearFile), so that a repair that fails
    // or is refused leaves both byte for byte as they were.
    QString journalProblem;
    QString source = dbFile;  // the file the repair reads: the year's own, or its copy
    bool undoing = false;     // the copy has the unfinished write undone
    bool undonePart = false;  // ... by a journal cut short: pages it did not reach keep that write
    // The copy goes however the repair ends.
    struct WorkCopy {
        QString dir;
        ~WorkCopy() {
            if (!dir.isEmpty()) QDir(dir).removeRecursively();
        }
    } work;
    {
        int pageSize = 0;
        if (PageReader pr; pr.open(dbFile)) pageSize = pr.pageSize();
        const tools::HotJournal journal = tools::readHotJournal(dbFile, pageSize);
        r.journalLeft = journal.present;
        if (journal.present) {
            QString err;
            RepairStop why = RepairStop::None;
            // A copy an earlier attempt kept of this file and this journal is kept still.
            QString aside = keptCopyOf(dbFile);
            if (QFile kept(aside + QStringLiteral("-journal")); aside.isEmpty() || !kept.open(QIODevice::ReadOnly) ||
                                                                kept.readAll() != journal.bytes) {
                aside = asideName(dbFile, now);
                if (!copyFileBytes(dbFile, aside, &err, &why) ||
                    !writeFileBytes(aside + QStringLiteral("-journal"), journal.bytes, &err, &why)) {
                    QFile::remove(aside);
                    QFile::remove(aside + QStringLiteral("-journal"));
                    r.failures << repairtext::cannotKeepAside(err);
                    r.stopped = why;
                    return r;
                }
            }
            r.keptAside = aside;
            work.dir = dbFile + QLatin1String(kUndoing);
            source = work.dir + QLatin1Char('/') + QLatin1String(db::Database::FileName);
            // A whole journal lies beside the copy, for the engine to play back there as the copy
            // is opened below.
            if (!QDir().mkpath(work.dir)) {
                const int code = errno;
                err = QString::fromLocal8Bit(std::strerror(code));
                why = stopOfErrno(code);
            }
            if (!QFileInfo(work.dir).isDir() || !copyFileBytes(dbFile, source, &err, &why) ||
                (journal.headerWhole && !writeFileBytes(source + QStringLiteral("-journal"), journal.bytes, &err, &why))) {
                r.failures << repairtext::writeFailed(err);
                r.stopped = why;
                return r;
            }
            if (journal.headerWhole) {
                undoing = true;
            } else if (!journal.images.isEmpty()) {
                if (!tools::undoWithImages(source, journal, pageSize, &err)) {
                    r.failures << repairtext::writeFailed(err);
                    return r;
                }
                undoing = true;
            } else {
                journalProblem = repairtext::journalUnread();
            }
            if (undoing && journal.cut) {
                journalProblem = repairtext::journalPartial();
                undonePart = true;
            }
        }
    }
    db::Database db;
    QString openError;
    if (!openForRepair(db, source, &openError, &r.stopped)) {
        r.failures << repairtext::cannotOpen(openError);
        return r;
    }
    r.opened = true;
    QStringList problems;
    try {
        ReadBudget budget(db, fileBytes(source));
        problems = db.maintenance().integrityCheck(20);
    } catch (const db::DbError& e) {
        // A file that cannot be read is no damaged file: it is left as it is, and said so.
        if (const RepairStop why = stopOf(e.sqliteCode()); why != RepairStop::None) {
            r.failures << repairtext::cannotOpen(e.message());
            r.stopped = why;
            return r;
        }
        problems << e.message();
    }
    if (problems.isEmpty()) {
        r.healthy = true;
        optimise(db, r);
        if (source != dbFile) {
            // The copy, the write undone and optimised as far as that went, takes the file's
            // place; where a step stopped for want of room, memory or rights, or the copy cannot
            // take the place, the file and its journal are as they lay, and the copy kept of them
            // is one of the same file.
            db.close();
            const int code = r.stopped == RepairStop::None ? replaceYearFile(source, dbFile) : 0;
            if (code != 0) {
                r.stopped = stopOfErrno(code);
                r.failures << cannotReplaceText(code);
            }
            if (r.stopped != RepairStop::None || code != 0) {
                QFile::remove(r.keptAside);
                QFile::remove(r.keptAside + QStringLiteral("-journal"));
                r.keptAside.clear();
                return r;
            }
            r.journalLeft = false;
            r.undone = undoing;
        }
        // A file that reads whole after an unfinished write was undone only in part may hold
        // pages of that write still.
        if (!journalProblem.isEmpty()) r.unproved << journalProblem;
        return r;
    }
    r.problems = problems.mid(0, 5);

    // Damaged: keep the file as it is before anything is written. A copy that an earlier repair
    // kept and never got to replace is this file still: it is kept, not made again. The file
    // with its journal was kept above.
    QString err;
    db.close();
    QString aside = r.keptAside.isEmpty() ? keptCopyOf(dbFile) : r.keptAside;
    if (aside.isEmpty()) {
        aside = asideName(dbFile, now);
        // Copied under a name of its own first, so that a copy cut short by a kill or a full
        // disk is never taken for the kept file.
        const QString part = aside + QLatin1String(kPartial);
        RepairStop why = RepairStop::None;
        // Putting the copy under its name takes an entry in the folder, which a full disk may
        // refuse too.
        auto named = [&] {
            if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(aside).constData()) == 0) return true;
            const int code = errno;
            why = stopOfErrno(code);
            err = why == RepairStop::DiskFull ? repairtext::diskFullWord() : QString::fromLocal8Bit(std::strerror(code));
            return false;
        };
        if (!copyFileBytes(dbFile, part, &err, &why) || !named()) {
            QFile::remove(part);
            r.failures << repairtext::cannotKeepAside(err);
            r.stopped = why;
            return r;
        }
    }
    r.keptAside = aside;
    if (!openForRepair(db, source, &openError, &r.stopped)) {
        r.failures << repairtext::cannotOpen(openError);
        return r;
    }
    recover(db, source, dbFile, folder, r, progress);
    if (r.recovered) {
        r.journalLeft = false;
        r.undone = undoing;
        // The words are proved last, from the file as it was (the unfinished write undone) and
        // the file as it is now.
        applyProof(r, proveRepair(source == dbFile ? aside : source, dbFile, folder, journalProblem));
        // Rows counted lost are counted against the file with the write undone; where the
        // journal was cut short, rows that write deleted or changed on pages the journal no
        // longer held are gone without a trace, so a count would say less than was lost.
        if (undonePart)
            for (TableSalvage& t : r.tables)
                if (t.lost > 0) t.tailLost = true;
    }
    // A journal that could not be read whole is named whatever else was lost.
    if (!journalProblem.isEmpty() && !r.unproved.contains(journalProblem)) r.unproved.prepend(journalProblem);
    return r;
}

}  // namespace

FileRepair repairDatabaseFile(const QString& dbFile, const QDateTime& now, schema::Folder folder,
                              const RepairProgress& progress) {
    FileRepair r = repairFile(dbFile, now, folder, progress);
    r.work = folder == schema::Folder::Work;
    if (r.work)
        for (TableSalvage& t : r.tables) t.remadeByRun = remadeByRun(t.table);
    return r;
}

QStringList rebuildDataFolderKeys(const QString& dbFile, RepairStop* stopped) {
    QStringList failures;
    if (!QFileInfo::exists(dbFile)) return failures;
    db::Database db;
    QString error;
    if (!openForRepair(db, dbFile, &error, stopped)) return {error};
    // The file may still be damaged (its repair failed): no step may run unbounded on it.
    ReadBudget budget(db, fileBytes(dbFile));
    auto attempt = [&](QString (*what)(const QString&), const std::function<void()>& work) {
        try {
            budget.arm();
            work();
        } catch (const db::DbError& e) {
            failures << what(whyFailed(e));
            if (stopped && *stopped == RepairStop::None) *stopped = stopOf(e.sqliteCode());
        }
    };
    QString bumon, mk;
    attempt(repairtext::bumonKeyFailed, [&] {
        bumon = db.storedTableName(QStringLiteral("BUMON"));
        if (!bumon.isEmpty()) db.maintenance().reindex(bumon);
    });
    attempt(repairtext::mkamokuKeyFailed, [&] {
        mk = db.storedTableName(QStringLiteral("Mkamoku"));
        if (!mk.isEmpty()) db.maintenance().reindex(mk);
    });
    if (!mk.isEmpty())
        attempt(repairtext::flgCBcodeFailed, [&] {
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"B_ID\",\"FlgC\",\"FlgB\",\"code\")")
                        .arg(db::Database::quoteIdent(mk + QStringLiteral("_FlgCBcode")), db::Database::quoteIdent(mk)));
        });
    return failures;
}

bool renumberWKTBL0(const QString& workDbFile, QString* error, RepairStop* stopped) {
    db::Database db;
    QString why;
    if (!openForRepair(db, workDbFile, &why, stopped)) {
        if (error) *error = why;
        return false;
    }
    // As for the keys: the file may still be damaged.
    ReadBudget budget(db, fileBytes(workDbFile));
    try {
        const QString name = db.storedTableName(QStringLiteral("WKTBL0"));
        if (name.isEmpty()) return true;  // no list yet: nothing to number
        const QString t = db::Database::quoteIdent(name);
        QList<qint64> keys;
        for (Statement st(db, QStringLiteral("SELECT renNo FROM %1 ORDER BY renNo").arg(t)); st.next();) keys << st.toInt(0);
        db::Transaction tr(db);
        // Two passes so that no two rows share a number at any moment: first out of the way, above
        // every present number, from the last row backwards; then 1, 2, 3 … from the first.
        qint64 top = 0;
        for (qint64 k : keys) top = qMax(top, k);
        const int n = int(keys.size());
        Statement up(db, QStringLiteral("UPDATE %1 SET renNo=? WHERE renNo=?").arg(t));
        for (int i = n - 1; i >= 0; --i) up.bindInt(1, top + 1 + i).bindInt(2, keys[i]).exec();
        for (int i = 0; i < n; ++i) up.bindInt(1, i + 1).bindInt(2, top + 1 + i).exec();
        tr.commit();
    } catch (const db::DbError& e) {
        if (error) *error = whyFailed(e);
        if (stopped) *stopped = stopOf(e.sqliteCode());
        return false;
    }
    return true;
}

namespace {

// The year's lock brought to a state every write can read (LockSettle.h); a failure there is one
// more failure of the file, and leaves the year refused as the lock table left it.
void settleLock(RepairReport& rep, const QString& dataDb, const LockBeforeRepair& before) {
    try {
        const LockSettled s = settleLockTable(dataDb, before, rep.files.last());
        rep.lockNote = s.note;
        rep.lockUndecided = s.undecided;
    } catch (const std::exception& e) {
        rep.files.last().failures.append(QString::fromUtf8(e.what()));
    }
}

}  // namespace

RepairReport repairFolders(const QString& dataFolder, const QString& workFolder,
                           const QDateTime& now, const RepairProgress& progress) {
    RepairReport rep;
    const QString dataDb = QDir(dataFolder).filePath(QStringLiteral("tables.db"));
    const QString workDb = QDir(workFolder).filePath(QStringLiteral("tables.db"));
    // A file the repair left damaged is written no more: it stays as it was, beside its copy.
    const LockBeforeRepair lockBefore = readLockBeforeRepair(dataDb);
    rep.files.append(repairDatabaseFile(dataDb, now, schema::Folder::Data, progress));
    const bool dataLeftDamaged = rep.files.last().leftDamaged();
    settleLock(rep, dataDb, lockBefore);
    // Nor is a file whose repair stopped for want of room, memory or rights: it is as it was, and
    // the next run rebuilds its keys.
    if (!dataLeftDamaged && rep.files.last().stopped == RepairStop::None)
        rep.keyFailures = rebuildDataFolderKeys(dataDb, &rep.keysStopped);
    bool workLeftDamaged = dataLeftDamaged;
    if (QDir::cleanPath(dataFolder) != QDir::cleanPath(workFolder)) {
        rep.files.append(repairDatabaseFile(workDb, now, schema::Folder::Work, progress));
        workLeftDamaged = rep.files.last().leftDamaged();
    }
    if (QFileInfo::exists(workDb) && !workLeftDamaged) rep.renumbered = renumberWKTBL0(workDb, &rep.renumberError, &rep.renumberStopped);
    return rep;
}

}  // namespace pel::core

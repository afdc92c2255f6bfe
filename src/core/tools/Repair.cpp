#include "core/tools/Repair.h"

#include "core/tools/PageReader.h"
#include "core/tools/ReadBudget.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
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

    // Rows read page by page, with the places of the tree that could not be read.
    // `mostRows` is the most rows the whole file could hold.
    TableSalvage run(const QList<PageRow>& rows, const PageWalkLoss& loss, qint64 mostRows) {
        TableSalvage s;
        s.table = table_;
        if (!prepareInsert(s)) return s;
        for (const PageRow& r : rows)
            if (insertRow(r.rowid, r.values, true)) ++s.recovered;
        reportLoss(s, loss, mostRows);
        finishNotes(s);
        return s;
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
    QStringList keyCols_;
    ReadBudget* budget_ = nullptr;  // while the damaged file is read through the engine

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
        try {
            ins_ = Statement(to_, QStringLiteral("INSERT INTO %1(_rowid_,%2) VALUES(?,%3)")
                                      .arg(db::Database::quoteIdent(table_), colList_, marks.join(QLatin1Char(','))));
            insNoRowid_ = Statement(to_, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                             .arg(db::Database::quoteIdent(table_), colList_, marks.join(QLatin1Char(','))));
        } catch (const db::DbError& e) {
            s.lost = -1;
            s.note = e.message();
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

    // Writes one row: none when it went in, else how it was refused.
    std::optional<db::DbError::Kind> write(Statement& ins, qint64 rowid, const QList<StoredValue>& vals, bool withRowid) {
        ins.clearBindings();
        int p = 1;
        if (withRowid) ins.bindInt(p++, rowid);
        for (int i = 0; i < cols_.size() && i < vals.size(); ++i) bindValue(ins, p + i, vals[i]);
        try {
            ins.exec();
        } catch (const db::DbError& e) {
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
    bool insertRow(qint64 rowid, const QList<StoredValue>& vals, bool withRowid) {
        auto refused = write(withRowid ? ins_ : insNoRowid_, rowid, vals, withRowid);
        if (refused == db::DbError::Kind::RowIdClash) {
            if (alreadyThere(rowid, vals)) return false;
            // Two different rows under one number (the damaged tree held it twice): the second
            // one gets a new number.
            refused = write(insNoRowid_, rowid, vals, false);
        }
        if (!refused) return true;
        if (refused == db::DbError::Kind::DuplicateKey)
            clashes_ << clashText(vals);
        else
            ++rejected_;
        return false;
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
        return QStringLiteral("キー %1：残した行［%2］／重複した行［%3］")
            .arg(keyText.join(QLatin1Char(' ')), kept, rowText(cols_, vals));
    }

    QList<StoredValue> readRow(const Statement& st, int first) {
        QList<StoredValue> vals;
        const int n = st.columnCount();
        for (int i = first; i < n; ++i) vals << valueOf(st, i);
        return vals;
    }

    // What the places of the tree that could not be read held: rows counted one by one where
    // the page still tells, else as many as the row numbers between the rows read around the
    // place leave room for (the program's row numbers are given in order from 1). A place with
    // no row read after it lost the end of the table, and how much of it cannot be told. Each
    // place is named by the keys of the rows read around it.
    // A tree that claims row numbers far beyond what the file can hold counts no more than that.
    void reportLoss(TableSalvage& s, const PageWalkLoss& loss, qint64 mostRows) {
        if (loss.places.isEmpty()) return;
        QList<qint64> kept;
        if (auto st = tryPrepare(to_, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(db::Database::quoteIdent(table_))))
            while (step(*st) == Step::Row) kept << st->toInt(0);
        auto keptIn = [&](qint64 lo, qint64 hi) {  // rows read with lo < rowid <= hi
            return qint64(std::upper_bound(kept.begin(), kept.end(), hi) - std::upper_bound(kept.begin(), kept.end(), lo));
        };
        QList<tools::LostRows> places = loss.places;
        std::stable_sort(places.begin(), places.end(), [](const tools::LostRows& a, const tools::LostRows& b) {
            if (a.loOpen != b.loOpen) return a.loOpen;
            return a.lo < b.lo;
        });
        QList<QPair<qint64, qint64>> gaps;  // row numbers read before and after; none: min/max
        for (const tools::LostRows& p : places) {
            if (p.rows >= 0) {
                s.lost += p.rows;
            } else if (!p.hiOpen) {
                const qint64 lo = p.loOpen ? qMin<qint64>(0, p.hi) : p.lo;
                if (p.hi > lo) s.lost += qBound<qint64>(0, p.hi - lo - keptIn(lo, p.hi), mostRows);
            }
            qint64 before = kMinRowid, after = kMaxRowid;
            if (!p.loOpen) {
                auto it = std::upper_bound(kept.begin(), kept.end(), p.lo);
                if (it != kept.begin()) before = *(it - 1);
            }
            if (!p.hiOpen) {
                auto it = std::upper_bound(kept.begin(), kept.end(), p.hi);
                if (it != kept.end()) after = *it;
            }
            if (after == kMaxRowid) s.tailLost = true;
            if (!gaps.contains(qMakePair(before, after))) gaps << qMakePair(before, after);
        }
        s.lost = qMin(s.lost, mostRows);
        QStringList ranges;
        for (const auto& g : gaps)
            ranges << between(g.first == kMinRowid ? QString() : describe(g.first),
                              g.second == kMaxRowid ? QString() : describe(g.second));
        s.note = ranges.join(QStringLiteral("、"));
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

void optimise(db::Database& db, FileRepair& r) {
    try {
        db.maintenance().reindex();
    } catch (const db::DbError& e) {
        r.failures << QStringLiteral("索引の再構築に失敗しました（%1）").arg(e.message());
    }
    try {
        db.exec(QStringLiteral("ANALYZE"));
        db.maintenance().vacuum();
    } catch (const db::DbError& e) {
        r.failures << QStringLiteral("最適化に失敗しました（%1）").arg(e.message());
    }
}

// ---- the fresh file ---------------------------------------------------------------------------

// The table list through the engine, under `budget`; false with *error set when it cannot be read.
bool readTableList(db::Database& db, ReadBudget& budget, QList<StoredTable>& out, QString* error) {
    try {
        budget.arm();
        Statement st(db, QStringLiteral("SELECT name, sql, rootpage FROM sqlite_schema WHERE type='table' ORDER BY rowid"));
        while (st.next()) out.append({st.toString(0), st.toString(1), st.toInt(2), {}});
    } catch (const db::DbError& e) {
        *error = e.message();
        return false;
    }
    for (StoredTable& t : out) {
        // The engine has parsed the stored text already: its column list is read, not run.
        budget.arm();
        auto info = tryPrepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteIdent(t.name)));
        while (info && step(*info) == Step::Row)
            t.fields.append(db::fieldFromDeclared(info->toString(1), info->toString(2)));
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
    if (!db::checkCreateTableText(t.sql, t.name, &parsed)) {
        *why = QStringLiteral("ファイルにあるテーブルの定義が CREATE TABLE 文一つではないため、使いません");
        return false;
    }
    if (t.fields.isEmpty()) t.fields = parsed;
    try {
        // Checked above to be one CREATE TABLE statement and nothing else.
        Statement(fresh, t.sql).exec();
    } catch (const db::DbError& e) {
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
bool openForRepair(db::Database& db, const QString& file, QString* error) {
    try {
        db.openFile(file, db::OpenOptions{.create = false, .verify = false});
        return true;
    } catch (const db::DbError& e) {
        *error = e.message();
        return false;
    }
}

bool isInternal(const QString& name) {
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("_meta"), Qt::CaseInsensitive) == 0;
}

// Rebuilds a damaged file into a fresh one and puts it in place. `db` is the damaged file, open.
void recover(db::Database& db, const QString& dbFile, schema::Folder folder, FileRepair& r,
             const RepairProgress& progress) {
    QList<StoredTable> tables;
    PageReader pages;
    ReadBudget budget(db, fileBytes(dbFile));
    QString listError;
    // The rows themselves are always read page by page: a walk of the pages visits each page
    // once, where the engine's own search through a damaged tree need not end.
    const bool pagesOpen = pages.open(dbFile);
    const bool byEngine = readTableList(db, budget, tables, &listError);
    PageWalkLoss listLoss;
    QList<tools::PageSchemaEntry> pageList;
    if (!byEngine) {
        tables.clear();
        if (!pagesOpen) {
            r.failures << QStringLiteral("テーブルの一覧が読めないため、修復できません（%1）").arg(listError);
            return;
        }
        pageList = pages.schema(&listLoss);
        for (const tools::PageSchemaEntry& e : pageList) {
            if (e.type != QLatin1String("table")) continue;
            StoredTable t{e.name, e.sql, e.rootPage, {}};
            // Only the column list of the stored text is used, and only when the text is one plain
            // CREATE TABLE statement.
            db::checkCreateTableText(t.sql, t.name, &t.fields);
            tables.append(t);
        }
        if (tables.isEmpty()) {
            r.failures << QStringLiteral("テーブルの一覧が読めないため、修復できません（%1）").arg(listError);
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
                budget.arm();
                auto ps = tryPrepare(db, QStringLiteral("PRAGMA page_size"));
                if (ps && step(*ps) == Step::Row) pageSize = int(ps->toInt(0));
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
                TableCopier copier(db, out, t.name, fieldNames(t.fields));
                TableSalvage s;
                const int rootType = pagesOpen && t.root > 0 ? pages.pageType(t.root) : -1;
                if (byEngine && (rootType == 0x0a || rootType == 0x02 || !pagesOpen)) {
                    // A table without row numbers is stored as an index tree: read through the engine.
                    s = copier.runWithoutRowid(budget);
                } else if (t.root > 0 && pagesOpen) {
                    PageWalkLoss loss;
                    const QList<PageRow> rows = pages.rows(t.root, &loss);
                    s = copier.run(rows, loss, pages.mostRows());
                } else {
                    s.table = t.name;
                    s.lost = -1;
                    s.note = QStringLiteral("テーブルの場所が読めません");
                }
                if (s.lost != 0 || s.tailLost || !s.note.isEmpty()) r.tables.append(s);
                if (progress) progress(++done, int(made.size()));
            }
            // The format markers of the tables and the AUTOINCREMENT counters, so that new rows
            // do not reuse numbers.
            auto storedRows = [&](const QString& name, const QString& sql, int columns) {
                QList<QList<StoredValue>> out;
                if (byEngine) {
                    budget.arm();
                    auto st = tryPrepare(db, sql);
                    while (st && step(*st) == Step::Row) {
                        QList<StoredValue> v;
                        for (int i = 0; i < columns; ++i) v << valueOf(*st, i);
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
                if (q[1].kind != StoredValue::Kind::Integer) continue;
                try {
                    Statement up(out, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"));
                    bindValue(up, 1, q[1]);
                    bindValue(up, 2, q[0]);
                    up.exec();
                } catch (const db::DbError&) {
                    // A counter that cannot be set leaves the fresh table's own one.
                }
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
            if (budget.spent())
                r.failures << QStringLiteral("読み取りが終わらない部分があったため、そこは読み飛ばしました");
            tr.commit();
            const QStringList problems = out.maintenance().integrityCheck();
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
    db::Database db;
    QString openError;
    if (!openForRepair(db, dbFile, &openError)) {
        r.failures << QStringLiteral("ファイルを開けません（%1）").arg(openError);
        return r;
    }
    r.opened = true;
    QStringList problems;
    try {
        ReadBudget budget(db, fileBytes(dbFile));
        problems = db.maintenance().integrityCheck(20);
    } catch (const db::DbError& e) {
        problems << e.message();
    }
    if (problems.isEmpty()) {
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
    if (!openForRepair(db, dbFile, &openError)) {
        r.failures << QStringLiteral("ファイルを開けません（%1）").arg(openError);
        return r;
    }
    recover(db, dbFile, folder, r, progress);
    return r;
}

QStringList rebuildDataFolderKeys(const QString& dbFile) {
    QStringList failures;
    if (!QFileInfo::exists(dbFile)) return failures;
    db::Database db;
    QString error;
    if (!openForRepair(db, dbFile, &error)) return {error};
    // The file may still be damaged (its repair failed): no step may run unbounded on it.
    ReadBudget budget(db, fileBytes(dbFile));
    auto attempt = [&](const QString& what, const std::function<void()>& work) {
        try {
            budget.arm();
            work();
        } catch (const db::DbError& e) {
            failures << what.arg(e.message());
        }
    };
    QString bumon, mk;
    attempt(QStringLiteral("BUMON のキーを再構築できません（%1）"), [&] {
        bumon = db.storedTableName(QStringLiteral("BUMON"));
        if (!bumon.isEmpty()) db.maintenance().reindex(bumon);
    });
    attempt(QStringLiteral("Mkamoku のキーを再構築できません（%1）"), [&] {
        mk = db.storedTableName(QStringLiteral("Mkamoku"));
        if (!mk.isEmpty()) db.maintenance().reindex(mk);
    });
    if (!mk.isEmpty())
        attempt(QStringLiteral("Mkamoku の索引 FlgCBcode を作れません（%1）"), [&] {
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"B_ID\",\"FlgC\",\"FlgB\",\"code\")")
                        .arg(db::Database::quoteIdent(mk + QStringLiteral("_FlgCBcode")), db::Database::quoteIdent(mk)));
        });
    return failures;
}

bool renumberWKTBL0(const QString& workDbFile, QString* error) {
    db::Database db;
    QString why;
    if (!openForRepair(db, workDbFile, &why)) {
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
        if (error) *error = e.message();
        return false;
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
            QStringList notes;
            // Of a lost end, the rows that could be counted.
            if (t.tailLost && t.lost > 0) notes << QStringLiteral("少なくとも %1 行").arg(t.lost);
            if (!t.note.isEmpty()) notes << t.note;
            if (!notes.isEmpty()) l += QStringLiteral("（%1）").arg(notes.join(QStringLiteral("、")));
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

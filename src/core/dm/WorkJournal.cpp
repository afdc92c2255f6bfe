#include "core/dm/WorkJournal.h"

#include "core/dm/Apportion.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

// The work journal is rebuilt before nearly every calculation and a year holds a few hundred
// thousand lines, so this file steps the journal and writes the work rows through prepared
// statements of the database layer: a value is handed from the journal row to the work row
// without being converted on the way. The writes run inside the layer's transaction, under its
// write guard, and tell the work table's datasets that it changed.

namespace pel::core {

using pel::db::Database;
using pel::db::DbError;
using pel::db::Statement;

ApportionRatios::ApportionRatios(Database& db)
{
    if (!db.tableExists(QStringLiteral("anbunwari"))) return;
    pel::db::Query q = db.query(QStringLiteral("SELECT * FROM anbunwari"));
    const int n = q.columnCount();
    // Department k's ratio is the column at position k + 5: code, 科目名, FlgA, FlgB, FlgC, 合計.
    while (q.next()) {
        RatioRow row;
        row.reserve(std::size_t(std::max(0, n - 6)));
        for (int c = 6; c < n; ++c) row.push_back(int(q.toInt(c)));
        if (!apportions(row)) continue;
        rows_.emplace(q.toString(0).toStdString(), std::move(row));
    }
}

const RatioRow* ApportionRatios::find(const Statement& st, int col) const
{
    if (rows_.empty() || st.isNull(col)) return nullptr;
    const std::string_view text = st.utf8(col);
    key_.assign(text.data(), text.size());
    auto it = rows_.find(key_);
    return it == rows_.end() ? nullptr : &it->second;
}

const RatioRow* ApportionRatios::find(const QString& code) const
{
    if (rows_.empty() || code.isEmpty()) return nullptr;
    key_ = code.toStdString();
    auto it = rows_.find(key_);
    return it == rows_.end() ? nullptr : &it->second;
}

namespace {

struct Layout {
    int sourceCount = 0;
    int targetCount = 0;
    // source
    int sSNo = -1, sSubNo = -1, sHizuke = -1, sLcode = -1, sRcode = -1, sL = -1, sR = -1, sT = -1;
    // target
    int tL = -1, tR = -1, tT = -1, tW = -1, tSNo = -1, tSubNo = -1;
    QStringList targetNames;
};

int indexOf(const QStringList& names, const char* name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The columns of a table in order, from the statement itself (works on read-only connections).
QStringList columnNames(Database& db, const QString& table)
{
    if (!db.tableExists(table))
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    const Statement st(db, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Database::quoteIdent(table)));
    QStringList names;
    for (int i = 0; i < st.columnCount(); ++i) names << st.columnName(i);
    return names;
}

Layout layoutOf(const WorkJournalSource& src)
{
    const QStringList sf = columnNames(*src.journal, src.journalTable);
    const QStringList tf = columnNames(*src.work, src.workTable);
    Layout l;
    l.sourceCount = int(sf.size());
    l.targetCount = int(tf.size());
    l.sSNo = indexOf(sf, "SNo");
    l.sSubNo = indexOf(sf, "Sub_No");
    l.sHizuke = indexOf(sf, "hizuke");
    l.sLcode = indexOf(sf, "Lcode");
    l.sRcode = indexOf(sf, "Rcode");
    l.sL = indexOf(sf, "Lkingaku");
    l.sR = indexOf(sf, "Rkingaku");
    l.sT = indexOf(sf, "FlgT");
    l.tL = indexOf(tf, "Lkingaku");
    l.tR = indexOf(tf, "Rkingaku");
    l.tT = indexOf(tf, "FlgT");
    l.tW = indexOf(tf, "FlgW");
    l.tSNo = indexOf(tf, "SNo");
    l.tSubNo = indexOf(tf, "Sub_No");
    for (int v : {l.sSNo, l.sSubNo, l.sLcode, l.sRcode, l.sL, l.sR, l.sT, l.tL, l.tR, l.tT, l.tW,
                  l.tSNo, l.tSubNo})
        if (v < 0)
            throw DbError(QStringLiteral("仕訳テーブルの項目が不足しています。"),
                          DbError::Kind::NoSuchField);
    l.targetNames = tf;
    return l;
}

QString insertSql(const QString& table, const Layout& l, bool replace)
{
    QStringList cols, marks;
    for (const QString& n : l.targetNames) {
        cols << Database::quoteIdent(n);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
        .arg(replace ? QStringLiteral("OR REPLACE ") : QString(), Database::quoteIdent(table),
             cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

Currency amountOf(const Statement& st, int col)
{
    return Currency::fromDouble(st.toDouble(col));
}

// Writes one work row: the journal row's values by position, then what the line becomes.
struct Override {
    int flgT = 0;
    std::optional<Currency> debit;   // Lkingaku
    std::optional<Currency> credit;  // Rkingaku
    bool clearW = false;             // FlgW := 0
};

void writeRow(Statement& ins, const Statement& sel, const Layout& l, const Override& o)
{
    for (int i = 0; i < l.targetCount; ++i) {
        if (i == l.tT) {
            ins.bindInt(i + 1, o.flgT);
        } else if (i == l.tL && o.debit) {
            ins.bindCurrency(i + 1, *o.debit);
        } else if (i == l.tR && o.credit) {
            ins.bindCurrency(i + 1, *o.credit);
        } else if (i == l.tW && o.clearW) {
            ins.bindInt(i + 1, 0);
        } else if (i < l.sourceCount) {
            ins.bindColumn(i + 1, sel, i);
        } else {
            ins.bindNull(i + 1);
        }
    }
    ins.exec();
}

UnapportionedLine unapportionedOf(const Statement& sel, const Layout& l)
{
    UnapportionedLine u;
    u.SNo = int(sel.toInt(l.sSNo));
    u.Sub_No = int(sel.toInt(l.sSubNo));
    if (l.sHizuke >= 0) u.hizuke = sel.toDate(l.sHizuke);
    u.Lcode = sel.toString(l.sLcode);
    u.Rcode = sel.toString(l.sRcode);
    return u;
}

// How one department-0 line is split: the ratio row used and which side's amount it splits.
struct Split {
    const RatioRow* row = nullptr;
    bool creditSide = false;
};

Split splitOf(const ApportionRatios& ratios, const Statement& sel, const Layout& l)
{
    if (const RatioRow* r = ratios.find(sel, l.sLcode)) return {r, false};
    if (const RatioRow* r = ratios.find(sel, l.sRcode)) return {r, true};
    return {};
}

QString orderedSelect(const WorkJournalSource& src, const QString& where)
{
    return QStringLiteral("SELECT * FROM %1%2 ORDER BY SNo, Sub_No")
        .arg(Database::quoteIdent(src.journalTable), where);
}

// Reports how far the build got, at most every 100 ms; a stop asked for ends the build. The units
// are the journal lines read, and for each index made afterwards a quarter of them (an index takes
// about that long), so that the bar moves on while they are made.
class BuildProgress {
public:
    BuildProgress(const WorkJournalSource& src, const QString& countSql, int department, int indexes = 0)
        : p_(src.progress)
    {
        if (!p_) return;
        Statement count(*src.journal, countSql);
        if (department != 0) count.bindInt(1, department);
        const qint64 lines = count.next() ? count.toInt(0) : 0;
        indexUnits_ = std::max<qint64>(1, lines / 4);
        total_ = lines + indexes * indexUnits_;
        timer_.start();
        p_->start(QStringLiteral("作業用仕訳の作成"), total_);
    }
    ~BuildProgress()
    {
        if (p_) p_->end();
    }
    BuildProgress(const BuildProgress&) = delete;
    BuildProgress& operator=(const BuildProgress&) = delete;
    void step()
    {
        ++done_;
        // The first line already asks, so that a stop is seen however short the build.
        if (p_ && (done_ == 1 || timer_.elapsed() >= 100)) report();
    }
    void end()
    {
        if (p_) p_->step(total_);
    }
    // Tells how far the build got now, whenever the last report was.
    void report()
    {
        if (!p_) return;
        if (!p_->step(done_)) throw pel::Cancelled();
        timer_.restart();
    }
    bool told() const { return p_ != nullptr; }
    // While an index is being made: the bar moves on by a tenth of what is left of the index's
    // share each time (how long it takes is not known). False when a stop was asked for.
    bool waiting()
    {
        if (!p_) return true;
        inIndex_ += (indexUnits_ - inIndex_) / 10;
        timer_.restart();
        return p_->step(done_ + inIndex_);
    }
    void indexMade()
    {
        done_ += indexUnits_;
        inIndex_ = 0;
        report();
    }

private:
    pel::Progress* p_;
    QElapsedTimer timer_;
    qint64 done_ = 0, total_ = 0, indexUnits_ = 1, inIndex_ = 0;
};

// The secondary indexes the work folder keeps on a work journal (those whose fields the table
// has). A load into an emptied table goes without them and makes them afterwards, in its
// transaction: one sorted build instead of a B-tree insert per row and index.
std::vector<pel::db::IndexDef> secondaryIndexes(const QString& table, const Layout& l)
{
    std::vector<pel::db::IndexDef> out;
    const pel::db::TableDef* def = pel::schema::findTable(pel::schema::Folder::Work, table);
    if (!def) return out;
    for (const pel::db::IndexDef& ix : def->indexes) {
        const bool fits = std::all_of(ix.fields.cbegin(), ix.fields.cend(), [&](const QString& f) {
            return l.targetNames.contains(f, Qt::CaseInsensitive);
        });
        if (fits) out.push_back(ix);
    }
    return out;
}

void dropIndexes(Database& db, const QString& table, const std::vector<pel::db::IndexDef>& indexes)
{
    for (const pel::db::IndexDef& ix : indexes) db.dropIndex(table, ix.name);
}

// A setting of the connection (a pragma that takes a number) held at `value` while this lives, and
// as it was afterwards. Each such setting here only changes how fast the connection works, not
// what it reads or writes: when it cannot be put back, it is left.
class PragmaWhile {
public:
    PragmaWhile(Database& db, const char* name, qint64 value)
        : db_(db), name_(QString::fromLatin1(name)),
          before_(db.scalar(QStringLiteral("PRAGMA %1").arg(name_)).toLongLong()), value_(value)
    {
        if (before_ != value_) db_.exec(QStringLiteral("PRAGMA %1=%2").arg(name_).arg(value_));
    }
    ~PragmaWhile()
    {
        try {
            if (before_ != value_) db_.exec(QStringLiteral("PRAGMA %1=%2").arg(name_).arg(before_));
        } catch (const DbError&) {
            // Only speed: the connection works the same either way.
        }
    }
    PragmaWhile(const PragmaWhile&) = delete;
    PragmaWhile& operator=(const PragmaWhile&) = delete;

private:
    Database& db_;
    QString name_;
    qint64 before_, value_;
};

// Makes the indexes one after the other, telling the screen after each (a stop asked for there
// ends the build, and the transaction undoes the journal). An index over a large journal takes
// seconds: it is made on a thread of its own while the screen is told meanwhile and may stop it.
// The screen is never told from inside a statement of this connection (from SQLite's progress
// callback): telling it paints every window, and a window over a work table would then read the
// connection in the middle of the statement, which SQLite does not allow; a window that reads it
// while the index is made on the other thread waits for the index instead.
void createIndexes(Database& db, const QString& table, const std::vector<pel::db::IndexDef>& indexes,
                   BuildProgress* progress = nullptr)
{
    if (indexes.empty()) return;
    // While the indexes are made the connection's cache is SQLite's default size (about 2 MiB). The
    // sort that makes an index takes its working memory from the cache size: with the work folder's
    // large cache each run it sorts outgrows the processor's caches, and the index takes about a
    // quarter longer than sorting runs of the default size and merging them.
    const PragmaWhile sortCache(db, "cache_size", -2000);
    for (const pel::db::IndexDef& ix : indexes) {
        if (!progress || !progress->told()) {
            db.createIndex(table, ix);
            continue;
        }
        if (!db.execAside(Database::createIndexSql(table, ix), [progress] { return progress->waiting(); }))
            throw pel::Cancelled();
        progress->indexMade();
    }
}

void requireSource(const WorkJournalSource& src)
{
    if (!src.journal || !src.ratios || !src.work || !src.journal->isOpen() || !src.ratios->isOpen()
        || !src.work->isOpen())
        throw DbError(QStringLiteral("データフォルダが開かれていません。"), DbError::Kind::State);
}

}  // namespace

WorkJournalResult buildDepartmentJournal(const WorkJournalSource& src, int department, bool replace,
                                         bool accumulate)
{
    requireSource(src);
    const Layout l = layoutOf(src);
    const ApportionRatios ratios(*src.ratios);
    // Department 0 is the accumulator itself: its lines are never added to themselves.
    accumulate = accumulate && department != 0;

    WorkJournalResult result;
    const std::vector<pel::db::IndexDef> indexes = secondaryIndexes(src.workTable, l);
    pel::db::Transaction tx(*src.work);
    if (replace) {
        // SQLite drops no index while a statement of the connection is reading: the rows then go
        // into the indexes as they are written.
        if (!src.work->statementsReading()) dropIndexes(*src.work, src.workTable, indexes);
        src.work->exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(src.workTable)));
    }

    Statement sel(*src.journal,
                  orderedSelect(src, department != 0
                                         ? QStringLiteral(" WHERE COALESCE(FlgT,0)=0 OR FlgT=?1")
                                         : QString()));
    if (department != 0) sel.bindInt(1, department);
    Statement ins(*src.work, insertSql(src.workTable, l, false));
    Statement accIns, accGet;
    if (accumulate) {
        accIns = Statement(*src.work, insertSql(src.workTable, l, true));
        accGet = Statement(*src.work,
                       QStringLiteral("SELECT %2, %3 FROM %1 WHERE SNo=?1 AND Sub_No=?2 AND FlgT=0")
                           .arg(Database::quoteIdent(src.workTable),
                                Database::quoteIdent(l.targetNames[l.tL]),
                                Database::quoteIdent(l.targetNames[l.tR])));
    }

    const QString where = department != 0 ? QStringLiteral(" WHERE COALESCE(FlgT,0)=0 OR FlgT=?1")
                                          : QString();
    BuildProgress progress(src,
                      QStringLiteral("SELECT COUNT(*) FROM %1%2")
                          .arg(Database::quoteIdent(src.journalTable), where),
                      department, replace ? int(indexes.size()) : 0);
    const Statement& st = sel;
    while (sel.next()) {
        progress.step();
        const int T = int(st.toInt(l.sT));
        Currency DA = amountOf(st, l.sL);
        Currency CA = amountOf(st, l.sR);
        Override o;
        o.flgT = department;
        if (department != 0 && T == 0) {
            const Split sp = splitOf(ratios, st, l);
            if (sp.row) {
                const Currency S = apportionShare(sp.creditSide ? CA : DA, *sp.row, department);
                DA = CA = S;
                o.debit = o.credit = S;
                o.clearW = true;
            } else {
                result.unapportioned.push_back(unapportionedOf(st, l));
            }
        }
        const bool hasAmount = DA != Currency() || CA != Currency();
        if (accumulate && T == 0 && hasAmount) {
            Currency U, V;
            accGet.bindColumn(1, st, l.sSNo).bindColumn(2, st, l.sSubNo);
            if (accGet.next()) {
                U = amountOf(accGet, 0);
                V = amountOf(accGet, 1);
            }
            accGet.reset();
            Override acc;
            acc.flgT = 0;
            acc.debit = DA + U;
            acc.credit = CA + V;
            writeRow(accIns, st, l, acc);
            ++result.rows;
        }
        if (T != 0 || hasAmount) {
            writeRow(ins, st, l, o);
            ++result.rows;
        }
    }
    // After a load into the emptied table they are built once; an added department finds them.
    createIndexes(*src.work, src.workTable, indexes, replace ? &progress : nullptr);
    tx.commit();
    progress.end();
    return result;
}

namespace {

// Members of a total department: sorted, once each, department 0 and below left out.
std::vector<int> normalisedMembers(std::vector<int> members)
{
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    std::erase_if(members, [](int m) { return m <= 0; });
    return members;
}

// The one split of a total department's journal: the member rows the total's work journal holds
// for a line (in member order, often none): a member's own line as it is; an apportioned
// department-0 line as each member's non-zero share on both sides; an unapportioned one whole for
// every member when it has an amount (and reported). members is normalised and not empty.
class TotalSplit {
public:
    TotalSplit(const std::vector<int>& members, const Layout& l, const ApportionRatios& ratios)
        : members_(members), l_(l), ratios_(ratios), isMember_(std::size_t(members.back()) + 1, 0)
    {
        for (int m : members) isMember_[std::size_t(m)] = 1;
    }
    // The rows of the current line of st into rows; returns the line's FlgT.
    int split(const Statement& st, std::vector<TotalJournalRow>& rows, WorkJournalResult& result) const
    {
        rows.clear();
        const int T = int(st.toInt(l_.sT));
        if (T != 0) {
            if (T > 0 && std::size_t(T) < isMember_.size() && isMember_[std::size_t(T)])
                rows.push_back({T, std::nullopt, std::nullopt});
        } else if (const Split sp = splitOf(ratios_, st, l_); sp.row) {
            const std::vector<Currency> shares =
                apportion(amountOf(st, sp.creditSide ? l_.sR : l_.sL), *sp.row);
            for (int m : members_) {
                const std::size_t k = std::size_t(m);
                const Currency S = k <= shares.size() ? shares[k - 1] : Currency();
                if (S != Currency()) rows.push_back({m, S, S});
            }
        } else {
            result.unapportioned.push_back(unapportionedOf(st, l_));
            if (amountOf(st, l_.sL) != Currency() || amountOf(st, l_.sR) != Currency())
                for (int m : members_) rows.push_back({m, std::nullopt, std::nullopt});
        }
        result.rows += int(rows.size());
        return T;
    }

private:
    const std::vector<int>& members_;
    const Layout& l_;
    const ApportionRatios& ratios_;
    std::vector<char> isMember_;
};

// A line of the year as the key index lists it: its row id and key, and whether the key is two
// whole numbers (it then orders by value alone, so that a range of keys holds the lines between).
struct KeyedLine {
    qint64 id = 0;
    qint64 SNo = 0, Sub_No = 0;
    bool plain = false;
};

// The lines of a piece of the year in key order, through one statement: the whole year's, or a
// piece's range of keys, or (a piece with a key that is empty or not a number) its lines one by
// one by row id.
class LineCursor {
public:
    explicit LineCursor(Statement& whole) : sel_(&whole) {}
    LineCursor(Statement& range, Statement& byId, const std::vector<KeyedLine>& lines, std::size_t at,
               std::size_t end)
        : lines_(&lines), at_(at), end_(end)
    {
        const bool plain = std::all_of(lines.begin() + std::ptrdiff_t(at), lines.begin() + std::ptrdiff_t(end),
                                       [](const KeyedLine& k) { return k.plain; });
        if (plain) {
            range.bindInt(1, lines[at].SNo).bindInt(2, lines[at].Sub_No);
            range.bindInt(3, lines[end - 1].SNo).bindInt(4, lines[end - 1].Sub_No);
            sel_ = &range;
            lines_ = nullptr;
        } else {
            sel_ = &byId;
        }
    }
    bool next()
    {
        if (!lines_) return sel_->next();
        while (at_ < end_) {
            sel_->bindInt(1, (*lines_)[at_++].id);
            if (sel_->next()) return true;
        }
        return false;
    }
    const Statement& line() const { return *sel_; }

private:
    Statement* sel_;
    const std::vector<KeyedLine>* lines_ = nullptr;
    std::size_t at_ = 0, end_ = 0;
};

// Reads the journal in key order for fn(LineCursor&): without a readCheck, the whole year through
// one statement. With one, the keys in order first (the key index alone), then pieces of the
// lines, each in a read transaction of its own that starts with the check, so that the list stands
// for the year each piece reads, and once more after the last. Between pieces the year is not
// held: the screen is told, and may stop the build.
template <class Piece>
void readInKeyOrder(const WorkJournalSource& src, BuildProgress& progress, Piece&& fn)
{
    const QString table = Database::quoteIdent(src.journalTable);
    if (!src.readCheck) {
        Statement sel(*src.journal, orderedSelect(src, QString()));
        LineCursor whole(sel);
        fn(whole);
        return;
    }
    std::vector<KeyedLine> lines;
    {
        pel::db::Transaction first(*src.journal, pel::db::Transaction::Mode::Deferred);
        src.readCheck();
        Statement order(*src.journal, QStringLiteral("SELECT rowid, SNo, Sub_No FROM %1 ORDER BY SNo, Sub_No").arg(table));
        using Stored = Statement::Stored;
        while (order.next())
            lines.push_back({order.toInt(0), order.toInt(1), order.toInt(2),
                             order.stored(1) == Stored::Integer && order.stored(2) == Stored::Integer});
        first.commit();
    }
    Statement range(*src.journal, QStringLiteral("SELECT * FROM %1 WHERE (SNo, Sub_No) >= (?1, ?2) AND "
                                                 "(SNo, Sub_No) <= (?3, ?4) ORDER BY SNo, Sub_No")
                                      .arg(table));
    Statement byId(*src.journal, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table));
    const std::size_t piece = std::size_t(std::max(1, src.readPiece));
    for (std::size_t at = 0; at < lines.size(); at += piece) {
        pel::db::Transaction read(*src.journal, pel::db::Transaction::Mode::Deferred);
        src.readCheck();
        LineCursor cursor(range, byId, lines, at, std::min(lines.size(), at + piece));
        fn(cursor);
        range.reset();
        byId.reset();
        read.commit();
        progress.report();
    }
    pel::db::Transaction last(*src.journal, pel::db::Transaction::Mode::Deferred);
    src.readCheck();
    last.commit();
}

// The rows of a total's work journal for the lines of a piece, as one statement reads them: for
// each line, when it is a department-0 line with member rows, its accumulator row (FlgT 0, the
// sum of them) first, then its member rows; every value the line's own, except what the row sets.
class TotalRowFeed : public pel::db::RowFeed {
public:
    TotalRowFeed(const Layout& l, const TotalSplit& split, BuildProgress& progress, WorkJournalResult& result)
        : l_(l), split_(split), progress_(progress), result_(result), kinds_(std::size_t(l.targetCount), Kind::Null)
    {
        members_.reserve(16);
        out_.reserve(17);
        for (int i = 0; i < l.targetCount; ++i) {
            Kind& k = kinds_[std::size_t(i)];
            if (i == l.tT) k = Kind::FlgT;
            else if (i == l.tL) k = Kind::Debit;
            else if (i == l.tR) k = Kind::Credit;
            else if (i == l.tW) k = Kind::W;
            else if (i < l.sourceCount) k = Kind::Line;
        }
    }
    void piece(LineCursor& lines)
    {
        lines_ = &lines;
        out_.clear();
        k_ = 0;
    }
    bool next() override
    {
        if (++k_ < out_.size()) return true;
        for (;;) {
            const bool got = lines_->next();
            if (!got) return false;
            progress_.step();
            lineRows();
            if (!out_.empty()) break;
        }
        k_ = 0;
        return true;
    }
    void column(int i, pel::db::FeedValue& v) override
    {
        const Override& o = out_[k_];
        switch (kinds_[std::size_t(i)]) {
        case Kind::FlgT: v.setInt(o.flgT); return;
        case Kind::Debit:
            if (o.debit) return v.setCurrency(*o.debit);
            break;
        case Kind::Credit:
            if (o.credit) return v.setCurrency(*o.credit);
            break;
        case Kind::W:
            if (o.clearW) return v.setInt(0);
            break;
        case Kind::Line: return v.setStored(line_, i);
        case Kind::Null: return v.setNull();
        }
        // A column the row does not set: the line's own value.
        if (i < l_.sourceCount) v.setStored(line_, i);
        else v.setNull();
    }
    int accumulatorRows = 0;

private:
    void lineRows()
    {
        out_.clear();
        const Statement& st = lines_->line();
        const int T = split_.split(st, members_, result_);
        if (members_.empty()) return;
        if (T == 0) {
            // Key order: the accumulator (FlgT 0), the sum of the members' rows, first.
            Currency sumL, sumR, DA, CA;
            bool whole = false;
            for (const TotalJournalRow& r : members_) {
                if (!r.debit && !whole) {
                    DA = amountOf(st, l_.sL);
                    CA = amountOf(st, l_.sR);
                    whole = true;
                }
                sumL += r.debit ? *r.debit : DA;
                sumR += r.credit ? *r.credit : CA;
            }
            out_.push_back({0, sumL, sumR, false});
            ++accumulatorRows;
        }
        for (const TotalJournalRow& r : members_)
            out_.push_back({r.department, r.debit, r.credit, r.debit.has_value()});  // FlgW 0: a share
        // The line's values once for all its rows (the line stays until they are written).
        line_.read(st, l_.sourceCount);
    }

    const Layout& l_;
    const TotalSplit& split_;
    BuildProgress& progress_;
    WorkJournalResult& result_;
    // What each column of a row holds: a value the row sets, or else the line's.
    enum class Kind : char { Line, FlgT, Debit, Credit, W, Null };
    std::vector<Kind> kinds_;
    LineCursor* lines_ = nullptr;
    pel::db::StoredRow line_;
    std::vector<TotalJournalRow> members_;
    std::vector<Override> out_;
    std::size_t k_ = 0;
};

// INSERT … SELECT of the work table's columns from the fed rows.
QString fedInsertSql(const QString& table, const Layout& l)
{
    QStringList cols, fed;
    for (int i = 0; i < l.targetCount; ++i) {
        cols << Database::quoteIdent(l.targetNames[i]);
        fed << QStringLiteral("c%1").arg(i);
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM rowfeed")
        .arg(Database::quoteIdent(table), cols.join(QLatin1Char(',')), fed.join(QLatin1Char(',')));
}

// The year is read in key order, which is seldom the order its pages hold the lines: with
// SQLite's small cache most pages would be read again for nearly every line they hold. While a
// build or a visit of the lines reads it, the connection's cache holds the whole file (up to
// limitKiB); afterwards it is as it was and the pages are let go.
class WholeYearCache {
public:
    WholeYearCache(Database& db, qint64 limitKiB)
        : db_(db), before_(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong())
    {
        const qint64 kib = std::min<qint64>(QFileInfo(db.filePath()).size() / 1024 + 1024, limitKiB);
        if (kib > std::abs(before_)) db_.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kib));
    }
    ~WholeYearCache()
    {
        try {
            db_.exec(QStringLiteral("PRAGMA cache_size=%1").arg(before_));
            db_.scalar(QStringLiteral("PRAGMA shrink_memory"));
        } catch (const DbError&) {
            // Only memory: the connection reads the same with the larger cache.
        }
    }
    // The memory the connection's page cache holds now, in bytes.
    qint64 bytesHeld() const
    {
        int now = 0, highest = 0;
        if (sqlite3_db_status(db_.handle(), SQLITE_DBSTATUS_CACHE_USED, &now, &highest, 0) != SQLITE_OK) return 0;
        return now;
    }
    WholeYearCache(const WholeYearCache&) = delete;
    WholeYearCache& operator=(const WholeYearCache&) = delete;

private:
    Database& db_;
    qint64 before_;
};

// The build writes every line into a new table and makes its indexes over it, reading the year
// many times over: the whole file is worth its memory there.
constexpr qint64 kBuildCacheKiB = 256 * 1024;
// A visit reads each line once and writes nothing: a whole year's cache bought it a few per cent
// at 200,000 lines and nothing at a million, for the file's size in memory (about 100 MiB there).
// The cache is kept, bounded, so that a small year is still read from memory.
constexpr qint64 kVisitCacheKiB = 30 * 1024;

// Where a total's new journal is written. Into a table of its own beside the old one, which takes
// the old one's place once it is whole: its rows then take pages that were free before the
// transaction (or new ones at the end of the file), which the rollback journal need not copy,
// instead of the pages the old rows free, which it must copy before they are written again. The
// old table is dropped only at the end. SQLite drops no table or index while a statement of the
// connection is reading: the old table is then emptied and written again with its indexes kept
// (each row goes into them as it is written). A table whose layout is not found is emptied and
// written again too.
class NewTable {
public:
    NewTable(Database& db, const QString& table, const std::vector<pel::db::IndexDef>& indexes)
        : db_(db), table_(table), name_(table)
    {
        if (db.statementsReading()) {
            db.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(table)));
            return;
        }
        const QList<QVariantList> stored = db.rows(
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table});
        const QString sql = stored.size() == 1 ? stored[0][1].toString() : QString();
        if (const qsizetype columns = sql.indexOf(QLatin1Char('(')); columns > 0) {
            table_ = stored[0][0].toString();
            name_ = table_ + QStringLiteral("_new");
            db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Database::quoteIdent(name_)));
            db.exec(QStringLiteral("CREATE TABLE %1 %2").arg(Database::quoteIdent(name_), sql.mid(columns)));
            return;
        }
        dropIndexes(db, table, indexes);
        db.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(table)));
    }
    // The table the rows go into.
    const QString& name() const { return name_; }
    // The new table in the old one's place, under its name (its secondary indexes still to make).
    // When a statement of the connection began reading meanwhile (the screen was told between
    // pieces), the rows are copied into the old table instead, and the new one is left empty for
    // the next build to drop.
    void takePlace()
    {
        if (name_ == table_) return;
        const QString old = Database::quoteIdent(table_), built = Database::quoteIdent(name_);
        if (db_.statementsReading()) {
            db_.exec(QStringLiteral("DELETE FROM %1").arg(old));
            db_.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 ORDER BY rowid").arg(old, built));
            db_.exec(QStringLiteral("DELETE FROM %1").arg(built));
        } else {
            db_.exec(QStringLiteral("DROP TABLE %1").arg(old));
            db_.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(built, old));
        }
        name_ = table_;
    }

private:
    Database& db_;
    QString table_, name_;
};

BuildProgress totalProgress(const WorkJournalSource& src, int indexes)
{
    return BuildProgress(
        src, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoteIdent(src.journalTable)), 0, indexes);
}

}  // namespace

WorkJournalResult buildTotalJournal(const WorkJournalSource& src, std::vector<int> members)
{
    requireSource(src);
    members = normalisedMembers(std::move(members));

    const Layout l = layoutOf(src);
    if (l.targetCount > pel::db::RowFeed::kColumns)
        throw DbError(QStringLiteral("作業用仕訳の項目が多すぎます。"), DbError::Kind::General);
    const ApportionRatios ratios(*src.ratios);
    const std::vector<pel::db::IndexDef> indexes = secondaryIndexes(src.workTable, l);
    const WholeYearCache yearCache(*src.journal, kBuildCacheKiB);
    // The work file read through its pages mapped into memory while the build runs: each index of
    // the new journal reads the whole table, which does not fit the cache, and mapped, a page is read
    // where the system keeps it instead of being copied out at every read. Only the program's own
    // work file: a data folder may lie on a network share. 0x7fff0000: SQLite's own limit.
    const PragmaWhile mappedWork(*src.work, "mmap_size", 0x7fff0000);
    pel::db::Transaction tx(*src.work);
    NewTable into(*src.work, src.workTable, indexes);
    if (members.empty()) {
        into.takePlace();
        createIndexes(*src.work, src.workTable, indexes);
        tx.commit();
        return {};
    }

    // The rows go in as the key orders them (line by line, FlgT ascending within a line), each
    // piece by one statement over the rows made here: the row ids are the key order.
    BuildProgress progress = totalProgress(src, int(indexes.size()));
    WorkJournalResult result;
    const TotalSplit split(members, l, ratios);
    TotalRowFeed feed(l, split, progress, result);
    const QString insert = fedInsertSql(into.name(), l);
    readInKeyOrder(src, progress,
                   [&](LineCursor& lines) {
                       feed.piece(lines);
                       src.work->execFed(insert, feed);
                   });
    result.rows += feed.accumulatorRows;
    into.takePlace();
    createIndexes(*src.work, src.workTable, indexes, &progress);
    tx.commit();
    progress.end();
    return result;
}

namespace {
bool visitCachesWholeYear = true;
qint64 visitCacheBytes = 0;
}

void setVisitCachesWholeYear(bool on)
{
    visitCachesWholeYear = on;
}

qint64 lastVisitCacheBytes()
{
    return visitCacheBytes;
}

WorkJournalResult forEachTotalJournalRow(const WorkJournalSource& src, std::vector<int> members,
                                         const TotalJournalVisitor& visit)
{
    requireSource(src);
    members = normalisedMembers(std::move(members));
    const Layout l = layoutOf(src);
    const ApportionRatios ratios(*src.ratios);
    if (members.empty()) return {};
    std::optional<WholeYearCache> yearCache;
    if (visitCachesWholeYear) yearCache.emplace(*src.journal, kVisitCacheKiB);
    BuildProgress progress = totalProgress(src, 0);
    WorkJournalResult result;
    const TotalSplit split(members, l, ratios);
    std::vector<TotalJournalRow> rows;
    readInKeyOrder(src, progress,
                   [&](LineCursor& lines) {
                       while (lines.next()) {
                           progress.step();
                           split.split(lines.line(), rows, result);
                           visit(lines.line(), rows);
                       }
                   });
    visitCacheBytes = yearCache ? yearCache->bytesHeld() : 0;
    progress.end();
    return result;
}

}  // namespace pel::core

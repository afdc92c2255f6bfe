#include "core/dm/WorkJournal.h"

#include "core/dm/Apportion.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <QElapsedTimer>

#include <algorithm>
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

// Reports how far the build got, at most every 100 ms; a stop asked for ends the build.
class BuildProgress {
public:
    BuildProgress(const WorkJournalSource& src, const QString& countSql, int department) : p_(src.progress)
    {
        if (!p_) return;
        Statement count(*src.journal, countSql);
        if (department != 0) count.bindInt(1, department);
        total_ = count.next() ? count.toInt(0) : 0;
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
        if (p_ && (done_ == 1 || timer_.elapsed() >= 100)) {
            if (!p_->step(done_)) throw pel::Cancelled();
            timer_.restart();
        }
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

private:
    pel::Progress* p_;
    QElapsedTimer timer_;
    qint64 done_ = 0, total_ = 0;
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

void createIndexes(Database& db, const QString& table, const std::vector<pel::db::IndexDef>& indexes)
{
    for (const pel::db::IndexDef& ix : indexes) db.createIndex(table, ix);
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
        dropIndexes(*src.work, src.workTable, indexes);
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
                      department);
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
    createIndexes(*src.work, src.workTable, indexes);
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

// The one split of a total department's journal: reads the journal once, in key order, and hands
// every line to visit(line, rows) with the member rows the total's work journal holds for it (in
// member order, often none): a member's own line as it is; an apportioned department-0 line as
// each member's non-zero share on both sides; an unapportioned one whole for every member when it
// has an amount (and reported). members is normalised and not empty; the caller ends progress.
template <class Visit>
WorkJournalResult visitTotalJournal(const WorkJournalSource& src, const std::vector<int>& members,
                                    const Layout& l, const ApportionRatios& ratios, BuildProgress& progress,
                                    Visit&& visit)
{
    WorkJournalResult result;
    std::vector<char> isMember(std::size_t(members.back()) + 1, 0);
    for (int m : members) isMember[std::size_t(m)] = 1;

    std::vector<TotalJournalRow> rows;
    rows.reserve(members.size());
    auto line = [&](const Statement& st) {
        progress.step();
        rows.clear();
        const int T = int(st.toInt(l.sT));
        if (T != 0) {
            if (T > 0 && std::size_t(T) < isMember.size() && isMember[std::size_t(T)])
                rows.push_back({T, std::nullopt, std::nullopt});
        } else if (const Split sp = splitOf(ratios, st, l); sp.row) {
            const std::vector<Currency> shares =
                apportion(amountOf(st, sp.creditSide ? l.sR : l.sL), *sp.row);
            for (int m : members) {
                const std::size_t k = std::size_t(m);
                const Currency S = k <= shares.size() ? shares[k - 1] : Currency();
                if (S != Currency()) rows.push_back({m, S, S});
            }
        } else {
            result.unapportioned.push_back(unapportionedOf(st, l));
            if (amountOf(st, l.sL) != Currency() || amountOf(st, l.sR) != Currency())
                for (int m : members) rows.push_back({m, std::nullopt, std::nullopt});
        }
        visit(st, rows, T);
        result.rows += int(rows.size());
    };

    if (!src.readCheck) {
        Statement sel(*src.journal, orderedSelect(src, QString()));
        while (sel.next()) line(sel);
        return result;
    }
    // In pieces, in the key order one statement would give: the row ids in that order first (the
    // key index alone), then the lines by row id. Every piece starts with the check, so the list
    // stands for the year each piece reads.
    std::vector<qint64> ids;
    {
        pel::db::Transaction first(*src.journal, pel::db::Transaction::Mode::Deferred);
        src.readCheck();
        Statement order(*src.journal, QStringLiteral("SELECT rowid FROM %1 ORDER BY SNo, Sub_No")
                                          .arg(Database::quoteIdent(src.journalTable)));
        while (order.next()) ids.push_back(order.toInt(0));
        first.commit();
    }
    Statement sel(*src.journal, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(Database::quoteIdent(src.journalTable)));
    for (std::size_t at = 0; at < ids.size(); at += kJournalReadPiece) {
        pel::db::Transaction piece(*src.journal, pel::db::Transaction::Mode::Deferred);
        src.readCheck();
        const std::size_t end = std::min(ids.size(), at + std::size_t(kJournalReadPiece));
        for (std::size_t k = at; k < end; ++k) {
            sel.bindInt(1, ids[k]);
            if (sel.next()) line(sel);
            sel.reset();
        }
        piece.commit();
        // The year is not held here: the screen is told, and may stop the build.
        progress.report();
    }
    pel::db::Transaction last(*src.journal, pel::db::Transaction::Mode::Deferred);
    src.readCheck();
    last.commit();
    return result;
}

BuildProgress totalProgress(const WorkJournalSource& src)
{
    return BuildProgress(
        src, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoteIdent(src.journalTable)), 0);
}

}  // namespace

WorkJournalResult buildTotalJournal(const WorkJournalSource& src, std::vector<int> members)
{
    requireSource(src);
    members = normalisedMembers(std::move(members));

    const Layout l = layoutOf(src);
    const ApportionRatios ratios(*src.ratios);
    const std::vector<pel::db::IndexDef> indexes = secondaryIndexes(src.workTable, l);
    pel::db::Transaction tx(*src.work);
    dropIndexes(*src.work, src.workTable, indexes);
    src.work->exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdent(src.workTable)));
    if (members.empty()) {
        createIndexes(*src.work, src.workTable, indexes);
        tx.commit();
        return {};
    }

    Statement ins(*src.work, insertSql(src.workTable, l, false));
    BuildProgress progress = totalProgress(src);
    int accumulatorRows = 0;
    WorkJournalResult result = visitTotalJournal(
        src, members, l, ratios, progress,
        [&](const Statement& st, const std::vector<TotalJournalRow>& rows, int T) {
            if (rows.empty()) return;
            if (T == 0) {
                // Key order: the accumulator (FlgT 0), the sum of the members' rows, first.
                Currency sumL, sumR;
                Currency DA, CA;
                bool whole = false;
                for (const TotalJournalRow& r : rows) {
                    if (!r.debit && !whole) {
                        DA = amountOf(st, l.sL);
                        CA = amountOf(st, l.sR);
                        whole = true;
                    }
                    sumL += r.debit ? *r.debit : DA;
                    sumR += r.credit ? *r.credit : CA;
                }
                Override acc;
                acc.flgT = 0;
                acc.debit = sumL;
                acc.credit = sumR;
                writeRow(ins, st, l, acc);
                ++accumulatorRows;
            }
            for (const TotalJournalRow& r : rows) {
                Override o;
                o.flgT = r.department;
                o.debit = r.debit;
                o.credit = r.credit;
                o.clearW = r.debit.has_value();  // an apportioned share
                writeRow(ins, st, l, o);
            }
        });
    result.rows += accumulatorRows;
    // Each index is one long statement: the screen is told between them, so that it paints.
    for (const pel::db::IndexDef& ix : indexes) {
        src.work->createIndex(src.workTable, ix);
        progress.report();
    }
    tx.commit();
    progress.end();
    return result;
}

WorkJournalResult forEachTotalJournalRow(const WorkJournalSource& src, std::vector<int> members,
                                         const TotalJournalVisitor& visit)
{
    requireSource(src);
    members = normalisedMembers(std::move(members));
    const Layout l = layoutOf(src);
    const ApportionRatios ratios(*src.ratios);
    if (members.empty()) return {};
    BuildProgress progress = totalProgress(src);
    WorkJournalResult result = visitTotalJournal(
        src, members, l, ratios, progress,
        [&](const Statement& st, const std::vector<TotalJournalRow>& rows, int) { visit(st, rows); });
    progress.end();
    return result;
}

}  // namespace pel::core

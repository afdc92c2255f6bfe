#include "engine/NewYearCarry.h"

#include "core/dm/Apportion.h"
#include "core/dm/WorkJournal.h"
#include "engine/Calc1.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace pel::engine {

using pel::core::RatioRow;
using pel::core::SharedState;
using pel::core::UnapportionedLine;
using pel::db::Currency;
using pel::db::Database;
using pel::db::DbError;
using pel::db::Statement;
using pel::db::Transaction;

namespace {

const char* const kYearAlias = "pel_year";  // the data folder, attached to the work folder
const char* const kWorkAlias = "pel_work";  // the work folder, attached to the data folder

// The columns a posting reads from a work journal row, which the work journal build copies from
// the data folder's row by position.
const char* const kReadColumns[] = {"SNo",     "Sub_No",   "hizuke",   "Lcode", "Rcode",
                                    "LHcode",  "RHcode",   "Lkingaku", "Rkingaku",
                                    "tekiyou1", "FlgT",    "FlgU",     "FlgV",  "FlgW"};

QStringList columnNames(const Database& db, const QString& table)
{
    QStringList names;
    for (const auto& f : db.fields(table)) names << f.name;
    if (names.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    return names;
}

int indexOf(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Whether a work journal row reads, in every column the posting uses, what the data folder's row
// at the same position holds.
bool journalsLineUp(const Database& aaa, const Database& www)
{
    const QStringList source = columnNames(aaa, QStringLiteral("denpyou1"));
    const QStringList work = columnNames(www, QStringLiteral("denpyou1"));
    for (const char* c : kReadColumns) {
        const int s = indexOf(source, QString::fromLatin1(c));
        if (s < 0 || s != indexOf(work, QString::fromLatin1(c))) return false;
    }
    return true;
}

QString quotedList(const QStringList& names, const QString& prefix = {})
{
    QStringList out;
    for (const QString& n : names) out << prefix + Database::quoteIdent(n);
    return out.join(QLatin1Char(','));
}

// ---- the journal, read once ----------------------------------------------------------------------

struct ZeroLine {
    std::size_t at = 0;          // the line (read with FlgT 0)
    const RatioRow* row = nullptr;
    bool creditSide = false;
    Currency DA, CA;             // the amounts the split starts from
};

}  // namespace

struct NewYearCarry::Impl {
    TCalc1& calc;
    pel::core::TDM& dm;
    QDate start, boundary;
    bool fast = false;
    bool yearAttached = false, workAttached = false;

    std::optional<pel::core::ApportionRatios> ratios;  // the data folder's, read with the journal
    // The lines dated start … boundary in key order; the department-0 ones are split in place.
    std::vector<JournalLine> lines;
    std::unordered_map<int, std::vector<std::size_t>> own;  // department > 0: its lines
    std::vector<ZeroLine> zero;                              // department 0
    std::vector<UnapportionedLine> unapportioned;            // department 0, any date

    // The chart statements: into the work folder (one parameter, the copy) and back (one, B_ID).
    QStringList clearWork, loadWork, storeYear;

    // The synchronous levels of the data and the work folder before the carry (-1: not changed).
    std::array<int, 2> synchronous{-1, -1};

    Impl(TCalc1& c, const QDate& s, const QDate& e) : calc(c), dm(c.dm()), start(s), boundary(e) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // However the carry ends: the folders detached and their syncing as it was.
    ~Impl()
    {
        try {
            if (workAttached) dm.AAA().detach(QString::fromLatin1(kWorkAlias));
        } catch (...) {
        }
        try {
            if (yearAttached) dm.WWW().detach(QString::fromLatin1(kYearAlias));
        } catch (...) {
        }
        for (int i = 0; i < 2; ++i) {
            if (synchronous[std::size_t(i)] < 0) continue;
            try {
                Database& db = i == 0 ? dm.AAA() : dm.WWW();
                db.exec(QStringLiteral("PRAGMA synchronous=%1").arg(synchronous[std::size_t(i)]));
            } catch (...) {
            }
        }
    }

    // The carry makes a few hundred small transactions on both folders; waiting for the disk at
    // each of them is most of its time. The data folder is the new year's staging copy, thrown
    // away whatever goes wrong, and the next commit at the old level (the voucher carry's)
    // writes every page to the disk; the work folder holds nothing that is not made again.
    void relax(Database& db, int which)
    {
        synchronous[std::size_t(which)] = db.scalar(QStringLiteral("PRAGMA synchronous")).toInt();
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    }

    void loadJournal(Database& aaa)
    {
        ratios.emplace(aaa);
        lines.reserve(std::size_t(aaa.rowCount(QStringLiteral("denpyou1"))));
        pel::core::forEachJournalLine(aaa, QStringLiteral("denpyou1"), {QString(), {}, QStringLiteral("SNo, Sub_No")},
                                      [&](const JournalLine& l) {
            if (l.FlgT < 0) return;  // in no department's work journal
            const bool inWindow = !(l.hizuke < start || l.hizuke > boundary);
            if (l.FlgT == 0) {
                ZeroLine z;
                if ((z.row = ratios->find(l.Lcode)) == nullptr && (z.row = ratios->find(l.Rcode)) != nullptr) z.creditSide = true;
                if (!z.row) {
                    UnapportionedLine u;
                    u.SNo = l.SNo;
                    u.Sub_No = l.Sub_No;
                    u.hizuke = l.hizuke;
                    u.Lcode = l.Lcode;
                    u.Rcode = l.Rcode;
                    unapportioned.push_back(u);
                }
                if (!inWindow) return;
                z.DA = l.Lkingaku;
                z.CA = l.Rkingaku;
                z.at = lines.size();
                zero.push_back(z);
                lines.push_back(l);
            } else if (inWindow) {
                own[l.FlgT].push_back(lines.size());
                lines.push_back(l);
            }
        });
    }

    // Department g's work journal, line by line: its own lines and its share of every
    // department-0 line, merged in key order. The department-0 lines are handed over as g's
    // (relabelled and split in place).
    void feed(int g, const std::function<void(const JournalLine&)>& post)
    {
        const auto ownIt = own.find(g);
        static const std::vector<std::size_t> none;
        const std::vector<std::size_t>& mine = ownIt == own.end() ? none : ownIt->second;
        // Positions in `lines` are in key order.
        std::size_t i = 0;
        for (const ZeroLine& z : zero) {
            while (i < mine.size() && mine[i] < z.at) post(lines[mine[i++]]);
            JournalLine& l = lines[z.at];
            l.FlgT = g;
            if (z.row) {
                const Currency S = pel::core::apportionShare(z.creditSide ? z.CA : z.DA, *z.row, g);
                if (S == Currency()) continue;  // no share: no line
                l.Lkingaku = S;
                l.Rkingaku = S;
                l.FlgW = 0;  // a share is no internal transaction of its own
            } else if (z.DA == Currency() && z.CA == Currency()) {
                continue;  // kept whole, but nothing to keep
            }
            post(l);
        }
        while (i < mine.size()) post(lines[mine[i++]]);
    }

    // ---- the chart between the department copies and the work folder ----------------------------

    void prepareChart(Database& aaa, Database& www)
    {
        const QString year = Database::quoteIdent(QString::fromLatin1(kYearAlias));
        const QString work = Database::quoteIdent(QString::fromLatin1(kWorkAlias));
        // The calculation fills 前残高 … 比 of kamoku and kamoku2; the load leaves them empty.
        const QStringList results{QStringLiteral("前残高"), QStringLiteral("借方"), QStringLiteral("貸方"),
                                  QStringLiteral("残高"),   QStringLiteral("残高合計"),
                                  QStringLiteral("差異"),   QStringLiteral("比")};
        struct Pair {
            const char* work;
            const char* master;
            QStringList order;
            bool blankResults;
        };
        const Pair pairs[] = {
            {"kamoku", "Mkamoku", {QStringLiteral("code")}, true},
            {"kamoku2", "Mkamoku2", {QStringLiteral("SNo")}, true},
            {"hojokamoku", "Mhojokamoku", {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")}, false},
        };
        for (const Pair& p : pairs) {
            const QString w = QString::fromLatin1(p.work);
            const QString m = QString::fromLatin1(p.master);
            const QStringList workNames = columnNames(www, w);
            const QStringList masterNames = columnNames(aaa, m);

            // Into the work folder: work field i takes the copy's column i + 1 (after B_ID).
            QStringList into, from;
            const int nIn = std::min<int>(int(workNames.size()), int(masterNames.size()) - 1);
            for (int i = 0; i < nIn; ++i) {
                if (p.blankResults && indexOf(results, workNames[i]) >= 0) continue;
                into << workNames[i];
                from << masterNames[i + 1];
            }
            clearWork << QStringLiteral("DELETE FROM main.%1").arg(Database::quoteIdent(w));
            loadWork << QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%5 WHERE B_ID=? ORDER BY %6")
                            .arg(Database::quoteIdent(w), quotedList(into), quotedList(from), year,
                                 Database::quoteIdent(m), quotedList(p.order));

            // Back: the copy's field i + 1 takes work field i, for the row of the same key.
            const QString mq = Database::quoteIdent(m);
            QStringList sets, where{mq + QStringLiteral(".B_ID=?")};
            const int nBack = std::min<int>(int(workNames.size()), int(masterNames.size()) - 1);
            for (int i = 0; i < nBack; ++i)
                sets << Database::quoteIdent(masterNames[i + 1]) + QStringLiteral("=w.") + Database::quoteIdent(workNames[i]);
            for (const QString& k : p.order) {
                // The last work field of that name, as the row-by-row copy takes it.
                int pos = -1;
                for (int i = 0; i < workNames.size(); ++i)
                    if (workNames[i].compare(k, Qt::CaseInsensitive) == 0) pos = i;
                if (pos < 0)
                    throw DbError(QStringLiteral("テーブル %1 に %2 がありません。").arg(w, k),
                                  DbError::Kind::NoSuchField);
                where << QStringLiteral("%1.%2=w.%3").arg(mq, Database::quoteIdent(k), Database::quoteIdent(workNames[pos]));
            }
            storeYear << QStringLiteral("UPDATE main.%1 SET %2 FROM %3.%4 AS w WHERE %5")
                             .arg(mq, sets.join(QLatin1Char(',')), work, Database::quoteIdent(w),
                                  where.join(QStringLiteral(" AND ")));
        }
    }

    void loadChart(int copy)
    {
        Database& www = dm.WWW();
        Transaction tx(www);
        for (const QString& sql : clearWork) www.exec(sql);
        for (const QString& sql : loadWork) www.exec(sql, {copy});
        tx.commit();
    }

    void storeChart(int bumon)
    {
        Database& aaa = dm.AAA();
        Transaction tx(aaa);
        for (const QString& sql : storeYear) aaa.exec(sql, {bumon});
        tx.commit();
    }
};

NewYearCarry::NewYearCarry(TCalc1& calc, const QDate& start, const QDate& boundary)
    : d_(std::make_unique<Impl>(calc, start, boundary))
{
    Database& aaa = d_->dm.AAA();
    Database& www = d_->dm.WWW();
    d_->relax(aaa, 0);
    d_->relax(www, 1);
    d_->fast = journalsLineUp(aaa, www);
    if (!d_->fast) return;
    d_->prepareChart(aaa, www);
    {
        Transaction read(aaa, Transaction::Mode::Deferred);
        d_->loadJournal(aaa);
        read.commit();
    }
    www.attach(aaa, QString::fromLatin1(kYearAlias));
    d_->yearAttached = true;
    aaa.attach(www, QString::fromLatin1(kWorkAlias));
    d_->workAttached = true;
}

NewYearCarry::~NewYearCarry() = default;

bool NewYearCarry::isFast() const
{
    return d_->fast;
}

std::vector<JournalLine> NewYearCarry::workJournal(int department, std::vector<UnapportionedLine>* unapportioned) const
{
    if (unapportioned) *unapportioned = d_->unapportioned;
    std::vector<JournalLine> lines;
    d_->feed(department, [&](const JournalLine& l) { lines.push_back(l); });
    return lines;
}

void NewYearCarry::carryCurrent()
{
    TCalc1& calc = d_->calc;
    pel::core::TDM& dm = d_->dm;
    const QDate& K = d_->start;
    if (!d_->fast) {
        dm.WdenpyoMake();
        calc.CreateTable(false);
        calc.Calc1(K, K, d_->boundary, false);
        calc.Calc2(false);
        calc.CalcB1();
        dm.CopyWdataToMdata();
        return;
    }
    const SharedState& st = dm.state();
    pel::core::WorkJournalResult r;
    r.unapportioned = d_->unapportioned;
    dm.warnUnapportioned(r);
    const int g = st.CurBumonNo;
    calc.CreateTable(false, [this](int copy) { d_->loadChart(copy); });
    calc.Calc1(K, K, d_->boundary, false, [this, g](const std::function<void(const JournalLine&)>& post) {
        d_->feed(g, post);
    }, false);
    calc.Calc2(false);
    calc.CalcB1();
    d_->storeChart(st.CurBumonNo);
}

}  // namespace pel::engine

#include "engine/Elimination.h"

#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/JournalLine.h"
#include "core/schema/Catalogue.h"
#include "engine/MoneyCell.h"
#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

#include <QHash>

#include <map>
#include <utility>

namespace pel::engine {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace {

pel::db::TableDef wtbl8Def()
{
    using namespace pel::db;
    TableDef def;
    def.name = QStringLiteral("WTBL8");
    // The journal lines as they are: the journal's own columns.
    for (const FieldDef& f : pel::schema::table(pel::schema::Folder::Work, QStringLiteral("denpyou1")).fields)
        if (pel::core::journalColumns().contains(f.name)) def.fields << f;
    def.key = {QStringLiteral("SNo"), QStringLiteral("Sub_No"), QStringLiteral("FlgT")};
    return def;
}

// The enclosing total of a department one level below a chosen total of level L, as text
// (empty when the department is unknown or has none).
QString enclosingBelow(const pel::core::deptsel::BumonRow* row, int L)
{
    if (!row) return {};
    std::optional<int> v;
    switch (L) {
    case 0: v = row->F5; break;
    case 1: v = row->F6; break;
    case 2: v = row->F7; break;
    case 3: v = row->F8; break;
    case 4: v = row->F9; break;
    case 5: v = row->F10; break;
    default: break;
    }
    return v ? QString::number(*v) : QString();
}

// Mode Counterpart: every line whose FlgW names an input member of the aggregation gets 8000 −
// FlgT (same enclosing total one level below the chosen one) or 9999. The new marks lie above
// every department code, so one pass re-marks each line exactly once.
void remarkCounterparts(Database& aaa, Database& www, int selBumonNo)
{
    const auto rows = pel::core::deptsel::loadBumon(aaa);
    QHash<int, const pel::core::deptsel::BumonRow*> byCode;
    for (const auto& r : rows) byCode.insert(r.code, &r);
    const auto* chosen = byCode.value(selBumonNo, nullptr);
    const int L = chosen ? chosen->level() : 0;
    QHash<int, bool> members;
    for (const auto& r : rows)
        if (r.isInput() && r.F11.value_or(0) == 1) members.insert(r.code, true);

    struct Mark {
        qint64 SNo, Sub_No, FlgT;
        int FlgW;
    };
    std::vector<Mark> marks;
    Query q = www.query(QStringLiteral("SELECT SNo, Sub_No, FlgT, FlgW FROM denpyou1 WHERE FlgW>=1 "
                                       "ORDER BY SNo, Sub_No, FlgT"));
    while (q.next()) {
        const int w = int(q.toInt(3));
        if (!members.contains(w)) continue;
        const int t = int(q.toInt(2));
        const QString own = enclosingBelow(byCode.value(t, nullptr), L);
        const QString other = enclosingBelow(byCode.value(w, nullptr), L);
        const int mark = (own != other || own.isEmpty()) ? 9999 : 8000 - t;
        marks.push_back({q.toInt(0), q.toInt(1), q.toInt(2), mark});
    }
    for (const Mark& m : marks)
        www.exec(QStringLiteral("UPDATE denpyou1 SET FlgW=? WHERE SNo=? AND Sub_No=? AND FlgT=?"),
                 Params{m.FlgW, m.SNo, m.Sub_No, m.FlgT});
}

// How one side's account takes part in the side rules.
struct SideClass {
    bool named = false;    // its name contains "区分間"
    int interSection = 0;  // 2000 balance sheet, 1000 revenue and expenditure, else 0
    bool nonFund = false;  // its name contains "非資金"
    bool fund = false;     // a fund account
};

class AccountClasses {
public:
    explicit AccountClasses(Database& aaa)
    {
        Query q = aaa.query(QStringLiteral(
            "SELECT code, \"科目名\", COALESCE(FlgB,0), COALESCE(FlgG,0) FROM kamoku"));
        while (q.next()) {
            const QString name = q.toString(1);
            SideClass c;
            c.named = name.contains(QStringLiteral("区分間"));
            const int b = int(q.toInt(2));
            if (c.named && b == pel::chart::StatementBalanceSheet) c.interSection = 2000;
            else if (c.named && b == pel::chart::StatementIncomeExpenditure) c.interSection = 1000;
            c.nonFund = name.contains(QStringLiteral("非資金"));
            c.fund = q.toInt(3) == pel::chart::role::FundAccount;
            byCode_.insert(q.toString(0), c);
        }
    }
    SideClass of(const QString& code) const { return byCode_.value(code); }

private:
    QHash<QString, SideClass> byCode_;
};

}  // namespace

void eliminateInternal(Database& aaa, Database& www, int naitoriMode, int selBumonNo)
{
    Transaction tx(www);
    www.dropTable(QStringLiteral("WTBL8"));
    www.createTable(wtbl8Def());

    QString filter;
    switch (naitoriMode) {
    case int(InternalMode::CheckedOnly): filter = QStringLiteral("FlgW=1"); break;
    case int(InternalMode::Counterpart):
        remarkCounterparts(aaa, www, selBumonNo);
        filter = QStringLiteral("FlgW>7000");
        break;
    case int(InternalMode::AutoSections): filter = QStringLiteral("FlgW=-1"); break;
    default: tx.commit(); return;  // no mode selects any line
    }
    www.exec(QStringLiteral("INSERT INTO WTBL8 (%1) SELECT %1 FROM denpyou1 WHERE %2")
                 .arg(pel::core::journalColumnList(), filter));
    www.tableChanged(QStringLiteral("WTBL8"));

    // The elimination lines already in the journal, by (SNo, Sub_No).
    struct Folded {
        Money L, R;
        qint64 lastFlgT = 0;  // the WTBL8 line whose fields the elimination line carries
        bool existed = false;
        bool touched = false;
    };
    std::map<std::pair<qint64, qint64>, Folded> folded;
    {
        pel::core::forEachJournalLine(www, QStringLiteral("denpyou1"),
                                      {QStringLiteral("FlgT=?"), {kEliminationDepartment}},
                                      [&](const pel::core::JournalLine& l) {
            Folded& f = folded[{l.SNo, l.Sub_No}];
            f.L = l.Lkingaku.stored();
            f.R = l.Rkingaku.stored();
            f.existed = true;
        });
    }

    const AccountClasses classes(aaa);
    Query q = www.query(QStringLiteral(
        "SELECT SNo, Sub_No, FlgT, Lcode, Rcode, Lkingaku, Rkingaku FROM WTBL8 ORDER BY SNo, Sub_No, FlgT"));
    while (q.next()) {
        auto [it, fresh] = folded.try_emplace({q.toInt(0), q.toInt(1)});
        Folded& f = it->second;
        const Currency l = q.toCurrency(5), r = q.toCurrency(6);
        if (f.existed || f.touched) {
            // An empty kept amount reads as 0, as a money field does.
            f.L = value(f.L) - l;
            f.R = value(f.R) - r;
        } else {
            f.L = -l;
            f.R = -r;
        }
        f.touched = true;
        f.lastFlgT = q.toInt(2);

        const SideClass dr = classes.of(q.toString(3));
        const SideClass cr = classes.of(q.toString(4));
        // Cash moved between members nets out in the total by itself: only a balance-sheet
        // inter-section fund account keeps its side.
        if (dr.fund && dr.interSection != 2000) f.L.reset();
        if (cr.fund && cr.interSection != 2000) f.R.reset();
        if (!dr.named || !cr.named) {
            if (dr.interSection != 0 && !cr.nonFund) f.R.reset();
            if (cr.interSection != 0 && !dr.nonFund) f.L.reset();
        }
    }

    for (const auto& [key, f] : folded) {
        if (!f.touched) continue;
        if (f.existed)
            www.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo=? AND Sub_No=? AND FlgT=?"),
                     Params{key.first, key.second, kEliminationDepartment});
        // Every field of the last folded line, with the folded amounts and department 999.
        www.exec(QStringLiteral(
                     "INSERT INTO denpyou1 (%1) SELECT SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, "
                     "?, ?, tekiyou1, tekiyou2, LflgS, RflgS, ?, FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ "
                     "FROM WTBL8 WHERE SNo=? AND Sub_No=? AND FlgT=?")
                     .arg(pel::core::journalColumnList()),
                 Params{param(f.L), param(f.R), kEliminationDepartment, key.first, key.second, f.lastFlgT});
    }
    www.tableChanged(QStringLiteral("denpyou1"));
    tx.commit();
}

}  // namespace pel::engine

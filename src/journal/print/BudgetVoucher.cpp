/*
 * Builds the rows of a budget page, one for each voucher and account code from "4000" up, taken
 * from the work folder's WTBL8 lines. The executed totals come from the data folder's journal,
 * read per account and department. The page rows are written into the work tables Wyosan2 and
 * Wyosan and also returned. The first-use order and a set of (voucher, code) keys make each pair
 * appear once, so the tables' two-column keys are never inserted twice. The file also turns an
 * account's slash path into the " > " form the page shows.
 */
#include "journal/print/BudgetVoucher.h"

#include "masters/pickers/TFanc.h"
#include "platform/db/Database.h"
#include "platform/db/TableDef.h"

#include <set>

namespace pel::journal::print {

using db::Currency;
using db::Database;

QString budgetPath(const QString& kamokumeiB)
{
    // Only one trailing "/" is dropped before the rest are replaced, so "A/B/" becomes "A > B".
    QString p = kamokumeiB;
    if (p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p.replace(QLatin1Char('/'), QStringLiteral(" > "));
}

namespace {

// Key for one voucher and account pair, ordered by voucher number and then by code, so the
// std::set below keeps one entry per pair.
struct Key {
    int sno;
    QString code;
    bool operator<(const Key& o) const { return sno != o.sno ? sno < o.sno : code < o.code; }
};

// Sums one amount column over the journal lines whose side column holds `code` and whose
// department is `dept`. A NULL FlgT counts as department 0. `extra` adds one more condition, bound
// to `bound`, and an empty match gives 0 through COALESCE.
Currency sumOf(Database& aaa, const char* amount, const char* side, const QString& code, int dept,
               const QString& extra, const QVariant& bound)
{
    return Currency::fromDouble(
        aaa.scalar(QStringLiteral("SELECT COALESCE(SUM(%1),0) FROM denpyou1 WHERE %2 = ? AND COALESCE(FlgT,0) = ? AND %3")
                       .arg(QLatin1String(amount), QLatin1String(side), extra),
                   {code, dept, bound})
            .toDouble());
}

}  // namespace

std::vector<BudgetRow> buildBudgetTables(Database& www, Database& aaa)
{
    using namespace db;
    TableDef w2;
    w2.name = QStringLiteral("Wyosan2");
    w2.fields = {Int("YSNo"), VarChar("Ycode", 5), Int("YTNo"), DateF("hizuke")};
    w2.key = QStringList{QStringLiteral("YSNo"), QStringLiteral("Ycode")};
    TableDef w;
    w.name = QStringLiteral("Wyosan");
    w.fields = {Int("YSNo"),      VarChar("Ycode", 5), VarChar("Ykamokumei3", 30), VarChar("Ykamokumei2", 30),
                VarChar("Ykamokumei", 30), Int("YTNo"),   Money("yosangaku"),        Money("kessangaku"),
                Money("tougaku"),   Money("zangaku"),   VarChar("Ypath", 200)};
    w.key = QStringList{QStringLiteral("YSNo"), QStringLiteral("Ycode")};

    // The accounts of each voucher, first met first.
    struct Use {
        Key key;
        int dept;
        QDate date;
    };
    std::vector<Use> uses;
    std::set<Key> seen;
    {
        // Lines without Sub_No are skipped. The SNo1, SNo2 order sets which line of a voucher
        // counts as first met for each account.
        auto q = www.query(QStringLiteral("SELECT SNo, Lcode, Rcode, FlgT, hizuke FROM WTBL8 WHERE Sub_No IS NOT NULL "
                                          "ORDER BY SNo1, SNo2"));
        while (q.next())
            for (int side : {1, 2}) {
                const QString code = q.toString(side);
                // Codes are compared as text, not as numbers.
                if (code.isEmpty() || code < QStringLiteral("4000")) continue;
                const Key k{int(q.toInt(0)), code};
                // Only the first line naming the account in a voucher supplies the department and
                // the date used for the sums.
                if (seen.insert(k).second) uses.push_back({k, int(q.toInt(3)), q.toDate(4)});
            }
    }

    const masters::TFanc fanc(&aaa);
    std::vector<BudgetRow> rows;
    for (const Use& u : uses) {
        BudgetRow b;
        b.YSNo = u.key.sno;
        b.Ycode = u.key.code;
        b.YTNo = u.dept;
        const auto m = aaa.rows(QStringLiteral("SELECT \"科目名\", FlgB, FlgC FROM Mkamoku WHERE B_ID = ? AND code = ?"),
                                {u.dept, u.key.code});
        if (!m.isEmpty()) {
            // FlgC 1 marks an account kept on the credit side, so its own amounts are the Rkingaku
            // of lines where it is Rcode. For example, on a debit account with 5000 debited and
            // 1200 credited up to the date, kessangaku is 3800.
            const bool credit = m.first().value(2).toInt() == 1;
            const char* own = credit ? "Rcode" : "Lcode";
            const char* other = credit ? "Lcode" : "Rcode";
            const char* ownAmount = credit ? "Rkingaku" : "Lkingaku";
            const char* otherAmount = credit ? "Lkingaku" : "Rkingaku";
            const QString upTo = QStringLiteral("hizuke <= ?");
            const QString thisOne = QStringLiteral("SNo = ?");
            // Covers all vouchers dated up to this one's date, including later-numbered vouchers
            // of the same day.
            b.kessangaku = sumOf(aaa, ownAmount, own, u.key.code, u.dept, upTo, u.date) -
                           sumOf(aaa, otherAmount, other, u.key.code, u.dept, upTo, u.date);
            // Only this voucher's lines count, found by its number.
            b.tougaku = sumOf(aaa, ownAmount, own, u.key.code, u.dept, thisOne, u.key.sno) -
                        sumOf(aaa, otherAmount, other, u.key.code, u.dept, thisOne, u.key.sno);
            // No budget figure in this edition: the remainder is what was spent, negative.
            b.zangaku = m.first().value(1).toInt() == 1 ? Currency() : b.yosangaku - b.kessangaku;
            b.Ykamokumei = masters::pathPartName(m.first().value(0).toString());
        }
        // Set even when the account is missing from the department's chart; the amounts then stay
        // as constructed.
        b.path = budgetPath(fanc.kamokumeiB(u.key.code));
        rows.push_back(b);
    }

    // Both tables are replaced inside one transaction on the work folder.
    Transaction t(www);
    www.dropTable(w2.name);
    www.createTable(w2);
    www.dropTable(w.name);
    www.createTable(w);
    for (const Use& u : uses)
        www.exec(QStringLiteral("INSERT INTO Wyosan2 (YSNo, Ycode, YTNo, hizuke) VALUES (?,?,?,?)"),
                 {u.key.sno, u.key.code, u.dept, u.date});
    for (const BudgetRow& b : rows)
        www.exec(QStringLiteral("INSERT INTO Wyosan (YSNo, Ycode, Ykamokumei3, Ykamokumei2, Ykamokumei, YTNo, yosangaku, "
                                "kessangaku, tougaku, zangaku, Ypath) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                 {b.YSNo, b.Ycode, QString(), QString(), b.Ykamokumei, b.YTNo, QVariant::fromValue(b.yosangaku),
                  QVariant::fromValue(b.kessangaku), QVariant::fromValue(b.tougaku), QVariant::fromValue(b.zangaku),
                  b.path});
    t.commit();
    return rows;
}

}  // namespace pel::journal::print

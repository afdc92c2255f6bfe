/*
 * Defines the kariiremeisai borrowings table and rebuilds its figures. BuildBorrowings takes the
 * target from annexTarget and reads the accounts whose FlgH is 210, 220 or 221 from the work
 * database. Inside one transaction on the target it zeroes the figures, upserts a whole-account
 * row for each account of the due-account kind and a row for each sub-account, and drops
 * sub-account rows whose pair is gone from the stored master. It then sums the period's journal
 * lines into the refreshed rows' four movement columns. The map of refreshed keys is the shared
 * state that limits which rows receive movements. kariiremeisaiSql gives the query the screen and
 * print read.
 */
#include "statements/annex/Kariiremeisai.h"

#include "core/dm/JournalLine.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"
#include "statements/annex/AnnexTables.h"

#include <QHash>
#include <QSet>

#include <map>
#include <utility>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;

namespace {

using Key = std::pair<QString, QString>;  // kamoku_CD, hojo_CD

// Debit sums go in Lkin and Lkin2 and credit sums in Rkin and Rkin2. The "2" columns take lines
// whose credit account is of the due-account kind.
struct Moves {
    Currency Lkin, Lkin2, Rkin, Rkin2;
};

// Strips both half-width and full-width (U+3000) spaces.
QString withoutBlanks(QString s) { return s.remove(QLatin1Char(' ')).remove(QChar(0x3000)); }

// A line with no sub-account code belongs to the whole-account row.
QString subCode(const QString& hojo) { return hojo.isEmpty() ? kWholeAccount : hojo; }

// An invalid date binds as NULL, and a NULL bound into the journal filter's comparisons selects no
// lines.
QVariant dateText(const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }

}  // namespace

const pel::db::TableDef& kariiremeisaiTable()
{
    using namespace pel::db;
    // Built once on first use. Its key (kamoku_CD, hojo_CD) is what storeAnnexCopy matches rows
    // on.
    static const TableDef def{
        QStringLiteral("kariiremeisai"),
        {VarChar(QStringLiteral("kamoku_CD"), 5), VarChar(QStringLiteral("hojo_CD"), 5), Int(QStringLiteral("kubun")),
         VarChar(QStringLiteral("kubunmei"), 40), Int(QStringLiteral("FlgA")), Int(QStringLiteral("FlgB")),
         Int(QStringLiteral("FlgC")), Int(QStringLiteral("FlgD")), Int(QStringLiteral("FlgE")),
         Int(QStringLiteral("FlgF")), Int(QStringLiteral("FlgG")), Int(QStringLiteral("FlgH")),
         VarChar(QStringLiteral("kamoku"), 40), Money(QStringLiteral("kisyukin")), Money(QStringLiteral("Lkin")),
         Money(QStringLiteral("Lkin2")), Money(QStringLiteral("Rkin")), Money(QStringLiteral("Rkin2")),
         Money(QStringLiteral("zankin")), Money(QStringLiteral("ruikei")), Money(QStringLiteral("saikin")),
         VarChar(QStringLiteral("tekiyou1"), 20), VarChar(QStringLiteral("tekiyou2"), 30),
         VarChar(QStringLiteral("tekiyou3"), 100), Int(QStringLiteral("ruikeikubun"))},
        {QStringLiteral("kamoku_CD"), QStringLiteral("hojo_CD")},
        {}};
    return def;
}

Database& BuildBorrowings(Database& aaa, Database& www, bool locked, const pel::core::Period& period)
{
    // t is the data folder's database when writes are allowed, otherwise the work copy.
    Database& t = annexTarget(aaa, www, locked, kariiremeisaiTable());

    // The borrowing accounts and, for each, its FlgH (221 tells the transfers apart).
    QHash<QString, int> borrowing;
    struct Account {
        QString code, name;
        int flags[8];
        Currency opening, closing;
    };
    std::vector<Account> accounts;
    {
        auto q = www.query(QStringLiteral(
            "SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, \"前残高\", \"残高合計\" "
            "FROM kamoku WHERE FlgH = 210 OR FlgH = 220 OR FlgH = 221 ORDER BY code"));
        while (q.next()) {
            // Columns 2 to 9 are FlgA to FlgH, so flags[7] is FlgH.
            Account a{q.toString(0), q.toString(1), {}, q.toCurrency(10), q.toCurrency(11)};
            for (int i = 0; i < 8; ++i) a.flags[i] = int(q.toInt(2 + i));
            borrowing.insert(a.code, a.flags[7]);
            accounts.push_back(a);
        }
    }

    pel::db::Transaction tx(t);
    // Every row starts the rebuild at 0, so that a row it does not refresh shows no other
    // period's or department's figures; the typed columns are never touched.
    t.exec(QStringLiteral("UPDATE kariiremeisai SET kisyukin = 0, Lkin = 0, Lkin2 = 0, Rkin = 0, Rkin2 = 0, zankin = 0"));

    auto updAccount = t.prepare(QStringLiteral(
        "UPDATE kariiremeisai SET FlgA = ?, FlgB = ?, FlgC = ?, FlgD = ?, FlgE = ?, FlgF = ?, FlgG = ?, FlgH = ?, "
        "kamoku = ?, kisyukin = ?, zankin = ?, ruikeikubun = 0, ruikei = 0 WHERE kamoku_CD = ? AND hojo_CD = ?"));
    auto insAccount = t.prepare(QStringLiteral(
        "INSERT INTO kariiremeisai (FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, kamoku, kisyukin, zankin, "
        "ruikeikubun, ruikei, Lkin, Lkin2, Rkin, Rkin2, kamoku_CD, hojo_CD) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,0,0,0,0,0,0,?,?)"));
    auto updSub = t.prepare(QStringLiteral(
        "UPDATE kariiremeisai SET kubun = ?, FlgD = 1, FlgH = ?, kamoku = ?, kisyukin = ?, zankin = ? "
        "WHERE kamoku_CD = ? AND hojo_CD = ?"));
    auto insSub = t.prepare(QStringLiteral(
        "INSERT INTO kariiremeisai (kubun, FlgD, FlgH, kamoku, kisyukin, zankin, Lkin, Lkin2, Rkin, Rkin2, "
        "kamoku_CD, hojo_CD) VALUES (?,1,?,?,?,?,0,0,0,0,?,?)"));
    // Tries the UPDATE first and inserts the same values only when no row changed. The
    // placeholders of each UPDATE and its INSERT therefore have to stay in the same order: 13
    // values for the account pair and 7 for the sub-account pair.
    auto upsert = [](pel::db::Statement& upd, pel::db::Statement& ins, const QVariantList& values) {
        upd.clearBindings();
        for (int i = 0; i < values.size(); ++i) upd.bind(i + 1, values.at(i));
        if (upd.exec() > 0) return;
        ins.clearBindings();
        for (int i = 0; i < values.size(); ++i) ins.bind(i + 1, values.at(i));
        ins.exec();
    };
    std::map<Key, Moves> refreshed;
    for (const Account& a : accounts) {
        // The FlgH column of the rows gets the account's FlgH divided by 10. For example, 210
        // stores 21, and both 220 and 221 store 22.
        const int group = a.flags[7] / 10;
        // Only accounts of the due-account kind get a whole-account row; the others appear only
        // through their sub-accounts.
        if (a.flags[7] == kKariireDueAccount) {
            QVariantList v;
            // FlgA to FlgG are written as read; FlgH is replaced by the group.
            for (int i = 0; i < 7; ++i) v << a.flags[i];
            v << group << withoutBlanks(a.name) << QVariant::fromValue(a.opening) << QVariant::fromValue(a.closing)
              << a.code << kWholeAccount;
            upsert(updAccount, insAccount, v);
            // operator[] registers the row with zero movements so the journal pass below adds into
            // it.
            refreshed[{a.code, kWholeAccount}];
        }
        auto q = www.query(QStringLiteral("SELECT hojo_CD, \"補助科目名\", \"前残高\", \"残高合計\" FROM hojokamoku "
                                          "WHERE kamoku_CD = ? ORDER BY hojo_CD"),
                           {a.code});
        while (q.next()) {
            const QString hojo = q.toString(0);
            upsert(updSub, insSub,
                   {hojo.toInt() / 100, group, QStringLiteral("　　") + q.toString(1),
                    QVariant::fromValue(q.toCurrency(2)), QVariant::fromValue(q.toCurrency(3)), a.code, hojo});
            refreshed[{a.code, hojo}];
        }
    }

    // Sub-account rows whose pair has left the data folder's master go, with their remarks; both
    // codes are compared.
    if (aaa.tableExists(QStringLiteral("hojokamoku"))) {
        QSet<QString> master;
        auto q = aaa.query(QStringLiteral("SELECT kamoku_CD, hojo_CD FROM hojokamoku"));
        while (q.next()) master.insert(q.toString(0) + QLatin1Char('\n') + q.toString(1));
        auto del = t.prepare(QStringLiteral("DELETE FROM kariiremeisai WHERE kamoku_CD = ? AND hojo_CD = ?"));
        for (const QVariantList& r : t.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD FROM kariiremeisai "
                                                           "WHERE hojo_CD <> '999'"))) {
            const QString code = r.value(0).toString(), hojo = r.value(1).toString();
            if (master.contains(code + QLatin1Char('\n') + hojo)) continue;
            del.bind(1, code).bind(2, hojo);
            del.exec();
            // Removed from the map so the movement update below skips the deleted row.
            refreshed.erase({code, hojo});
        }
    }

    // The period's movements, only into the rows refreshed above. Lines posted to a department
    // only (FlgT > 0): a total department's combined lines would count apportioned lines twice.
    const QDate from = period.S, to = period.E;
    pel::core::forEachJournalLine(
        www, QStringLiteral("denpyou1"),
        {QStringLiteral("hizuke >= ? AND hizuke <= ? AND FlgT > 0"), {dateText(from), dateText(to)},
         QStringLiteral("hizuke, SNo, Sub_No")},
        [&](const pel::core::JournalLine& l) {
            // An unknown credit code reads as FlgH 0, so the line counts in the plain columns.
            const bool creditIsDue = borrowing.value(l.Rcode) == kKariireDueAccount;
            // Each side is looked up on its own, so a line between two refreshed rows adds to the
            // debit row and to the credit row.
            if (auto it = refreshed.find({l.Lcode, subCode(l.LHcode)}); it != refreshed.end())
                (creditIsDue ? it->second.Lkin2 : it->second.Lkin) += l.Lkingaku;
            if (auto it = refreshed.find({l.Rcode, subCode(l.RHcode)}); it != refreshed.end())
                (creditIsDue ? it->second.Rkin2 : it->second.Rkin) += l.Rkingaku;
        });
    auto moves = t.prepare(QStringLiteral(
        "UPDATE kariiremeisai SET Lkin = ?, Lkin2 = ?, Rkin = ?, Rkin2 = ? WHERE kamoku_CD = ? AND hojo_CD = ?"));
    // Every refreshed row is written, with zeros when no line touched it; the map keeps the writes
    // in key order.
    for (const auto& [key, m] : refreshed) {
        moves.bindCurrency(1, m.Lkin).bindCurrency(2, m.Lkin2).bindCurrency(3, m.Rkin).bindCurrency(4, m.Rkin2);
        moves.bind(5, key.first).bind(6, key.second);
        moves.exec();
    }
    tx.commit();
    return t;
}

QString kariiremeisaiSql()
{
    // Rows come out in account order, each followed by its sub-account rows.
    return QStringLiteral("SELECT * FROM kariiremeisai ORDER BY kamoku_CD, hojo_CD");
}

}  // namespace pel::statements

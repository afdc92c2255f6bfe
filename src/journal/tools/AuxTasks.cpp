/*
 * Runs bulk tasks on the data folder's journal and fills the work folder's entry aids. Each task
 * that writes opens a Transaction and commits only after its last statement. The range and code
 * tasks are single SQL statements that return the number of rows they touched. The learning-list
 * rebuild and the bulk tax setting read everything into memory first and then write. The head
 * setting uses an update that falls back to an insert when headM has no row.
 */
#include "journal/tools/AuxTasks.h"

#include "journal/Dictionary.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace pel::journal {

using db::Database;
using db::Query;
using db::Transaction;

// Blanks around the text are trimmed first: " 12 " gives 12, while "", "1.5" or "12a" give
// nullopt.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// Both ends are inclusive and the filter is on SNo alone, so the vouchers of every department in
// the range go. When from is greater than to, nothing is deleted. The count returned is of lines,
// not vouchers.
int deleteVoucherRange(Database& aaa, int from, int to)
{
    Transaction tx(aaa);
    const int n = aaa.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo>=? AND SNo<=?"), {from, to});
    tx.commit();
    return n;
}

void rebuildLearningLists(Database& aaa, Database& www)
{
    // The lists are built in memory in the order the journal is walked, then written at once.
    constexpr int kDebitKeep = 40;
    std::vector<QString> debit;                      // renNo − 1 → code1
    QHash<QString, std::vector<QString>> credit;     // code1 → code2 in renNo order
    std::vector<QString> creditOrder;                // debit accounts in order of first credit
    struct Desc {
        QString text;
        QVariant dept;
    };
    QHash<QString, std::vector<Desc>> dict;          // code1 + '\t' + code2 → descriptions
    std::vector<std::pair<QString, QString>> pairOrder;

    Query q = aaa.query(QStringLiteral("SELECT Lcode, Rcode, tekiyou1, FlgT FROM denpyou1 ORDER BY SNo, Sub_No"));
    while (q.next()) {
        const QString L = q.toString(0);
        const QString R = q.toString(1);
        const QString T = dictionaryText(q.toString(2));
        // A debit account seen for the first time is appended. Once the list holds 41, the last
        // entry is dropped first, so places 1 to 40 keep the first forty and place 41 holds the
        // latest newcomer; for example, the 42nd new account replaces the 41st.
        if (std::find(debit.begin(), debit.end(), L) == debit.end()) {
            if (int(debit.size()) > kDebitKeep) debit.pop_back();
            debit.push_back(L);
        }
        // creditOrder and pairOrder record first-seen order because QHash iteration order is not
        // defined, and the rows must be written in walk order.
        auto c = credit.find(L);
        if (c == credit.end()) {
            c = credit.insert(L, {});
            creditOrder.push_back(L);
        }
        if (std::find(c->begin(), c->end(), R) == c->end()) c->push_back(R);
        // A tab joins the pair into one key. A description the pair already has is skipped, so the
        // department stored is that of the first line carrying it.
        const QString key = L + QLatin1Char('\t') + R;
        auto d = dict.find(key);
        if (d == dict.end()) {
            d = dict.insert(key, {});
            pairOrder.emplace_back(L, R);
        }
        if (std::none_of(d->begin(), d->end(), [&](const Desc& x) { return x.text == T; }))
            d->push_back({T, q.value(3)});
    }

    // The three tables are emptied and refilled inside one transaction, and renNo and RenNo count
    // from 1 in list order.
    Transaction tx(www);
    for (const char* t : {"WKTBL0", "WKTBL1", "TEKIYOU"}) www.emptyTable(QString::fromLatin1(t));
    db::Statement insDebit = www.prepare(QStringLiteral("INSERT INTO WKTBL0 (renNo, code1) VALUES (?, ?)"));
    for (size_t i = 0; i < debit.size(); ++i) insDebit.bindAll({int(i + 1), debit[i]}).exec();
    db::Statement insCredit = www.prepare(QStringLiteral("INSERT INTO WKTBL1 (code1, renNo, code2) VALUES (?, ?, ?)"));
    for (const QString& L : creditOrder) {
        const auto& list = credit[L];
        for (size_t i = 0; i < list.size(); ++i) insCredit.bindAll({L, int(i + 1), list[i]}).exec();
    }
    db::Statement insDict = www.prepare(
        QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, \"摘要名\", BMNFlg) VALUES (?, ?, ?, ?, ?)"));
    for (const auto& [L, R] : pairOrder) {
        const auto& list = dict[L + QLatin1Char('\t') + R];
        for (size_t i = 0; i < list.size(); ++i) insDict.bindAll({L, R, int(i + 1), list[i].text, list[i].dept}).exec();
    }
    tx.commit();
}

int bulkSetTax(Database& aaa, const QDate& from, const QDate& to, int lo, int hi, BulkTax how)
{
    Transaction tx(aaa);
    if (how == BulkTax::ClearAll) {
        const int n = aaa.exec(QStringLiteral("UPDATE denpyou1 SET LflgS=NULL, RflgS=NULL WHERE hizuke>=? AND hizuke<=?"),
                               {from, to});
        tx.commit();
        return n;
    }
    struct Acc {
        QVariant FlgF;
        int FlgG = 0;
    };
    QHash<QString, Acc> acc;
    Query k = aaa.query(QStringLiteral("SELECT code, FlgF, COALESCE(FlgG,0) FROM kamoku"));
    while (k.next()) acc.insert(k.toString(0), {k.value(1), int(k.toInt(2))});

    // The new category of one side: nullopt leaves it as it is, a null QVariant clears it.
    auto side = [&](const QString& own, const QString& other, bool simple) -> std::optional<QVariant> {
        // On a simple line this side is cleared unless the other side's account is a fund account
        // (FlgG 1). An account missing from the chart counts as FlgG 0.
        if (simple && acc.value(other).FlgG != 1) return QVariant();
        const QVariant f = acc.value(own).FlgF;
        // An account missing from the chart, one with no default category, or one whose default
        // lies outside lo to hi leaves the side unchanged. Within that range, Set writes the
        // default and Clear empties it.
        if (f.isNull() || !acc.contains(own)) return std::nullopt;
        const int v = f.toInt();
        if (v < lo || v > hi) return std::nullopt;
        return how == BulkTax::Set ? QVariant(v) : QVariant();
    };
    struct Change {
        qint64 rowid;
        QVariant l, r;
    };
    std::vector<Change> changes;
    Query q = aaa.query(QStringLiteral("SELECT rowid, Lcode, Rcode, Lkingaku, Rkingaku, LflgS, RflgS FROM denpyou1 "
                                       "WHERE hizuke>=? AND hizuke<=?"),
                        {from, to});
    while (q.next()) {
        // "Simple" compares the amounts as the screen shows them: two empty amounts are equal too.
        const bool simple = q.isNull(3) == q.isNull(4) && (q.isNull(3) || q.toDouble(3) == q.toDouble(4));
        const auto l = side(q.toString(1), q.toString(2), simple);
        const auto r = side(q.toString(2), q.toString(1), simple);
        // Lines where neither side changes are skipped. Otherwise both columns are written, with
        // the unchanged side keeping its old value, and the count returned is of the lines
        // written.
        if (!l && !r) continue;
        changes.push_back({q.toInt(0), l ? *l : q.value(5), r ? *r : q.value(6)});
    }
    db::Statement upd = aaa.prepare(QStringLiteral("UPDATE denpyou1 SET LflgS=?, RflgS=? WHERE rowid=?"));
    for (const Change& c : changes) upd.bindAll({c.l, c.r, c.rowid}).exec();
    tx.commit();
    aaa.tableChanged(QStringLiteral("denpyou1"));
    return int(changes.size());
}

int bulkChangeTax(Database& aaa, int oldCode, int newCode)
{
    Transaction tx(aaa);
    // ?1 and ?2 are reused in each CASE, so a side holding another code keeps it. The WHERE clause
    // limits the count to lines with oldCode on at least one side.
    const int n = aaa.exec(QStringLiteral("UPDATE denpyou1 SET LflgS=CASE WHEN LflgS=?1 THEN ?2 ELSE LflgS END, "
                                          "RflgS=CASE WHEN RflgS=?1 THEN ?2 ELSE RflgS END WHERE LflgS=?1 OR RflgS=?1"),
                           {oldCode, newCode});
    tx.commit();
    return n;
}

int removeSubCodes(Database& aaa, const QString& code)
{
    Transaction tx(aaa);
    // Only the side booked on the account loses its sub-account code; the other side of the same
    // line keeps its own.
    const int n = aaa.exec(QStringLiteral("UPDATE denpyou1 SET LHcode=CASE WHEN Lcode=?1 THEN NULL ELSE LHcode END, "
                                          "RHcode=CASE WHEN Rcode=?1 THEN NULL ELSE RHcode END WHERE Lcode=?1 OR Rcode=?1"),
                           {code});
    tx.commit();
    return n;
}

std::optional<AccountInfo> accountInfo(Database& aaa, const QString& code)
{
    const std::optional<chart::ChartRow> account = chart::ChartReader::dataFolder(aaa).account(code);
    if (!account) return std::nullopt;
    // A flgD of 1 marks an account with sub-accounts; any other value counts as none.
    return AccountInfo{account->name, account->flgD == 1};
}

int descriptionsMode(Database& hm)
{
    // A NULL PM15 reads as 0, which means descriptions are shared.
    return hm.scalar(QStringLiteral("SELECT COALESCE(PM15,0) FROM headM LIMIT 1")).toInt();
}

void setDescriptionsMode(Database& hm, int mode)
{
    // When headM has no row the update changes nothing, and the mode is inserted as the first row
    // instead.
    if (hm.exec(QStringLiteral("UPDATE headM SET PM15=?"), {mode}) == 0)
        hm.exec(QStringLiteral("INSERT INTO headM (PM15) VALUES (?)"), {mode});
}

}  // namespace pel::journal

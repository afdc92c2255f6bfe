/*
 * Keeps two most-recently-used account lists in the work database. debitList and creditList read
 * them in renNo order, with names from kamoku. learnDebit and learnCredit move a code to renNo 0,
 * or insert it there, and renumberRows then numbers the rows 1, 2, 3 …, so the code becomes 1 and
 * the others shift down by one. removeDebit and removeCredit delete one row and renumber to close
 * the gap. Each write runs in its own Transaction, committed as its last step; the credit list is
 * renumbered only within one code1.
 */
#include "journal/LearningLists.h"

#include "journal/Renumber.h"
#include "platform/db/Database.h"

namespace pel::journal {

using db::Database;
using db::Transaction;

namespace {

// Maps columns 0, 1 and 2 of each row to renNo, code and name, in the query's order; no rows gives
// an empty vector.
std::vector<LearnedAccount> listOf(Database& www, const QString& sql, const db::Params& params)
{
    std::vector<LearnedAccount> out;
    db::Query q = www.query(sql, params);
    while (q.next()) out.push_back({int(q.toInt(0)), q.toString(1), q.toString(2)});
    return out;
}

}  // namespace

std::vector<LearnedAccount> debitList(Database& www)
{
    // LEFT JOIN keeps codes that kamoku lacks, and COALESCE gives them "" as their name.
    return listOf(www, QStringLiteral("SELECT w.renNo, w.code1, COALESCE(k.\"科目名\", '') FROM WKTBL0 w "
                                      "LEFT JOIN kamoku k ON k.code = w.code1 ORDER BY w.renNo"),
                  {});
}

std::vector<LearnedAccount> creditList(Database& www, const QString& code1)
{
    // Only the credit rows learned under this debit code1.
    return listOf(www, QStringLiteral("SELECT w.renNo, w.code2, COALESCE(k.\"科目名\", '') FROM WKTBL1 w "
                                      "LEFT JOIN kamoku k ON k.code = w.code2 WHERE w.code1 = ? "
                                      "ORDER BY w.renNo"),
                  {code1});
}

void learnDebit(Database& www, const QString& code)
{
    // For example, a 4-character code returns here and nothing is written.
    if (code.size() != kLearnCodeLen) return;
    Transaction tx(www);
    // A code already listed is moved to 0, which sorts ahead of 1 at the renumbering; changed is
    // the count of updated rows.
    const int changed = www.exec(QStringLiteral("UPDATE WKTBL0 SET renNo = 0 WHERE code1 = ?"), {code});
    if (changed == 0) {
        // With 21 rows, the one with the highest renNo (the least recent) is deleted, and the
        // insert brings the list back to 21.
        if (www.scalar(QStringLiteral("SELECT COUNT(*) FROM WKTBL0")).toLongLong() > kDebitListKeep)
            www.exec(QStringLiteral("DELETE FROM WKTBL0 WHERE renNo = (SELECT MAX(renNo) FROM WKTBL0)"));
        www.exec(QStringLiteral("INSERT INTO WKTBL0 (renNo, code1) VALUES (0, ?)"), {code});
    }
    // Whole table: 0, 1, 2, … become 1, 2, 3, ….
    renumberRows(www, QStringLiteral("WKTBL0"), QStringLiteral("renNo"), {}, {});
    tx.commit();
}

void learnCredit(Database& www, const QString& code1, const QString& code2)
{
    if (code1.size() != kLearnCodeLen || code2.size() != kLearnCodeLen) return;
    Transaction tx(www);
    const int changed = www.exec(QStringLiteral("UPDATE WKTBL1 SET renNo = 0 WHERE code1 = ? AND code2 = ?"),
                                 {code1, code2});
    // The credit lists are not trimmed.
    if (changed == 0)
        www.exec(QStringLiteral("INSERT INTO WKTBL1 (code1, renNo, code2) VALUES (?, 0, ?)"), {code1, code2});
    // Only the rows of this debit code1 are renumbered, so other debit codes' lists keep their
    // numbers.
    renumberRows(www, QStringLiteral("WKTBL1"), QStringLiteral("renNo"), QStringLiteral("code1 = ?"), {code1});
    tx.commit();
}

void removeDebit(Database& www, int renNo)
{
    Transaction tx(www);
    // For example, deleting 3 from 1 … 5 leaves 1, 2, 4, 5, which the renumbering turns into 1 …
    // 4.
    www.exec(QStringLiteral("DELETE FROM WKTBL0 WHERE renNo = ?"), {renNo});
    renumberRows(www, QStringLiteral("WKTBL0"), QStringLiteral("renNo"), {}, {});
    tx.commit();
}

void removeCredit(Database& www, const QString& code1, int renNo)
{
    Transaction tx(www);
    www.exec(QStringLiteral("DELETE FROM WKTBL1 WHERE code1 = ? AND renNo = ?"), {code1, renNo});
    renumberRows(www, QStringLiteral("WKTBL1"), QStringLiteral("renNo"), QStringLiteral("code1 = ?"), {code1});
    tx.commit();
}

}  // namespace pel::journal

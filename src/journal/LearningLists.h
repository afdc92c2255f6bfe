#pragma once
// The learning lists of voucher entry, lasting in the work folder: WKTBL0, the debit accounts
// most recently used (renNo 1 = most recent, at most 21 rows), and WKTBL1, per debit account the
// credit accounts most recently used with it. Every change runs in one transaction, so a list is
// never left with a row numbered 0 or half renumbered.
#include <QString>

#include <vector>

namespace pel::db {
class Database;
}

namespace pel::journal {

// Length of a complete account code; shorter codes are not learned.
inline constexpr int kLearnCodeLen = 5;
// The debit list keeps this many rows before a learn that appends.
inline constexpr int kDebitListKeep = 20;

struct LearnedAccount {
    int renNo = 0;
    QString code;  // code1 of WKTBL0, code2 of WKTBL1
    QString name;  // 科目名 of the work chart, "" when not there
    bool operator==(const LearnedAccount&) const = default;
};

// The lists in renNo order, with the names of the work chart (kamoku of the work folder).
std::vector<LearnedAccount> debitList(db::Database& www);
std::vector<LearnedAccount> creditList(db::Database& www, const QString& code1);

// The entry screen learns a debit account when the cursor leaves the debit code field: the
// account becomes number 1. A new account is appended, and before that, when the list holds more
// than 20 rows, its least recent row goes. Codes that are not complete are ignored.
void learnDebit(db::Database& www, const QString& code);
// A credit account used with a debit account becomes number 1 of that debit account's list.
void learnCredit(db::Database& www, const QString& code1, const QString& code2);

// 不要科目の削除: the row goes and the list is numbered 1, 2, 3 … again (the credit list within
// the debit account).
void removeDebit(db::Database& www, int renNo);
void removeCredit(db::Database& www, const QString& code1, int renNo);

}  // namespace pel::journal

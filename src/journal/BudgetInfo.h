#pragma once
// The figures of the budget pop-up "予算・累計額等の情報" for one account of one department:
// the amount executed so far in the journal (E) beside the budget (revenue and expenditure
// accounts: budget, executed, difference B − E) or the opening balance (balance-sheet accounts:
// opening balance, change, balance B + E). All money in Currency.
#include "platform/db/Currency.h"

#include <QString>

#include <array>

namespace pel::db {
class Database;
}

namespace pel::journal {

inline const std::array<QString, 3> kBudgetCaptions{
    QStringLiteral("予　　　算"), QStringLiteral("執　行　額"), QStringLiteral("差　　　異")};
inline const std::array<QString, 3> kBalanceCaptions{
    QStringLiteral("期首繰越"), QStringLiteral("増 減 額"), QStringLiteral("残高合計")};

// E: the journal lines of department `bumon` (FlgT = bumon, all dates) on the account, debit
// minus credit for a debit account (flgC 0), credit minus debit for a credit account.
db::Currency executedAmount(db::Database& aaa, int bumon, const QString& code, int flgC);

struct BudgetInfo {
    bool found = false;       // the department copy Mkamoku has the account
    QString bumonLabel;       // "%3d %s": code and name without blanks; empty for no department
    QString name;             // account name without blanks
    QString accountLabel;     // "%5s %s": code and name
    std::array<QString, 3> captions = kBudgetCaptions;
    std::array<db::Currency, 3> amounts{};
    // The amounts as shown: thousands separators, no decimals.
    std::array<QString, 3> amountTexts() const;
};

// The pop-up's figures. An account without a row in the department's chart copy shows the budget
// captions, no name and three zeros.
BudgetInfo budgetInfo(db::Database& aaa, int bumon, const QString& keyCode);

}  // namespace pel::journal

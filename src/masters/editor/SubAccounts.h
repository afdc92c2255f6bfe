#pragma once
// Sub-accounts (補助科目) of a posting account: the master list in hojokamoku and the departments'
// names in Mhojokamoku. The rules the two sub-account screens apply, as plain functions.
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::chart {

// A sub-account code is three digits from "001" to "999".
bool isSubAccountCode(const QString& code);
QString subAccountCodeMessage();     // 補助科目コードは001から999までの3桁で入力してください。
QString subAccountTakenMessage();    // この補助科目コードは既に登録されています。

// The numbered set-up: every sub-account of the account is deleted and "001" … up to `count`
// appended with empty names, in one transaction. `count` must be 1 to 999 (std::invalid_argument
// with the message otherwise).
void numberSubAccounts(db::Database& aaa, const QString& kamokuCode, int count);
QString numberedSetupMessage();  // 1から999までの数を入力してください。

// Before the departments' names are edited: every BUMON row with a name whose code is 0 to
// `lastCode` gets a Mhojokamoku row for each sub-account of hojokamoku (appended with the master
// name), and an empty name there takes the master's. One transaction.
void completeDepartmentSubAccounts(db::Database& aaa, int lastCode);

}  // namespace pel::chart

#pragma once
// The wage ledger of a department's productive activity: the activity's net income from the
// fund-statement lines marked for it (Ckamoku, CCalc), the worked hours imported from a CSV file
// (CWork) into the ledger of the period and department (CKojin), the hourly rate cut to 10 yen
// plus an adjustment, and each worker's wage, allowances, deductions and net pay.
//
// Amounts are fixed point: every operand is first rounded to 1/10000 (ties to even), "cut"
// truncates toward zero.
#include "platform/db/Currency.h"
#include "platform/db/TableDef.h"
#include "platform/ui/Message.h"

#include <QDate>
#include <QString>

#include <stdexcept>

namespace pel::db {
class Database;
}

namespace pel::books {

using pel::db::Currency;

// --- arithmetic -------------------------------------------------------------------------------
Currency round4(double v);           // nearest 1/10000, ties to even
Currency cut(Currency v);            // whole yen toward zero
struct HourlyRate {
    Currency tanka0;  // net income per hour
    Currency tanka;   // cut to a multiple of 10 yen
    Currency tanka2;  // with the adjustment, whole yen
};
// hours must not be 0.
HourlyRate hourlyRate(Currency sagaku, Currency hours, Currency adjustment);
struct Pay {
    Currency chingin, kei1, kei2, goukei;
};
Pay workerPay(Currency tanka2, double jikan, double teate, double tumikin, double koujo);

// --- tables of the data folder -------------------------------------------------------------------
const pel::db::TableDef& cworkTable();
const pel::db::TableDef& ckojinTable();
const pel::db::TableDef& ccalcTable();
const pel::db::TableDef& ckamokuTable();
// Creates the four tables that are missing; true when all four exist afterwards.
void ensureWageTables(pel::db::Database& aaa);
bool wageTablesExist(pel::db::Database& aaa);

// --- commands ----------------------------------------------------------------------------------
inline const QString kMsgNoDepartment = QStringLiteral("部門を入力してください。");
inline const QString kMsgIncomeFirst = QStringLiteral("先に「収支取込」を実行してください。");
inline const QString kMsgNoHours = QStringLiteral("時間数が０のため時給を計算できません。");
inline const QString kMsgRebuildLedger = QStringLiteral(
    "この期間の賃金台帳を作り直すと、入力した手当・積立金・その他控除が消えます。よろしいですか？");

// A refused command; message() is for the user, nothing was changed.
class WageError : public std::runtime_error {
public:
    explicit WageError(const QString& m) : std::runtime_error(m.toStdString()), message_(m) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The ledger a command works on: department and period, set by 収支取込.
struct LedgerKey {
    int bumon = 0;
    QDate kikan1, kikan2;
};

// 収支取込: Ckamoku := the work fund lines with FlgA 0, FlgH 1 and 残高合計 > 0; the CCalc row of
// the key is found or appended with syunyu (credit sum), sisyutu (debit sum) and sagaku. One
// transaction on aaa.
void importIncome(pel::db::Database& aaa, pel::db::Database& www, const LedgerKey& key);

// Whether the ledger of the key already holds rows (re-importing hours replaces them).
bool ledgerHasRows(pel::db::Database& aaa, const LedgerKey& key);

// 時間数取込: the CSV file into CWork (heading skipped, values by position), other departments'
// rows removed, the ledger of the key rebuilt from CWork, the CCalc row's jikan and kainiti set.
// One transaction: a repeated ID and bumon2, or a value that does not convert, raises DbError
// naming the line and leaves every table as it was. `shown` receives the messages of the file for
// the screen (no data, unencodable lines), also when a later step fails.
void importHours(pel::db::Database& aaa, const QString& csvPath, const LedgerKey& key, pel::ui::Messages& shown);

// 時給＆賃金計算 with the typed adjustment ("" counts 0): the CCalc row's rates, every ledger
// row's pay, the wage total and the difference kept. WageError with kMsgNoHours when the total
// hours are 0, or with the conversion message when the adjustment is no number.
void calculateWages(pel::db::Database& aaa, const LedgerKey& key, const QString& adjustment);

// The ledger grid's query (:PM1, :PM2, :PM3).
inline const QString kLedgerSql = QStringLiteral(
    " Select * From Ckojin Where (kikan1=:PM1) and (kikan2=:PM2) and (bumon=:PM3) Order By ID,bumon2");

// Fill-down: the value of one column copied into every row of the ledger (rounded to 1/10000).
void fillDown(pel::db::Database& aaa, const LedgerKey& key, const QString& field, double value);

}  // namespace pel::books

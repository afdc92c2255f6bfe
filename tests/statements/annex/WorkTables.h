#pragma once
// The work tables a schedule is rebuilt from, filled row by row in the tests: the work chart, the
// work sub-accounts, the work journal and the head's period (2024-04-01 to 2025-03-31).
#include <QString>

namespace pel::db {
class Database;
}

namespace annextest {

// The balances of an account or sub-account, in yen.
struct Amounts {
    qint64 kisyu = 0;    // 期首繰越
    qint64 opening = 0;  // 前残高
    qint64 debit = 0;    // 借方
    qint64 credit = 0;   // 貸方
    qint64 closing = 0;  // 残高合計
};

class WorkTables {
public:
    // Creates the work kamoku, hojokamoku, denpyou1 and head (when missing) on www.
    explicit WorkTables(pel::db::Database& www);
    void account(const QString& code, const QString& name, int flgH, const Amounts& a = {});
    void sub(const QString& code, const QString& hojo, const QString& name, const Amounts& a = {});
    // One journal line (the next voucher number): the same amount on both sides; FlgT 1 unless given.
    void line(const QString& date, const QString& Lcode, const QString& LHcode, const QString& Rcode,
              const QString& RHcode, qint64 yen, const QString& tekiyou1 = {}, const QString& tekiyou2 = {},
              int flgT = 1);

private:
    pel::db::Database& www_;
};

}  // namespace annextest

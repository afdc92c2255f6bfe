#pragma once
// The rows of one department's chart copy as the opening-balance and prior-year screens total
// them: levels and sides compared as text (NULL reads ""), one amount column as Currency or empty.
#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::migration {

struct LevelRow {
    qint64 rowid = 0;
    QString code;
    QString flgA;  // level as text
    QString flgC;  // side as text
    QString flgD;
    QString flgE;
    QString flgG;
    std::optional<db::Currency> amount;
    std::optional<db::Currency> stored;  // as read, to write back only what changed
};

// The rows of Mkamoku for department `bumon` passing `where` (a fixed condition of the caller),
// ordered by `order`, with `column` as the amount.
std::vector<LevelRow> loadLevelRows(db::Database& aaa, int bumon, const QString& where, const QString& order,
                                    const QString& column);
// Writes back the amounts that changed (by rowid).
// tidyEmpty false: an amount that changes only between empty and 0 is not written.
void storeLevelRows(db::Database& aaa, const std::vector<LevelRow>& rows, const QString& column,
                    bool tidyEmpty = true);

// Whether a stored amount and a sum to write are the same (both empty, or equal in yen).
bool sameAmount(const QVariant& stored, const QVariant& sum);

// Each Mkamoku row of department `bumon` with statement kind `flgB` takes `column` of the work
// folder's B_ID 0 row with the same account code (the member sums). True when both code sets are
// equal; the rows found are filled either way. Runs inside the caller's transaction.
bool takeMemberSumsByCode(db::Database& aaa, db::Database& www, int bumon, int flgB, const QString& column);

// The amount, empty when it is zero.
inline std::optional<db::Currency> emptyWhenZero(db::Currency v) {
    if (v == db::Currency()) return std::nullopt;
    return v;
}
inline db::Currency valueOf(const LevelRow& r) { return r.amount.value_or(db::Currency()); }

// The message of a failed recalculation (the database's text follows on the next line).
QString recalcFailedMessage();
// Member sums whose account (or sub-account) codes differ from the department's.
QString accountsDifferMessage();     // WM科目とAM科目が一致していません。
QString subAccountsDifferMessage();  // WM補助科目とAM補助科目が一致していません。
QString totalDepartmentMessage();    // 計の部門なので、データ入力は出来ません。

}  // namespace pel::migration

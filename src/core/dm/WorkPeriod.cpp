/*
 * Reads the first head row's 自期日 and 至期日 from the work folder as ISO dates.
 */
#include "core/dm/WorkPeriod.h"

#include "platform/db/Database.h"

namespace pel::core {

std::pair<QDate, QDate> workPeriod(pel::db::Database& www)
{
    const auto rows = www.rows(QStringLiteral("SELECT \"自期日\", \"至期日\" FROM head ORDER BY rowid LIMIT 1"));
    // With no head row, both dates come back default-constructed and invalid; text that is not ISO
    // also parses as invalid.
    if (rows.isEmpty()) return {};
    return {QDate::fromString(rows.first().value(0).toString(), Qt::ISODate),
            QDate::fromString(rows.first().value(1).toString(), Qt::ISODate)};
}

}  // namespace pel::core

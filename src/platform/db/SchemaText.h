#pragma once
// Table texts that come from a file of unknown origin (a damaged file, a folder received from
// elsewhere): checked before anything of them is used.
#include "platform/db/TableDef.h"

#include <QList>
#include <QString>

namespace pel::db {

// Checks a stored CREATE text on a scratch database in memory, with nothing of ours registered
// on it: true when it is exactly one CREATE TABLE statement that creates the table `table` and
// touches nothing else (no second statement, no ATTACH, no other database, no query). On success
// *fields (when given) gets its columns in their order.
bool checkCreateTableText(const QString& sql, const QString& table, QList<FieldDef>* fields = nullptr);

}  // namespace pel::db

#pragma once
// Helpers of the schema tests: folders built through the database layer in older layouts, and a
// dump of a whole database (schema, format markers and rows) to compare before and after.
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace schematest {

// The whole database as text: every schema object, then every table's rows (sorted, so that a
// table dropped and made anew with the same rows reads the same).
QStringList dump(pel::db::Database& d);

// The catalogue's layout of a table less some fields, and with some fields re-declared (an
// older width): creates it in d.
void createOld(pel::db::Database& d, pel::schema::Folder folder, const QString& table,
               const QStringList& without, const QList<pel::db::FieldDef>& retyped = {});

// Field names and declared types of a table, in order, as "name TYPE".
QStringList layout(const QList<pel::db::FieldDef>& fields);

// Physical indexes whose name does not begin with their own table's name: must be none.
QStringList strayIndexes(pel::db::Database& d);

}  // namespace schematest

#pragma once
// Where an annex rebuilds its table of the data folder: there when writes are allowed (created
// when missing), otherwise in a fresh copy in the work folder, so that a locked folder shows the
// period's figures with the stored notes and is left untouched. The screens rebuild on the work
// copy always (opening writes nothing to the year) and store it with the clerk's write.
namespace pel::db {
class Database;
struct TableDef;
}  // namespace pel::db

namespace pel::statements {

pel::db::Database& annexTarget(pel::db::Database& aaa, pel::db::Database& www, bool locked,
                               const pel::db::TableDef& def);

// The clerk's write on an annex screen: the table `def` of aaa made equal to its rebuilt copy in
// www (created when missing), row by row on the table's key, writing only the rows that differ,
// so that the typed columns are kept beside the figures they were typed against. Nothing is
// written when no row differs (a statement that writes renews the year's change mark even when it
// changes no row).
void storeAnnexCopy(pel::db::Database& aaa, pel::db::Database& www, const pel::db::TableDef& def);

}  // namespace pel::statements

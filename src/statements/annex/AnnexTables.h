#pragma once
// Where an annex rebuilds its table of the data folder: there when writes are allowed (created
// when missing), otherwise in a fresh copy in the work folder, so that a locked folder shows the
// period's figures with the stored notes and is left untouched.
namespace pel::db {
class Database;
struct TableDef;
}  // namespace pel::db

namespace pel::statements {

pel::db::Database& annexTarget(pel::db::Database& aaa, pel::db::Database& www, bool locked,
                               const pel::db::TableDef& def);

}  // namespace pel::statements

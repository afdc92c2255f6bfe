#pragma once
// Renumbering of the short ordered lists of the work folder (the description dictionary, the
// learning lists): the rows a condition selects take 1, 2, 3 … in the order of their current
// number, so that a row given 0 comes first and the others keep their order below it.
#include "platform/db/Database.h"

namespace pel::journal {

// Runs inside the caller's transaction. `table` and `field` are constants of the caller; `where`
// is a condition with bound parameters (empty: every row). The numbers pass through negative
// values first, so that no step collides with the key of a row not yet renumbered.
void renumberRows(db::Database& db, const QString& table, const QString& field, const QString& where,
                  const db::Params& params);

}  // namespace pel::journal

#pragma once
// The layout of the ratio table `anbunwari`, which follows from the departments.
#include "platform/db/TableDef.h"

namespace pel::schema {

// `anbunwari` as the data folder holds it: the catalogue's columns, then one ratio column
// "bumon"k per department k = 1 … `departments` (every BUMON row but the total's).
db::TableDef ratioTable(int departments);

}  // namespace pel::schema

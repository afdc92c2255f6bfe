#pragma once
// The fixed-asset schedule: the fixed-asset accounts of the work chart (codes below 12000, levels
// up to 2) with the period's opening balance, increase, decrease, closing balance, accumulated
// depreciation and net balance, by section, with a typed remark per row.
#include <QString>

namespace pel::db {
class Database;
struct TableDef;
}  // namespace pel::db

namespace pel::statements {

// koteimeisai of the data folder.
const pel::db::TableDef& koteimeisaiTable();

// Rebuilds koteimeisai from the work chart of www: rows of codes that are no longer such accounts
// go; each account's row is renewed or appended (the remark kept); an account whose name holds
// "累計額" gives the row before it its accumulated depreciation (minus its closing balance) and the
// net balance (opening + increase − decrease − depreciation). locked: on a work-folder copy, aaa
// untouched. Returns the database holding the rebuilt table.
pel::db::Database& BuildFixedAssets(pel::db::Database& aaa, pel::db::Database& www, bool locked);

// The rows the grid and the print show: section rows and rows with any amount, never the
// accumulated-depreciation rows.
QString koteimeisaiDisplaySql();

// The marks of a printed row: the diagonal over the depreciation cell (land, construction in
// progress), the dash in it (an asset without depreciation account), and whether a zero
// depreciation is hidden.
struct KoteiMarks {
    bool diagonal = false;
    bool dash = false;
    bool hideZeroDepreciation = true;
};
KoteiMarks koteimeisaiMarks(const QString& name, int ruikeikubun);

}  // namespace pel::statements

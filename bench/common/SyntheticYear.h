#pragma once
// The synthetic fiscal year the benchmarks run on: a journal of `lines` lines numbered in one
// series (a new voucher about every third line), 34 input departments in 6 totals (41 departments
// with the corporation row), 10 % of the lines entered for department 0 on 20 apportioned
// accounts, and the ratio table of 60 accounts.
#include "platform/db/Database.h"

#include <vector>

namespace pel::bench {

inline constexpr int kDepartments = 40;  // codes 1 .. 40; 0 is the corporation
inline constexpr int kTotals[] = {1, 8, 15, 22, 29, 36};

bool isTotal(int code);

// denpyou1 as the data folder (key SNo, Sub_No) or the work folder (SNo, Sub_No, FlgT) has it.
db::TableDef journalDef(const QString& name, bool work);
// anbunwari with the columns bumon1 .. bumon40.
db::TableDef ratioDef();

// Creates denpyou1 (unless it exists) and anbunwari in aaa and fills them in one transaction;
// `inputs` receives the input departments.
void generate(db::Database& aaa, int lines, std::vector<int>& inputs);

}  // namespace pel::bench

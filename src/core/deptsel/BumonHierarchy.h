#pragma once
// The department hierarchy of BUMON and the choice of the members of a total department.
//
// Departments stand in code order: a total department (F1 empty) of level L is followed by the
// departments it adds up, which have a deeper level (F4 > L), until the next department of level
// L or less. An input department has F1 = 1. The hierarchy fields that the work journal and the
// breakdowns read are
//   F5 … F8   the codes of the enclosing total departments at levels 1 … 4,
//   S1 … S4   level marks: a total of level L has S<L> = L × 10, an input department of level L
//             has S1 … S<L−1> = 1,
//   F11       1 for the members of the total department chosen last (and for that total),
//   F12       1 where the user includes the department in totals ("集計対象=1"),
//   F3        1 where it is hidden in breakdowns ("非表示=1").
//
// The computation runs on rows in memory, so the member dialog can show the result of the user's
// choices at once and write them only when it ends with 実行.
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace pel::db {
class Database;
}

namespace pel::core::deptsel {

// One row of BUMON as the hierarchy sees it; an empty flag is std::nullopt.
struct BumonRow {
    int code = 0;
    QString Bumonmei;
    std::optional<int> F1;   // 1 input department
    std::optional<int> F3;   // 1 hidden in breakdowns
    std::optional<int> F4;   // level 1 … 4 (0 for the department-0 row)
    std::optional<int> F5, F6, F7, F8, F9, F10;
    std::optional<int> F11;  // 1 member of the chosen total
    std::optional<int> F12;  // 1 included in totals
    QString S1, S2, S3, S4, S5;

    bool operator==(const BumonRow&) const = default;
    bool isInput() const { return F1.value_or(0) == 1; }
    int level() const { return F4.value_or(0); }
    // F5 + k − 1 for k = 1 … 4 (the enclosing total at level k).
    std::optional<int>& enclosing(int k);
    QString& levelMark(int k);  // S1 … S5
};

// Every row of BUMON in code order; on a year where this program chose a total (holdRunMarks),
// with that total's hierarchy and marks built afresh from the rows as they are.
std::vector<BumonRow> loadBumon(db::Database& aaa);

// The total chosen by this program on the year (its code): in every read of loadBumon on that
// connection, for the runs of this program only until another total is chosen there, the
// hierarchy and the total's marks (F5 … F11, S1 … S5) are built from BUMON as it is at the read,
// so that a later change of the departments (this program's or another's) is read with them.
// Nothing of them is stored: a total chosen without a change of its choices writes nothing.
void holdRunMarks(db::Database& aaa, int totalCode);
// The same on a year this program may not write (locked, or a view-only login), with the choices
// 集計対象 (F12) and 非表示 (F3) of `rows` laid over the stored ones while the rows stored are
// those they were chosen on (the same departments, codes, names, levels and choices).
void holdRunChoices(db::Database& aaa, int totalCode, const std::vector<BumonRow>& rows);
void dropRunMarks(db::Database& aaa);
bool holdsRunMarks(db::Database& aaa);
// Every row of BUMON as stored, without the marks held for this program's runs.
std::vector<BumonRow> storedBumon(db::Database& aaa);

// Writes the hierarchy fields (Bumonmei, F3, F5 … F12, S1 … S5) of the rows back to BUMON in one
// transaction; rows are matched by code.
void saveBumon(db::Database& aaa, const std::vector<BumonRow>& rows);

// Steps 1 to 3 of the build: clears F5 … F11 and S1 … S5, sets the level marks and the codes of
// the enclosing totals. Rows must be in code order.
void buildLevels(std::vector<BumonRow>& rows);

// Marks the chosen total: the first row whose code is curBumonCode or greater gets F11 = 1, and
// every following row of a deeper level with F12 = 1 gets F11 = 1; the walk stops at the first
// row of the chosen total's level or above. Rows must be in code order.
void markMembers(std::vector<BumonRow>& rows, int curBumonCode);

// The whole build: buildLevels then markMembers.
void buildHierarchy(std::vector<BumonRow>& rows, int curBumonCode);

// The same on the table: load, build, save (one transaction).
void buildHierarchy(db::Database& aaa, int curBumonCode);

// True when `chosen` holds the same user choices as `stored`: the same departments with the same
// names, 集計対象 (F12) and 非表示 (F3), an empty flag counting as 0. The hierarchy fields the
// build derives from them (F5 … F11, S1 … S5) are not compared.
bool sameChoices(const std::vector<BumonRow>& stored, const std::vector<BumonRow>& chosen);

// Codes of the input departments that the total chosen last adds up (F1 = 1 and F11 = 1).
std::vector<int> memberCodes(const std::vector<BumonRow>& rows);
std::vector<int> memberCodes(db::Database& aaa);

}  // namespace pel::core::deptsel

#pragma once
// Department selection: makes a department of BUMON the current one, refreshes the work copy of
// the year's settings that the report headings read, and for a total department lets the user
// choose its members in the dialog Theigou.
//
// The main menu and the screens with a department selector call BumonChk (core/deptsel/ui/
// BumonChkDM.h) with the code of the row under their cursor. The steps here ask nothing: they
// return what happened, and the screen shows the refusal or the member dialog.
#include "core/deptsel/BumonHierarchy.h"

#include <QString>

#include <vector>

namespace pel::db {
class Database;
}

namespace pel::core {

class TDM;
struct SharedState;

inline const QString kNotInputBumonMessage = QStringLiteral("ここは入力部門ではないので、選択できません。");

// What a department selection came to.
enum class BumonChoice {
    Selected,      // the department is current; the command may go on
    NotInput,      // refused: a total department where an input department is needed
                   // (the screen shows kNotInputBumonMessage)
    NeedsMembers,  // a total department is current; the user chooses its members next (Theigou),
                   // and the command goes on only when that ends with 実行 (saveTotalMembers)
};

// Steps without a screen: BumonCount, the refusal of a total department when Bchk is true
// (NotInput, nothing else changes), the current-department globals of the row of `code` (an empty
// department list reads as department 0, a total), and JA's pseudo-department. Never NeedsMembers.
BumonChoice selectBumon(db::Database& aaa, SharedState& st, int code, bool Bchk, int JA);

// Refreshes the work head (www) from the year's head (aaa): every empty work field takes the
// year's value, the seal titles and images are always copied, 法人名 := HoujinMei, 施設名 :=
// CurBumonMei, 会計期首 := the year's; then HeadPM1, WarekiFlg and KisyuDate from the year's head.
// One transaction on the work folder.
void refreshWorkHead(db::Database& aaa, db::Database& www, SharedState& st);

// Sets 施設名 of the work head (the name printed in report headings), blanks normalised.
void setWorkHeadShisetsu(db::Database& www, const QString& name);

// BumonChk up to the member dialog: selectBumon (dm.JA), then refreshWorkHead. NeedsMembers when
// the department is a total and dm.heigouShow != 1. The current-department globals are set even
// when the member choice is then cancelled.
BumonChoice chooseBumon(TDM& dm, int code, bool Bchk);

// The member choice of the current total department: the departments with their hierarchy built
// for it (F11 of the last choice cleared first), and the total's name (its own name, "合　計" when
// no department has the current code).
struct TotalMembers {
    std::vector<deptsel::BumonRow> rows;
    QString name;
};

// The choice as stored, as the member dialog opens with it.
TotalMembers storedMembers(db::Database& aaa, const SharedState& st);

// Builds the hierarchy of the rows for the current total and gives it the name (cut at 40 bytes).
void prepareMembers(TotalMembers& choice, const SharedState& st);

// What saving a member choice came to.
struct MembersSaved {
    bool saved = false;
    // Why not: the refusal of a locked or read-only year (a department's name was changed; the
    // marks and the choices 集計対象 and 非表示 are held for this program's runs instead), or the
    // database's error (errorText; shown as an error).
    QString refusal;
    QString errorText;
};

// 実行 of the member choice (prepared): on a year that may be written, writes the rows when the
// clerk changed their choices (names, 集計対象, 非表示); on one that may not, holds the choices for
// this program's runs (holdRunChoices). The runs read the marks of the chosen total built afresh
// (holdRunMarks). Sets 施設名 of the work head and CurBumonMei to the name.
MembersSaved saveTotalMembers(db::Database& aaa, db::Database& www, SharedState& st,
                              const TotalMembers& choice);

}  // namespace pel::core

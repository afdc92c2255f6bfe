#pragma once
// Department selection: makes a department of BUMON the current one, refreshes the work copy of
// the year's settings that the report headings read, and for a total department lets the user
// choose its members in the dialog Theigou.
//
// The main menu and the screens with a department selector call BumonChk with the code of the
// row under their cursor.
#include <QString>

class QWidget;

namespace pel::db {
class Database;
}

namespace pel::core {

class TDM;
struct SharedState;

inline const QString kNotInputBumonMessage = QStringLiteral("ここは入力部門ではないので、選択できません。");

// Steps without a screen: BumonCount, the refusal of a total department when Bchk is true
// (returns false and changes nothing else), the current-department globals of the row of `code`
// (an empty department list reads as department 0, a total), and JA's pseudo-department.
// The message of a refusal is shown through the prompt.
bool selectBumon(db::Database& aaa, SharedState& st, int code, bool Bchk, int JA,
                 QWidget* parent = nullptr);

// Refreshes the work head (www) from the year's head (aaa): every empty work field takes the
// year's value, the seal titles and images are always copied, 法人名 := HoujinMei, 施設名 :=
// CurBumonMei, 会計期首 := the year's; then HeadPM1, WarekiFlg and KisyuDate from the year's head.
// One transaction on the work folder.
void refreshWorkHead(db::Database& aaa, db::Database& www, SharedState& st);

// Sets 施設名 of the work head (the name printed in report headings), blanks normalised.
void setWorkHeadShisetsu(db::Database& www, const QString& name);

// BumonChk: true when the department of `code` is current and the command may go on; false when
// it was refused (Bchk and a total department) or the member dialog was cancelled. Reads
// dm.heigouShow and dm.JA. The current-department globals are set even when the member dialog is
// then cancelled.
bool BumonChk(TDM& dm, int code, bool Bchk, QWidget* parent = nullptr);

}  // namespace pel::core

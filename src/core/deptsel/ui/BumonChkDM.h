#pragma once
// Department selection as the screens ask it: the refusal of a total department is shown, and a
// total department's members are chosen in the dialog Theigou before the command goes on.
class QWidget;

namespace pel::db {
class Database;
}

namespace pel::core {

class TDM;
struct SharedState;

// selectBumon, showing kNotInputBumonMessage when it refuses; true when the department is current.
bool selectBumon(db::Database& aaa, SharedState& st, int code, bool Bchk, int JA, QWidget* parent);

// BumonChk: true when the department of `code` is current and the command may go on; false when
// it was refused (Bchk and a total department) or the member dialog was cancelled. Reads
// dm.heigouShow and dm.JA. The current-department globals are set even when the member dialog is
// then cancelled.
bool BumonChk(TDM& dm, int code, bool Bchk, QWidget* parent = nullptr);

}  // namespace pel::core

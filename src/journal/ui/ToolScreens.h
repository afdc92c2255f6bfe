#pragma once
// Where the voucher tools reach the program: the entry screen's 補助作業 button and the main
// menu's 小数点チェック ("TkingakuCH").
#include <QString>

namespace pel::core {
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

class TInput3;

inline const QString kAuxCommand = QStringLiteral("補助作業");

// Chains the auxiliary tasks screen into the entry screen's sub-screen hook; other commands go
// on to the hook that was there before.
void connectAuxTasks(TInput3& screen, db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st);

void registerToolScreens();

}  // namespace pel::journal

#pragma once
// The masters' screens that the main menu opens by name: "TBumonM" (部門登録, returns its flg) and
// "Tanbunsette" (按分比設定).

namespace pel::masters {

void registerMasterScreens();

}  // namespace pel::masters

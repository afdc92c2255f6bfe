#pragma once
// The main menu's "部門別データの入力・出力" opens "TBumonInOut", "ソルダのインポート" "TLinkD".
namespace pel::migration {

void registerTransferScreens();

}  // namespace pel::migration

#pragma once
// 試算表 for the main menu: the screen opens after the ledger period dialog (kikan1B, shown by the
// menu with its comparison panel), and its 集計期間の変更 shows that dialog again; the panel is
// hidden once the screen closes.
namespace pel::books {

void registerTrialBalanceScreen();

}  // namespace pel::books

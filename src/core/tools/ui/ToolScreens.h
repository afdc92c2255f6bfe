#pragma once
// Entry points of the backup screen and the repair run for the main menu's registry of screens,
// over the program's data module (DM()).
class QWidget;

namespace pel::core {

// バックアップコピー: TdataBackUpB on DataPathName, with the base folder and method kept in the
// program folder's headM. Returns 1 when a backup finished, 0 otherwise.
int openTdataBackUpB(QWidget* parent);

// 破損ファイルの修復, after the menu's question was answered Yes: closes the data module's data
// and work databases, runs TReIndex.Work on DataPathName and WorkPath, and binds them again.
// Returns 1. The main menu should open the data folder again afterwards (its department list
// and the state read at opening refer to the files that were replaced).
int runTReIndex(QWidget* parent);

// Adds both to the main menu's registry of screens under "TdataBackUpB" and "TReIndex".
void registerToolScreens();

}  // namespace pel::core

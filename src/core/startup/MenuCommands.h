#pragma once
// The commands of the main menu as a table: on which tab each stands, how it makes the department
// under the list's cursor current, whether it first tests that nobody else edits the year's
// settings, and whether a view-only login disables it.
#include <QString>
#include <vector>

namespace pel::core {

enum class DeptMode {
    None,         // works without a current department
    Input,        // BumonChk(True): a total department is refused
    Any,          // BumonChk(False): a total department asks for its members
    AnyNoDialog,  // BumonChk(False) with heigouShow = 1 around the call
};

struct MenuCommand {
    QString id;       // object name of the button
    int tab;          // 0 初期設定メニュー, 1 メインメニュー, 2 補助作業メニュー
    QString caption;  // the button's caption
    DeptMode dept;
    bool exclusive;   // CheckExclusive first
    bool viewOnlyDisabled;
    bool resetDir;    // the current directory goes back to the program folder afterwards
};

const std::vector<MenuCommand>& menuCommands();
const MenuCommand* findMenuCommand(const QString& id);

}  // namespace pel::core

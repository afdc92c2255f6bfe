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
    bool exclusive;   // CheckExclusive first; the screen then holds the year exclusively
    bool viewOnlyDisabled;
    bool resetDir;    // the current directory goes back to the program folder afterwards
    // Writes the year although a view-only login may run it (the lock, the settings of the
    // activity sections, the prior year's actuals, the imports, the decimal check): disabled
    // where the data folder cannot be written at all.
    bool writesYear = false;
};

const std::vector<MenuCommand>& menuCommands();
const MenuCommand* findMenuCommand(const QString& id);

// What the commands hand to the screens they open (through ScreenRegistry's ScreenOptions). The
// screens take the struct of their name; a screen opened without one gets the defaults.

// The period dialogs (kikan1B and its siblings).
struct PeriodDialogOptions {
    bool naitoriVisible = false;     // the 内部取引仕訳 choice asked to be shown
    bool jidouAnbunVisible = false;  // the 自動按分仕訳 choice asked to be shown
    bool comparisonVisible = false;  // the comparison panel of the trial balance
    // For a total department: the 自動按分仕訳 handler runs before the dialog shows.
    bool runJidouAnbunHandler = false;
};

// The monthly table (Ttukibetu), which fills its tables while it is created.
struct MonthlyTableOptions {
    bool waitCursorOnCreate = false;
};

}  // namespace pel::core

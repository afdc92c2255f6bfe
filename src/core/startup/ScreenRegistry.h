#pragma once
// The main menu reaches the screens of later subsystems through this registry: each subsystem
// registers its screens by their class name ("Tkamoku", "kikan1B" …) when the program starts, and
// the menu opens them by name. A screen that is not registered yet answers with a one-line notice.
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace pel::core {

struct ScreenContext {
    QWidget* parent = nullptr;
    // Settings the caller passes to the screen (a period dialog's visible choices and the like).
    QVariantMap options;
};

// Runs the screen modally and returns its result: for dialogs 1 when closed with OK / 実行, 0
// otherwise; screens that report a flag (the departments' new-data flag) return it.
using ScreenFn = std::function<int(const ScreenContext&)>;

class ScreenRegistry {
public:
    static void add(const QString& name, ScreenFn fn);
    static void remove(const QString& name);
    static bool has(const QString& name);
    // Opens the screen; when none is registered shows notice(name) and returns kMissing.
    static int open(const QString& name, QWidget* parent = nullptr,
                    const QVariantMap& options = {});
    static QString notice(const QString& name);
    static constexpr int kMissing = -1;
};

// Department selection (BumonChk of the data module): makes the department `code` (the row under
// the cursor of the main menu's department list) current. `Bchk` true refuses a total department.
// Reads heigouShow and JA of the data module. Installed by the subsystem that owns it; until then
// the main menu's plain selection without the member-department dialog stands in.
using BumonChkFn = std::function<bool(int code, bool Bchk)>;
void setBumonChk(BumonChkFn fn);
const BumonChkFn& bumonChk();

}  // namespace pel::core

#pragma once
// The main menu reaches the screens of later subsystems through this registry: each subsystem
// registers its screens by their class name ("Tkamoku", "kikan1B" …) when the program starts, and
// the menu opens them by name. A screen that is not registered yet answers with a one-line notice.
#include "core/startup/ScreenOptions.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace pel::core {

struct ScreenContext {
    QWidget* parent = nullptr;
    ScreenOptions options;
};

// Runs the screen modally and returns its result: for dialogs 1 when closed with OK / 実行, 0
// otherwise; screens that report a flag (the departments' new-data flag) return it.
using ScreenFn = std::function<int(const ScreenContext&)>;

class ScreenRegistry {
public:
    static void add(const QString& name, ScreenFn fn);
    static void remove(const QString& name);
    static bool has(const QString& name);
    // Every registered name, sorted.
    static QStringList names();
    // Opens the screen; when none is registered shows notice(name) and returns kMissing.
    static int open(const QString& name, QWidget* parent = nullptr,
                    const ScreenOptions& options = {});
    static QString notice(const QString& name) { return missingScreenNotice(name); }
    static constexpr int kMissing = -1;
};

}  // namespace pel::core

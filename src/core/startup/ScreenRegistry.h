#pragma once
// The main menu reaches the screens of later subsystems through this registry: each subsystem
// registers its screens by their class name ("Tkamoku", "kikan1B" …) when the program starts, and
// the menu opens them by name. A screen that is not registered yet answers with a one-line notice.
#include <QString>

#include <any>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

class QWidget;

namespace pel::core {

// What a caller hands to a screen: one small struct per screen, declared with the commands that
// pass it (PeriodDialogOptions …), so that a misspelt setting does not compile instead of being
// silently ignored.
class ScreenOptions {
public:
    ScreenOptions() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, ScreenOptions>>>
    ScreenOptions(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose

    bool empty() const { return !value_.has_value(); }

    // The options as the screen's own struct; its defaults when the caller passed none. Options of
    // another struct are a fault of the program, not a choice of the user: std::logic_error.
    template <class T>
    T get() const {
        if (!value_.has_value()) return T{};
        if (const T* v = std::any_cast<T>(&value_)) return *v;
        throw std::logic_error(std::string("screen options: expected ") + typeid(T).name() +
                               ", given " + value_.type().name());
    }

private:
    std::any value_;
};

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
    // Opens the screen; when none is registered shows notice(name) and returns kMissing.
    static int open(const QString& name, QWidget* parent = nullptr,
                    const ScreenOptions& options = {});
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

#pragma once
// What the screens hand each other without holding a window: the options a caller passes to a
// screen it opens by name, the notice for a screen not built in yet, and the department-selection
// hook. Opening the screens themselves is the registry's work (core/startup/ui/ScreenRegistry.h).
#include <QString>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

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

// The one-line notice for a screen `name` (its class name: "Tkamoku", "kikan1B" …) that is not
// registered yet.
QString missingScreenNotice(const QString& name);

// Department selection (BumonChk of the data module): makes the department `code` (the row under
// the cursor of the main menu's department list) current. `Bchk` true refuses a total department.
// Reads heigouShow and JA of the data module. Installed by the subsystem that owns it; until then
// the main menu's plain selection without the member-department dialog stands in.
using BumonChkFn = std::function<bool(int code, bool Bchk)>;
void setBumonChk(BumonChkFn fn);
const BumonChkFn& bumonChk();

}  // namespace pel::core

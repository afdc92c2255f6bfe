/*
 * Keeps the screens in one name-keyed table, made on first use whenever registration comes; open
 * runs a found screen with its parent and options and passes its result through.
 */
#include "core/startup/ScreenRegistry.h"

#include "platform/ui/Prompt.h"

#include <QHash>

namespace pel::core {
namespace {
QHash<QString, ScreenFn>& screens() {
    static QHash<QString, ScreenFn> s;
    return s;
}
BumonChkFn& bumonChkFn() {
    static BumonChkFn f;
    return f;
}
}  // namespace

// insert replaces a screen registered earlier under the same name.
void ScreenRegistry::add(const QString& name, ScreenFn fn) { screens().insert(name, std::move(fn)); }
void ScreenRegistry::remove(const QString& name) { screens().remove(name); }
bool ScreenRegistry::has(const QString& name) { return screens().contains(name); }

QString ScreenRegistry::notice(const QString& name) {
    return QStringLiteral("この画面（%1）はまだ組み込まれていません。").arg(name);
}

int ScreenRegistry::open(const QString& name, QWidget* parent, const ScreenOptions& options) {
    const auto it = screens().constFind(name);
    // An empty std::function counts as unregistered, so calling it cannot throw bad_function_call.
    if (it == screens().constEnd() || !*it) {
        ui::Prompt::info(notice(name), parent);
        return kMissing;
    }
    ScreenContext ctx{parent, options};
    return (*it)(ctx);
}

void setBumonChk(BumonChkFn fn) { bumonChkFn() = std::move(fn); }
const BumonChkFn& bumonChk() { return bumonChkFn(); }

}  // namespace pel::core

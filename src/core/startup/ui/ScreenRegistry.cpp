/*
 * Keeps one process-wide table from a screen's name to the function that runs it. add fills the
 * table and open reads it.
 */
#include "core/startup/ui/ScreenRegistry.h"

#include "platform/ui/Prompt.h"

#include <QHash>

namespace pel::core {
namespace {
// A function-local static is built on first use, so registering at startup does not depend on
// static initialisation order.
QHash<QString, ScreenFn>& screens() {
    static QHash<QString, ScreenFn> s;
    return s;
}
}  // namespace

// Adding a name again replaces its earlier function.
void ScreenRegistry::add(const QString& name, ScreenFn fn) { screens().insert(name, std::move(fn)); }
void ScreenRegistry::remove(const QString& name) { screens().remove(name); }
bool ScreenRegistry::has(const QString& name) { return screens().contains(name); }

QStringList ScreenRegistry::names() {
    QStringList out = screens().keys();
    out.sort();
    return out;
}

int ScreenRegistry::open(const QString& name, QWidget* parent, const ScreenOptions& options) {
    const auto it = screens().constFind(name);
    // A name registered with an empty function counts as missing too: the notice is shown and
    // kMissing (-1) is returned.
    if (it == screens().constEnd() || !*it) {
        ui::Prompt::info(notice(name), parent);
        return kMissing;
    }
    ScreenContext ctx{parent, options};
    return (*it)(ctx);
}

}  // namespace pel::core

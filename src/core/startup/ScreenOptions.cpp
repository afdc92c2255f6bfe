/*
 * Keeps the department-selection hook in one process-wide slot and words the notice for a screen
 * not built in.
 */
#include "core/startup/ScreenOptions.h"

namespace pel::core {
namespace {
BumonChkFn& bumonChkFn() {
    static BumonChkFn f;
    return f;
}
}  // namespace

QString missingScreenNotice(const QString& name) {
    return QStringLiteral("この画面（%1）はまだ組み込まれていません。").arg(name);
}

void setBumonChk(BumonChkFn fn) { bumonChkFn() = std::move(fn); }
const BumonChkFn& bumonChk() { return bumonChkFn(); }

}  // namespace pel::core

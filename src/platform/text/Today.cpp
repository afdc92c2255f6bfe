/*
 * A function-local static holds the pinned date, and today() prefers it over the machine clock
 * while it is valid.
 */
#include "platform/text/Today.h"

namespace pel::text {
namespace {
QDate& fixed() {
    static QDate d;
    return d;
}
}  // namespace

QDate today() { return fixed().isValid() ? fixed() : QDate::currentDate(); }

void setToday(const QDate& date) { fixed() = date; }

}  // namespace pel::text

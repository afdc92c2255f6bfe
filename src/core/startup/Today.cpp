#include "core/startup/Today.h"

namespace pel::core {
namespace {
QDate& fixed() {
    static QDate d;
    return d;
}
}  // namespace

QDate today() { return fixed().isValid() ? fixed() : QDate::currentDate(); }

void setToday(const QDate& date) { fixed() = date; }

int fiscalYearOf(const QDate& date) {
    return date.month() <= 2 ? date.year() - 1 : date.year();
}

}  // namespace pel::core

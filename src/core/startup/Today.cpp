/*
 * Forwards the clock to the text layer.
 */
#include "core/startup/Today.h"

#include "platform/text/Today.h"

namespace pel::core {

QDate today() { return text::today(); }

void setToday(const QDate& date) { text::setToday(date); }

int fiscalYearOf(const QDate& date) {
    // 2024-02-10 gives 2023; 2024-03-01 gives 2024.
    return date.month() <= 2 ? date.year() - 1 : date.year();
}

}  // namespace pel::core

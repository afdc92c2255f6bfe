#pragma once
// Today's date: the program's one clock (kept in the text layer so that the report engine below
// reads the same one). Tests fix it; the program uses the system clock.
#include <QDate>

namespace pel::core {

QDate today();
// An invalid date goes back to the system clock.
void setToday(const QDate& date);

// The fiscal year that `date` falls in: years start on April 1, so January and February belong
// to the year that began the previous calendar year. (March is counted with the new calendar
// year, as the books have always done.)
int fiscalYearOf(const QDate& date);

}  // namespace pel::core

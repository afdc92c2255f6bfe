#pragma once
// Today's date for the start-up rules that depend on it (the fiscal year of an empty data folder,
// the examples of the data-folder dialog). Tests fix it; the program uses the system clock.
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

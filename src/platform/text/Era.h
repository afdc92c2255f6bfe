#pragma once
// The Japanese eras (元号) in which headings and captions word their dates. The table is our own:
// there is no system calendar to ask, so the five modern eras and their first days live here.
//
// The first year of an era is year 1. Captions write it either as "01" (two-digit year of era, the
// form of the `ee` date pattern) or as "元" (元年); eraYearTwoDigits and eraYearGannen give both
// and the caption code decides which it wants.
#include <QChar>
#include <QDate>
#include <QString>

#include <vector>

namespace pel::text {

struct Era {
    QString name;   // "令和"
    QChar initial;  // 'R' (M, T, S, H, R)
    QDate first;    // first day of the era
    QDate last;     // last day; invalid (open) for the current era
};

// Every era, oldest first: 明治 1868-10-23, 大正 1912-07-30, 昭和 1926-12-25, 平成 1989-01-08,
// 令和 2019-05-01.
const std::vector<Era>& eras();

// The era a date falls in; nullptr for an invalid date or a date before 明治.
const Era* eraOf(const QDate& date);

// Year of the era (1 for the first year); 0 when the date has no era.
int eraYear(const QDate& date);

// "令和"; empty when the date has no era.
QString eraName(const QDate& date);

// 'R', 'H', 'S', 'T' or 'M'; a null QChar when the date has no era.
QChar eraInitial(const QDate& date);

// Finds an era by its name ("平成"), its first character ("平") or its initial ('H' or 'h');
// nullptr when none matches.
const Era* findEra(const QString& nameOrInitial);

// The western year of year `year` of the era (平成 31 -> 2019); 0 when the era is unknown or the
// era never reached that year (昭和 65, 平成 32, year 0).
int westernYear(const Era& era, int year);
int westernYear(const QString& eraNameOrInitial, int year);

// The date of (era, year, month, day); invalid when no such day lies inside that era
// (平成 31-05-01 is 令和 1-05-01, so it is refused).
QDate dateOfEra(const QString& eraNameOrInitial, int year, int month, int day);

// "01", "31": the year of era as two digits with a leading zero, as the `ee` pattern prints it.
QString eraYearTwoDigits(int year);

// "元" for the first year, otherwise the year without leading zero ("2", "31").
QString eraYearGannen(int year);

}  // namespace pel::text

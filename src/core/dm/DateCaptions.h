#pragma once
// Dates as report headings word them, in Japanese-era or western style (WarekiFlg 0 or 1).
#include <QDate>
#include <QString>

namespace pel::core {

// dspDate: Kubun 0 the date alone ("令和06年4月1日", "2024年4月1日"), 1 the start of a period
// ("(自)令和06年 4月 1日"), 2 its end ("(至)..."); month and day of 1 and 2 are right-aligned in two
// places. Any other Kubun or WarekiFlg gives an empty text. The first year of an era is "01".
QString dspDate(const QDate& Adate, int Kubun, int WarekiFlg);

// Display patterns (the platform's date-format rules: gg era, ee two-digit year of era, yyyy,
// m and d without leading zero, quoted text copied) that reki gives the date fields of the report
// header: 会計期首, 自期日 and 至期日. The month and day parts of 自期日 and 至期日 get a leading
// blank when they are one digit, so that a column of headings lines up.
struct HeadDateFormats {
    QString kaikeiKisyu;  // 会計期首
    QString jiKijitsu;    // 自期日
    QString shiKijitsu;   // 至期日
};

// P = 1 words the end date as a plain date.
HeadDateFormats rekiFormats(const QDate& jiKijitsu, const QDate& shiKijitsu, int WarekiFlg, int P);

// The last day of the fiscal year that starts on `start`: the day before the same date one year
// later. A year starting on 29 February ends on 28 February of the next year (the day before
// 1 March), so that no day falls between it and a year starting on 1 March.
QDate fiscalYearEnd(const QDate& start);

// A date shown through one of those patterns.
QString formatHeadDate(const QDate& date, const QString& pattern);

}  // namespace pel::core

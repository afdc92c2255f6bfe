/*
 * Turns dates into report-heading text: dspDate builds the text directly, while rekiFormats builds
 * display patterns that formatHeadDate later applies to a date. Period starts and ends pad
 * one-digit months and days so that headings line up, dspDate with blanks in the text and
 * rekiFormats with a leading blank in the pattern. fiscalYearEnd derives a year's last day from
 * its first.
 */
#include "core/dm/DateCaptions.h"

#include "platform/text/Era.h"
#include "platform/text/Format.h"

namespace pel::core {

namespace {

// "%2d": right-aligned in two places, padded with a blank.
QString two(int v)
{
    // Width 2 with a blank fill: 4 gives " 4", 12 gives "12".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char(' '));
}

// ggee: era name and two-digit year of the era.
QString eraAndYear(const QDate& d)
{
    return pel::text::eraName(d) + pel::text::eraYearTwoDigits(pel::text::eraYear(d));
}

// The month or day part of reki: "m" or " m".
QString alignedPart(int value, QChar letter)
{
    // Chooses the pattern letter, not the value: month 4 gives " m", so the formatted text gets a
    // blank before the digit, while 12 gives "m".
    return value >= 10 ? QString(letter) : QStringLiteral(" ") + letter;
}

}  // namespace

QString dspDate(const QDate& Adate, int Kubun, int WarekiFlg)
{
    if (!Adate.isValid()) return {};
    const int m = Adate.month();
    const int d = Adate.day();
    if (WarekiFlg == 0) {
        const QString e = eraAndYear(Adate);
        switch (Kubun) {
        case 0:
            return e + QStringLiteral("年%1月%2日").arg(m).arg(d);
        case 1:
            return QStringLiteral("(自)") + e + QStringLiteral("年") + two(m) + QStringLiteral("月")
                   + two(d) + QStringLiteral("日");
        case 2:
            return QStringLiteral("(至)") + e + QStringLiteral("年") + two(m) + QStringLiteral("月")
                   + two(d) + QStringLiteral("日");
        default:
            return {};
        }
    }
    if (WarekiFlg == 1) {
        // The western year is padded to four places for the period forms only; Kubun 0 uses the
        // plain year.
        const QString y = QStringLiteral("%1").arg(Adate.year(), 4, 10, QLatin1Char(' '));
        switch (Kubun) {
        case 0:
            return QStringLiteral("%1年%2月%3日").arg(Adate.year()).arg(m).arg(d);
        case 1:
            return QStringLiteral("(自)") + y + QStringLiteral("年") + two(m) + QStringLiteral("月")
                   + two(d) + QStringLiteral("日");
        case 2:
            return QStringLiteral("(至)") + y + QStringLiteral("年") + two(m) + QStringLiteral("月")
                   + two(d) + QStringLiteral("日");
        default:
            return {};
        }
    }
    return {};
}

HeadDateFormats rekiFormats(const QDate& jiKijitsu, const QDate& shiKijitsu, int WarekiFlg, int P)
{
    // An invalid date counts as a two-digit value, so its part gets no leading blank.
    const QString m1 = alignedPart(jiKijitsu.isValid() ? jiKijitsu.month() : 10, QLatin1Char('m'));
    const QString d1 = alignedPart(jiKijitsu.isValid() ? jiKijitsu.day() : 10, QLatin1Char('d'));
    const QString m2 = alignedPart(shiKijitsu.isValid() ? shiKijitsu.month() : 10, QLatin1Char('m'));
    const QString d2 = alignedPart(shiKijitsu.isValid() ? shiKijitsu.day() : 10, QLatin1Char('d'));

    HeadDateFormats f;
    // Any nonzero WarekiFlg takes the western patterns here, whereas dspDate gives an empty text
    // for values other than 0 and 1.
    if (WarekiFlg != 0) {
        f.kaikeiKisyu = QStringLiteral("yyyy' 年度");
        f.jiKijitsu = QStringLiteral("\"(自)\"yyyy\"年\"") + m1 + QStringLiteral("\"月\"") + d1
                      + QStringLiteral("\"日\"");
        f.shiKijitsu = P == 1 ? QStringLiteral("yyyy'年'm'月'd'日'")
                              : QStringLiteral("\"(至)\"yyyy\"年\"") + m2 + QStringLiteral("\"月\"")
                                    + d2 + QStringLiteral("\"日\"");
    } else {
        f.kaikeiKisyu = QStringLiteral("gg''ee' 年度");
        f.jiKijitsu = QStringLiteral("\"(自)\"ggee\"年\"") + m1 + QStringLiteral("\"月\"") + d1
                      + QStringLiteral("\"日\"");
        f.shiKijitsu = P == 1 ? QStringLiteral("gg''ee'年'm'月'd'日'")
                              : QStringLiteral("\"(至)\"ggee\"年\"") + m2 + QStringLiteral("\"月\"")
                                    + d2 + QStringLiteral("\"日\"");
    }
    return f;
}

QString formatHeadDate(const QDate& date, const QString& pattern)
{
    if (!date.isValid()) return {};
    return pel::text::FormatDateTime(pattern, date);
}

QDate fiscalYearEnd(const QDate& start) {
    if (!start.isValid()) return {};
    // Qt's addYears moves 29 February to 28 February, so the general rule would end on the 27th.
    // For 2024-02-29 this gives 2025-03-01 minus one day, 2025-02-28. Otherwise 2024-04-01 gives
    // 2025-03-31.
    if (start.month() == 2 && start.day() == 29) return QDate(start.year() + 1, 3, 1).addDays(-1);
    return start.addYears(1).addDays(-1);
}

}  // namespace pel::core

/*
 * Maps dates to the five modern Japanese eras and back, using one table that is built once and
 * ordered oldest first. eras() fills in each era's last day from the next era's first day and
 * leaves the newest era open-ended. The date-side queries (era, era year, name, initial) all go
 * through eraOf. findEra, westernYear and dateOfEra work the other way, starting from an era given
 * by name or initial.
 */
#include "platform/text/Era.h"

namespace pel::text {

const std::vector<Era>& eras() {
    static const std::vector<Era> table = [] {
        std::vector<Era> t = {
            {QStringLiteral("明治"), QChar(u'M'), QDate(1868, 10, 23), {}},
            {QStringLiteral("大正"), QChar(u'T'), QDate(1912, 7, 30), {}},
            {QStringLiteral("昭和"), QChar(u'S'), QDate(1926, 12, 25), {}},
            {QStringLiteral("平成"), QChar(u'H'), QDate(1989, 1, 8), {}},
            {QStringLiteral("令和"), QChar(u'R'), QDate(2019, 5, 1), {}},
        };
        // Each era's last day is the day before the next era begins, so 大正 ends on 1926-12-24. The
        // final era keeps an invalid last day, which means it has no end.
        for (size_t i = 0; i + 1 < t.size(); ++i) t[i].last = t[i + 1].first.addDays(-1);
        return t;
    }();
    return table;
}

const Era* eraOf(const QDate& date) {
    if (!date.isValid()) return nullptr;
    const auto& t = eras();
    for (auto it = t.rbegin(); it != t.rend(); ++it)
        if (date >= it->first) return &*it;
    return nullptr;
}

int eraYear(const QDate& date) {
    const Era* e = eraOf(date);
    // Worked example: 2019-05-01 falls in 令和, so its era year is 2019 - 2019 + 1 = 1.
    return e ? date.year() - e->first.year() + 1 : 0;
}

QString eraName(const QDate& date) {
    const Era* e = eraOf(date);
    return e ? e->name : QString();
}

QChar eraInitial(const QDate& date) {
    const Era* e = eraOf(date);
    return e ? e->initial : QChar();
}

const Era* findEra(const QString& nameOrInitial) {
    const QString s = nameOrInitial.trimmed();
    if (s.isEmpty()) return nullptr;
    for (const Era& e : eras()) {
        if (s == e.name || s == e.name.left(1)) return &e;
        if (s.size() == 1 && s.at(0).toUpper() == e.initial) return &e;
    }
    return nullptr;
}

int westernYear(const Era& era, int year) {
    if (year < 1) return 0;
    const int y = era.first.year() + year - 1;
    // 平成 32 gives 2020, which is past 平成's last year of 2019, so it is refused. The open era has
    // no upper limit.
    if (era.last.isValid() && y > era.last.year()) return 0;
    return y;
}

int westernYear(const QString& eraNameOrInitial, int year) {
    const Era* e = findEra(eraNameOrInitial);
    return e ? westernYear(*e, year) : 0;
}

QDate dateOfEra(const QString& eraNameOrInitial, int year, int month, int day) {
    const Era* e = findEra(eraNameOrInitial);
    if (!e) return {};
    const int y = westernYear(*e, year);
    if (y == 0) return {};
    const QDate d(y, month, day);
    // The year check alone lets 平成 31-05-01 through, because 2019 is still 平成's last year. That is
    // why the full date is also compared with the era's first and last days.
    if (!d.isValid() || d < e->first || (e->last.isValid() && d > e->last)) return {};
    return d;
}

QString eraYearTwoDigits(int year) {
    return QStringLiteral("%1").arg(year, 2, 10, QChar(u'0'));
}

QString eraYearGannen(int year) {
    return year == 1 ? QStringLiteral("元") : QString::number(year);
}

}  // namespace pel::text

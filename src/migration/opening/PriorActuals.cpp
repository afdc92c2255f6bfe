/*
 * Computes the prior-year level totals of one department's activity rows (FlgB = 2, in code
 * order). SumPriorActualsUp loads the rows, runs levelPriorTotals and then normalizePriorRows, and
 * stores them only when a figure changed. takeMemberPriorActuals fills a total department from the
 * work folder's member sums.
 */
#include "migration/opening/PriorActuals.h"

#include "platform/db/Database.h"

#include <algorithm>


namespace pel::migration {

namespace {
const QString kColumn = QStringLiteral("前年実績");
const QString kWhere = QStringLiteral("FlgB = 2");
const QString kOrder = QStringLiteral("code");

db::Currency signedValue(const LevelRow& r) {
    // Debit rows (FlgC "0") count minus; every other side counts plus.
    return r.flgC == QLatin1String("0") ? -valueOf(r) : valueOf(r);
}
// A total on the debit side shows its (negative) sum of debit amounts as a positive figure.
db::Currency sideOf(const LevelRow& r, db::Currency sum) { return r.flgC == QLatin1String("0") ? -sum : sum; }
}  // namespace

void levelPriorTotals(std::vector<LevelRow>& rows) {
    // This pass walks upward, so each sum holds only the posting rows below the current row.
    db::Currency s1, s2, s3;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        LevelRow& r = *it;
        if (r.amount) r.amount = emptyWhenZero(*r.amount);
        // flgA is compared as text. A level above "3" other than "9" ("4" to "8") clears all three
        // sums, so a lower total never reaches past it.
        if (r.flgA != QLatin1String("9") && r.flgA > QLatin1String("3")) s1 = s2 = s3 = {};
        if (r.flgA == QLatin1String("3")) {
            // For example, a debit-side level 3 over debit postings of 100 and 50 finds s3 = -150
            // and shows 150.
            r.amount = emptyWhenZero(sideOf(r, s3));
            s1 = s2 = s3 = {};
        } else if (r.flgA == QLatin1String("2")) {
            r.amount = emptyWhenZero(sideOf(r, s2));
            s1 = s2 = {};
        } else if (r.flgA == QLatin1String("1")) {
            r.amount = emptyWhenZero(sideOf(r, s1));
            s1 = {};
        } else if (r.flgA == QLatin1String("0")) {
            s3 += signedValue(r);
            s2 += signedValue(r);
            // Only small accounts (flgE "1") feed the level 1 sum.
            if (r.flgE == QLatin1String("1")) s1 += signedValue(r);
        }
    }
    db::Currency s4;
    // This pass walks downward, so a level 4 sums the postings since the previous level 4.
    for (LevelRow& r : rows) {
        if (r.flgA == QLatin1String("4")) {
            r.amount = emptyWhenZero(sideOf(r, s4));
            s4 = {};
        } else if (r.flgA == QLatin1String("0")) {
            s4 += signedValue(r);
        }
    }
    db::Currency s6, running;
    for (LevelRow& r : rows) {
        if (r.flgA == QLatin1String("7")) {
            // running is never cleared, so each level 7 shows the total of every posting above it.
            r.amount = emptyWhenZero(running);
        } else if (r.flgA == QLatin1String("6")) {
            r.amount = emptyWhenZero(s6);
            s6 = {};
        } else if (r.flgA == QLatin1String("0")) {
            s6 += signedValue(r);
            running += signedValue(r);
        }
    }
    for (LevelRow& r : rows)
        if (r.flgA == QLatin1String("9")) r.amount.reset();
}

void normalizePriorRows(std::vector<LevelRow>& rows) {
    for (LevelRow& r : rows) {
        if (!r.amount) r.amount = db::Currency();
        if (r.flgA == QLatin1String("9") || r.flgA.isEmpty()) r.amount.reset();
    }
}

void SumPriorActualsUp(db::Database& aaa, int bumon) {
    db::Transaction tx(aaa);
    std::vector<LevelRow> rows = loadLevelRows(aaa, bumon, kWhere, kOrder, kColumn);
    levelPriorTotals(rows);
    normalizePriorRows(rows);
    // The tidying alone (an empty amount made 0, or 0 made empty) changes no figure: kept only
    // with a figure that changed, so that a department chosen or the screen opened and closed
    // leaves the year as it was.
    const bool figureChanged = std::any_of(rows.begin(), rows.end(), [](const LevelRow& r) {
        // Empty and 0 compare as equal here, so tidying alone counts as no change.
        return r.amount.value_or(db::Currency()) != r.stored.value_or(db::Currency());
    });
    // Returning before commit stores nothing.
    if (!figureChanged) return;
    storeLevelRows(aaa, rows, kColumn);
    tx.commit();
}

QStringList takeMemberPriorActuals(db::Database& aaa, db::Database& www, int bumon) {
    db::Transaction tx(aaa);
    const bool same = takeMemberSumsByCode(aaa, www, bumon, 2, kColumn);
    tx.commit();
    // The message is returned after the commit, so the matching rows stay filled.
    if (!same) return {accountsDifferMessage()};
    return {};
}

QString priorYearOpeningText(const QDate& kisyu) {
    return QStringLiteral("会計期首%1年%2月%3日").arg(kisyu.year()).arg(kisyu.month()).arg(kisyu.day());
}

}  // namespace pel::migration

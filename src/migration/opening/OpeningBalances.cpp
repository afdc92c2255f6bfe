#include "migration/opening/OpeningBalances.h"

#include "engine/MoneyRange.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace pel::migration {

namespace {
const QString kColumn = QStringLiteral("期首繰越");
const QString kWhere = QStringLiteral("FlgB = 1");
const QString kOrder = QStringLiteral("FlgC, FlgB, code");

// A total beyond the currency stops the recalculation naming the row added last.
void addRow(db::Currency& sum, const LevelRow& r) {
    engine::forAccount(r.code, QString(), [&] { sum += valueOf(r); });
}
}  // namespace

void levelOpeningTotals(std::vector<LevelRow>& rows) {
    // A level as a number; headings and empty levels count as none.
    const auto level = [](const LevelRow& r) {
        bool ok = false;
        const int a = r.flgA.toInt(&ok);
        return ok ? a : -1;
    };
    // Level 1: the small accounts that follow it, walking up from the last row.
    db::Currency sum1;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (level(*it) == 1) {
            it->amount = emptyWhenZero(sum1);
            sum1 = {};
        }
        if (it->flgE == QLatin1String("1")) addRow(sum1, *it);
    }
    // Levels 2 and 3: the posting rows below them, within their block as the balance sheet groups
    // them: a block total (levels 4 to 8) ends both sums, a level 3 ends the level 2 below it, so
    // that neither reaches into the next block or across to the other side.
    db::Currency sum2, sum3;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int a = level(*it);
        if (a == 0) {
            addRow(sum2, *it);
            addRow(sum3, *it);
        } else if (a >= 4 && a <= 8) {
            sum2 = sum3 = {};
        } else if (a == 3) {
            it->amount = emptyWhenZero(sum3);
            sum2 = sum3 = {};
        } else if (a == 2) {
            it->amount = emptyWhenZero(sum2);
            sum2 = {};
        }
    }
    // Levels 4 and 5: the posting rows above them; a level 5 and a debit-side level 4 start the
    // next side afresh.
    db::Currency sum4, sum5;
    for (LevelRow& r : rows) {
        const int a = level(r);
        if (a == 0) {
            addRow(sum4, r);
            addRow(sum5, r);
        } else if (a == 5) {
            r.amount = emptyWhenZero(sum5);
            sum4 = sum5 = {};
        } else if (a == 4) {
            r.amount = emptyWhenZero(sum4);
            sum4 = {};
            if (r.flgC == QLatin1String("0")) sum5 = {};
        } else if (a >= 6 && a <= 8) {
            sum4 = {};
        }
    }
}

OpeningSums sumOpeningRows(std::vector<LevelRow>& rows) {
    OpeningSums s;
    for (LevelRow& r : rows) {
        if (r.flgA == QLatin1String("0")) {
            if (r.flgC == QLatin1String("0")) addRow(s.debit, r);
            else if (r.flgC == QLatin1String("1")) addRow(s.credit, r);
        }
        if (!r.amount) r.amount = db::Currency();
        if (r.flgA == QLatin1String("9") || r.flgA.isEmpty()) r.amount.reset();
    }
    return s;
}

QStringList takeMemberOpeningBalances(db::Database& aaa, db::Database& www, int bumon) {
    QStringList messages;
    db::Transaction tx(aaa);
    // Accounts by code.
    if (!takeMemberSumsByCode(aaa, www, bumon, 1, QStringLiteral("期首繰越"))) messages.append(accountsDifferMessage());
    // Sub-accounts by account and sub-account code.
    QHash<QString, QVariant> subSums;
    const auto key = [](const QVariant& a, const QVariant& b) { return a.toString() + QLatin1Char('/') + b.toString(); };
    for (const QVariantList& r :
         www.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, 期首繰越 FROM Mhojokamoku WHERE B_ID = 0")))
        subSums.insert(key(r.value(0), r.value(1)), r.value(2));
    QSet<QString> mySubs;
    std::optional<db::Statement> updSub;
    for (const QVariantList& r :
         aaa.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, 期首繰越 FROM Mhojokamoku WHERE B_ID = ?"), {bumon})) {
        const QString k = key(r.value(0), r.value(1));
        mySubs.insert(k);
        // A sum the row holds already is not written again.
        if (!subSums.contains(k) || sameAmount(r.value(2), subSums.value(k))) continue;
        if (!updSub)
            updSub.emplace(aaa, QStringLiteral(
                                    "UPDATE Mhojokamoku SET 期首繰越 = ? WHERE B_ID = ? AND kamoku_CD = ? AND hojo_CD = ?"));
        updSub->bindAll({subSums.value(k), bumon, r.value(0), r.value(1)});
        updSub->exec();
    }
    if (mySubs != QSet<QString>(subSums.keyBegin(), subSums.keyEnd())) messages.append(subAccountsDifferMessage());
    tx.commit();
    return messages;
}

OpeningSums RecalcOpeningTotals(db::Database& aaa, int bumon, bool tidyEmpty) {
    db::Transaction tx(aaa);
    std::vector<LevelRow> rows = loadLevelRows(aaa, bumon, kWhere, kOrder, kColumn);
    levelOpeningTotals(rows);
    const OpeningSums s = sumOpeningRows(rows);
    storeLevelRows(aaa, rows, kColumn, tidyEmpty);
    tx.commit();
    return s;
}

OpeningSums SumOpeningBalances(db::Database& aaa, int bumon) {
    db::Transaction tx(aaa);
    std::vector<LevelRow> rows = loadLevelRows(aaa, bumon, kWhere, kOrder, kColumn);
    const OpeningSums s = sumOpeningRows(rows);
    storeLevelRows(aaa, rows, kColumn);
    tx.commit();
    return s;
}

db::Currency takeSubAccountSum(db::Database& aaa, int bumon, const QString& code) {
    db::Transaction tx(aaa);
    db::Query q = aaa.query(QStringLiteral("SELECT 期首繰越 FROM Mhojokamoku WHERE B_ID = ? AND kamoku_CD = ?"), {bumon, code});
    db::Currency sum;
    while (q.next()) sum += q.toCurrency(0);
    // A sum the account holds already is not written again (an empty one counts as 0).
    const QVariant now =
        aaa.scalar(QStringLiteral("SELECT COALESCE(期首繰越, 0) FROM Mkamoku WHERE B_ID = ? AND code = ?"), {bumon, code});
    if (now.isNull() || db::Currency::fromDouble(now.toDouble()) == sum) {
        tx.commit();
        return sum;
    }
    db::Statement upd = aaa.prepare(QStringLiteral("UPDATE Mkamoku SET 期首繰越 = ? WHERE B_ID = ? AND code = ?"));
    upd.bindCurrency(1, sum);
    upd.bindInt(2, bumon);
    upd.bindText(3, code);
    upd.exec();
    tx.commit();
    return sum;
}

QString openingPrintFilter(int zeroRows, int range, int majorZero) {
    QString f;
    if (zeroRows == 1)
        f = majorZero == 1 ? QStringLiteral(" and ((期首繰越<>0) ) ") : QStringLiteral(" and ((期首繰越<>0)  or (FlgA>=3) ) ");
    else
        f = QStringLiteral(" ");
    if (range == 1) f += QStringLiteral(" and (COALESCE(FlgE, 0)<>1) ");
    else if (range == 2) f += QStringLiteral(" and (FlgA>1) ");
    else if (range == 3) f += QStringLiteral(" and (FlgA>=3) ");
    return f;
}

QString openingPrintSql(int side, const QString& filter) {
    return QStringLiteral("SELECT * FROM Mkamoku WHERE (FlgC=%1) AND (FlgB=1) AND B_ID = :b%2 ORDER BY code")
        .arg(side)
        .arg(filter);
}

}  // namespace pel::migration

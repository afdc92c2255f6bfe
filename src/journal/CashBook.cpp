#include "journal/CashBook.h"

#include "core/dm/SharedState.h"
#include "journal/Voucher.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include <map>

namespace pel::journal {

using db::Currency;
using db::Params;

namespace {

QVariant textOrNull(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty() ? QVariant() : v;
}

// InputMoto's columns in the order the book reads them.
const QString kCols = QStringLiteral(
    "SNo, Sub_No, hizuke, ACode, AHCode, BCode, BHcode, Okingaku, Ikingaku, tekiyou1, tekiyou2, FlgT");
enum Col { SNo, Sub, Day, A, AH, B, BH, Out, In, T1, T2, Dept };

}  // namespace

QString rowName(int sno, int sub)
{
    return QStringLiteral("%1-%2").arg(sno).arg(sub);
}

CashBook::CashBook(db::Database& aaa, db::Database& www, core::SharedState& st) : aaa_(aaa), www_(www), st_(st) {}

QString CashBook::shownFilter(const CashScope& scope)
{
    if (scope.fundSub.isEmpty()) return QStringLiteral("(AHCode is null or AHCode = '')");
    return QStringLiteral("AHCode = '%1'").arg(QString(scope.fundSub).replace(QLatin1Char('\''), QStringLiteral("''")));
}

void CashBook::load(const CashScope& scope)
{
    const QList<QVariantList> lines = aaa_.rows(
        QStringLiteral("SELECT SNo, Sub_No, hizuke, Lcode, LHcode, Rcode, RHcode, Lkingaku, Rkingaku, tekiyou1, "
                       "tekiyou2, FlgT FROM denpyou1 WHERE COALESCE(FlgT, 0) = ? AND (Lcode = ? OR Rcode = ?) "
                       "AND hizuke >= ? AND hizuke <= ? ORDER BY SNo, Sub_No"),
        {scope.dept, scope.fund, scope.fund, scope.from.toString(Qt::ISODate), scope.to.toString(Qt::ISODate)});
    db::Transaction tx(www_);
    www_.exec(QStringLiteral("DELETE FROM InputMoto"));
    db::Statement ins(www_, QStringLiteral("INSERT INTO InputMoto (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)").arg(kCols));
    for (const QVariantList& l : lines) {
        const QVariant lAmt = l[7], rAmt = l[8];
        if (lAmt.isNull() != rAmt.isNull() || Currency::fromDouble(lAmt.toDouble()) != Currency::fromDouble(rAmt.toDouble()))
            continue;
        const QString lcode = l[3].toString(), rcode = l[5].toString();
        bool receipt = false, payment = false;
        if (lcode != rcode) {
            receipt = lcode == scope.fund;
            payment = !receipt && rcode == scope.fund;
        } else {
            // A transfer between two sub-accounts of the fund: a receipt in the debit
            // sub-account's book, a payment in the credit one's.
            receipt = l[4].toString() == scope.fundSub;
            payment = l[6].toString() == scope.fundSub;
        }
        if (!receipt && !payment) continue;
        QVariantList row(12);
        row[SNo] = l[0];
        row[Sub] = l[1];
        row[Day] = l[2];
        row[T1] = l[9];
        row[T2] = l[10];
        row[Dept] = l[11];
        if (payment) {
            row[A] = l[5];
            row[AH] = l[6];
            row[B] = l[3];
            row[BH] = l[4];
            row[Out] = lAmt;
        }
        if (receipt) {
            row[A] = l[3];
            row[AH] = l[4];
            row[B] = l[5];
            row[BH] = l[6];
            row[In] = lAmt;
        }
        ins.clearBindings();
        ins.bindAll(Params(row));
        ins.exec();
    }
    tx.commit();
    added_.clear();
    newVouchers_.clear();
    failed_ = false;
}

QString CashBook::checkRow(const QVariantList& r, const CashScope&) const
{
    const QString name = rowName(r[SNo].toInt(), r[Sub].toInt());
    const QDate day = QDate::fromString(r[Day].toString(), Qt::ISODate);
    if (!day.isValid() || r[A].toString().isEmpty() || r[B].toString().isEmpty() ||
        (r[Out].isNull() && r[In].isNull()))
        return name + kMsgRowIncomplete;
    if (r[BH].toString() == QLatin1String("???")) return name + kMsgRowBadSubCode;
    if (st_.KisyuDate.isValid() && day < st_.KisyuDate) return name + kMsgRowBeforeKisyu;
    if (!chart::ChartReader::dataFolder(aaa_).contains(r[B].toString()))
        return name + kMsgRowIncomplete;
    return {};
}

QString CashBook::write(const CashScope& scope)
{
    // A locked or view-only year shows its rows for reading: there is nothing to write back.
    if (st_.LockFlg == 1 || st_.MirudakeFlg == 1 || aaa_.isReadOnly()) {
        failed_ = false;
        return {};
    }
    const db::Database::Select sel = www_.selectFrom(QStringLiteral("InputMoto"), shownFilter(scope),
                                                     QStringLiteral("SNo;Sub_No"), kCols.split(QStringLiteral(", ")));
    const QList<QVariantList> rows = www_.rows(sel.sql, sel.params);
    for (const QVariantList& r : rows) {
        if (const QString m = checkRow(r, scope); !m.isEmpty()) {
            failed_ = true;
            return m;
        }
    }

    static const QString update = QStringLiteral(
        "UPDATE denpyou1 SET hizuke = ?, Lcode = ?, LHcode = ?, Rcode = ?, RHcode = ?, Lkingaku = ?, Rkingaku = ?, "
        "tekiyou1 = ?, tekiyou2 = ?, FlgT = ? WHERE SNo = ? AND Sub_No = ?");
    static const QString insert = QStringLiteral(
        "INSERT INTO denpyou1 (hizuke, Lcode, LHcode, Rcode, RHcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2, FlgT, "
        "SNo, Sub_No) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    auto values = [](const QVariantList& r) {
        // A row with both amounts is a receipt: the receipt assignment is applied last and wins.
        const bool receipt = !r[In].isNull();
        const QVariant amount = receipt ? r[In] : r[Out];
        const QVariant amt = Currency::fromDouble(amount.toDouble()).toDouble();
        auto cut = [](const QVariant& t) { return textOrNull(t.isNull() ? t : QVariant(text::leftCp932Bytes(t.toString(), 40))); };
        return receipt ? Params{r[Day], r[A], textOrNull(r[AH]), r[B], textOrNull(r[BH]), amt, amt, cut(r[T1]), cut(r[T2]), r[Dept]}
                       : Params{r[Day], r[B], textOrNull(r[BH]), r[A], textOrNull(r[AH]), amt, amt, cut(r[T1]), cut(r[T2]), r[Dept]};
    };

    std::map<int, int> newNumber;                // provisional → taken new voucher number
    std::map<std::pair<int, int>, std::pair<int, int>> renamed;  // provisional key → written key
    {
        db::Transaction tx(aaa_);
        for (const QVariantList& r : rows) {
            const int sno = r[SNo].toInt(), sub = r[Sub].toInt();
            Params p = values(r);
            if (!isAdded(sno, sub)) {
                Params key = p;
                key.add(sno).add(sub);
                if (aaa_.exec(update, key) == 1) continue;
                // The line went meanwhile: written again as it is shown.
                aaa_.exec(insert, key);
                continue;
            }
            int realSno = sno, realSub = sub;
            if (newVouchers_.count(sno)) {
                auto it = newNumber.find(sno);
                if (it == newNumber.end()) it = newNumber.emplace(sno, NextDenpyoNo(aaa_, scope.dept, st_.HeadPM1)).first;
                realSno = it->second;
            } else {
                realSub = aaa_.scalar(QStringLiteral("SELECT COALESCE(MAX(Sub_No), 0) + 1 FROM denpyou1 WHERE SNo = ?"),
                                      {sno}).toInt();
            }
            if (newVouchers_.count(sno))
                realSub = aaa_.scalar(QStringLiteral("SELECT COALESCE(MAX(Sub_No), 0) + 1 FROM denpyou1 WHERE SNo = ?"),
                                      {realSno}).toInt();
            p.add(realSno).add(realSub);
            aaa_.exec(insert, p);
            renamed[{sno, sub}] = {realSno, realSub};
        }
        tx.commit();
    }
    // The written rows are stored lines from now on, under their numbers.
    if (!renamed.empty()) {
        db::Transaction tx(www_);
        for (const auto& [from, to] : renamed)
            www_.exec(QStringLiteral("UPDATE InputMoto SET SNo = ?, Sub_No = ? WHERE SNo = ? AND Sub_No = ?"),
                      {-to.first, -to.second, from.first, from.second});
        www_.exec(QStringLiteral("UPDATE InputMoto SET SNo = -SNo, Sub_No = -Sub_No WHERE SNo < 0"));
        tx.commit();
        for (const auto& [from, to] : renamed) added_.erase(from);
        for (auto it = newVouchers_.begin(); it != newVouchers_.end();)
            it = newNumber.count(*it) ? newVouchers_.erase(it) : std::next(it);
    }
    failed_ = false;
    return {};
}

int CashBook::highestLine(int sno) const
{
    int high = aaa_.scalar(QStringLiteral("SELECT COALESCE(MAX(Sub_No), 0) FROM denpyou1 WHERE SNo = ?"), {sno}).toInt();
    for (const auto& [s, sub] : added_)
        if (s == sno) high = std::max(high, sub);
    return high;
}

std::pair<int, int> CashBook::append(const CashScope& scope, const QDate& day, int sno, int lastSub)
{
    int sub = lastSub + 1;
    if (sno == 0) {
        sno = NextDenpyoNo(aaa_, scope.dept, st_.HeadPM1);
        // Another new voucher of this showing not yet written holds the number already.
        while (newVouchers_.count(sno)) ++sno;
        newVouchers_.insert(sno);
        sub = 1;
    }
    www_.exec(QStringLiteral("INSERT INTO InputMoto (SNo, Sub_No, hizuke, ACode, AHCode, FlgT) VALUES (?,?,?,?,?,?)"),
              {sno, sub, (day.isValid() ? day : QDate::currentDate()).toString(Qt::ISODate), scope.fund,
               textOrNull(scope.fundSub), scope.dept});
    added_.insert({sno, sub});
    return {sno, sub};
}

void CashBook::remove(int sno, int sub)
{
    if (!isAdded(sno, sub)) {
        db::Transaction tx(aaa_);
        aaa_.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo = ? AND Sub_No = ?"), {sno, sub});
        int k = 0;
        for (const QVariantList& r :
             aaa_.rows(QStringLiteral("SELECT Sub_No FROM denpyou1 WHERE SNo = ? ORDER BY Sub_No"), {sno}))
            aaa_.exec(QStringLiteral("UPDATE denpyou1 SET Sub_No = ? WHERE SNo = ? AND Sub_No = ?"), {++k, sno, r[0]});
        tx.commit();
    }
    added_.erase({sno, sub});
    www_.exec(QStringLiteral("DELETE FROM InputMoto WHERE SNo = ? AND Sub_No = ?"), {sno, sub});
}

CashBalance CashBook::balance(const CashScope& scope) const
{
    QDate kisyu = st_.KisyuDate;
    const QVariant head = aaa_.scalar(QStringLiteral("SELECT \"会計期首\" FROM head LIMIT 1"));
    if (!head.isNull() && QDate::fromString(head.toString(), Qt::ISODate).isValid())
        kisyu = QDate::fromString(head.toString(), Qt::ISODate);

    const bool sub = !scope.fundSub.isEmpty();
    const QVariant opening =
        sub ? aaa_.scalar(QStringLiteral("SELECT \"期首繰越\" FROM Mhojokamoku WHERE kamoku_CD = ? AND hojo_CD = ? AND B_ID = ?"),
                          {scope.fund, scope.fundSub, scope.dept})
            : aaa_.scalar(QStringLiteral("SELECT \"期首繰越\" FROM Mkamoku WHERE code = ? AND B_ID = ?"), {scope.fund, scope.dept});
    auto sum = [&](bool debit, const QDate& from, const QDate& to) {
        Currency total;
        const QString side = debit ? QStringLiteral("L") : QStringLiteral("R");
        QString sql = QStringLiteral("SELECT %1kingaku FROM denpyou1 WHERE %1code = ? AND COALESCE(FlgT, 0) = ? "
                                     "AND hizuke >= ? AND hizuke <= ?").arg(side);
        Params p{scope.fund, scope.dept, from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
        if (sub) {
            sql += QStringLiteral(" AND %1Hcode = ?").arg(side);
            p.add(scope.fundSub);
        }
        db::Query q = aaa_.query(sql, p);
        while (q.next()) total += Currency::fromDouble(q.toDouble(0));
        return total;
    };
    const Currency k = Currency::fromDouble(opening.toDouble());
    const Currency kl = sum(true, kisyu, scope.from.addDays(-1));
    const Currency kr = sum(false, kisyu, scope.from.addDays(-1));
    const Currency l = sum(true, scope.from, scope.to);
    const Currency r = sum(false, scope.from, scope.to);
    return {k + kl - kr, l, r, k + kl + l - kr - r};
}

}  // namespace pel::journal

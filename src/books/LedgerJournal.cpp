#include "books/LedgerJournal.h"

#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace pel::books::ledgerjournal {

using pel::db::Database;
using pel::text::TrimSpaces;

namespace {

const QString kLineSelect = QStringLiteral(
    "SELECT d.SNo, d.Sub_No, d.hizuke, d.Lcode, d.Rcode, d.LHcode, d.RHcode, d.Lkingaku, d.Rkingaku,"
    " d.tekiyou1, d.tekiyou2, d.LflgS, d.RflgS, d.FlgT, d.FlgU, d.FlgV, d.FlgW, d.FlgX FROM denpyou1 AS d");
// The whole period walks the date index, which gives the order too.
const QString kPeriodWhere = QStringLiteral(" WHERE d.hizuke >= ? AND d.hizuke <= ?");
// One account's lines are found through the indexes of both sides (the date is then only a
// filter: the unary plus keeps the planner off the date index, which would walk every line).
const QString kAccountWhere = QStringLiteral(" WHERE +d.hizuke >= ? AND +d.hizuke <= ?");
const QString kLineOrder = QStringLiteral(" ORDER BY d.hizuke, d.SNo, d.Sub_No, d.FlgT");

// Texts that repeat from line to line (codes, dates, descriptions) are made once and shared, so
// that reading a year's journal allocates per distinct text rather than per line.
class TextPool {
public:
    QString text(std::string_view utf8)
    {
        key_.assign(utf8);
        auto it = texts_.find(key_);
        if (it == texts_.end()) it = texts_.emplace(key_, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first;
        return it->second;
    }
    QDate date(std::string_view utf8)
    {
        key_.assign(utf8);
        auto it = dates_.find(key_);
        if (it == dates_.end()) {
            const QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
            it = dates_.emplace(key_, d).first;
        }
        return it->second;
    }

private:
    std::string key_;
    std::unordered_map<std::string, QString> texts_;
    std::unordered_map<std::string, QDate> dates_;
};

}  // namespace

Journal readLines(Database& www, const QString& extraWhere, const pel::db::Params& params)
{
    Journal j;
    for (const auto& r : www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku")))
        j.accountName.insert(r.value(0).toString(), TrimSpaces(r.value(1).toString()));
    for (const auto& r : www.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku")))
        j.subName[r.value(0).toString()].insert(r.value(1).toString(), r.value(2).toString());
    TextPool pool;
    auto st = www.prepare(kLineSelect + (extraWhere.isEmpty() ? kPeriodWhere : kAccountWhere) + extraWhere
                          + kLineOrder);
    st.bindAll(params);
    auto text = [&](int i) { return st.isNull(i) ? QString() : pool.text(st.utf8(i)); };
    while (st.next()) {
        Line& l = j.lines.emplace_back();
        l.SNo = st.toInt(0);
        l.Sub_No = int(st.toInt(1));
        if (!st.isNull(2)) l.hizuke = pool.date(st.utf8(2));
        l.Lcode = text(3);
        l.Rcode = text(4);
        l.LHcode = text(5);
        l.RHcode = text(6);
        l.Lkingaku = st.toCurrency(7);
        l.Rkingaku = st.toCurrency(8);
        l.tekiyou1 = text(9);
        l.tekiyou2 = text(10);
        l.LflgS = st.value(11);
        l.RflgS = st.value(12);
        l.FlgTv = st.value(13);
        l.FlgT = int(st.toInt(13));
        l.FlgU = int(st.toInt(14));
        l.FlgV = int(st.toInt(15));
        l.FlgW = int(st.toInt(16));
        l.FlgXv = st.value(17);
        l.FlgX = int(st.toInt(17));
    }
    return j;
}

bool lineWritten(const Line& l, const LedgerSelection& sel)
{
    const int v = sel.MikessaiFlg == 1 && l.FlgV == 1 ? 1 : 0;
    int u = 0;
    if (sel.SeiriMode == 1) u = l.FlgU == 1 ? 1 : 0;
    else if (sel.SeiriMode == 2) u = l.FlgU == 1 ? 0 : 2;
    return v == 0 && u == 0;
}

QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

QVariant money(Currency c)
{
    return QVariant::fromValue(c.toDouble());
}

}  // namespace pel::books::ledgerjournal

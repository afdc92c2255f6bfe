#include "books/LedgerJournal.h"

#include "platform/db/Database.h"

namespace pel::books::ledgerjournal {

using pel::db::Database;

namespace {

const QString kLineSelect = QStringLiteral(
    "SELECT d.SNo, d.Sub_No, d.hizuke, d.Lcode, d.Rcode, d.LHcode, d.RHcode, d.Lkingaku, d.Rkingaku,"
    " d.tekiyou1, d.tekiyou2, d.LflgS, d.RflgS, d.FlgT, d.FlgU, d.FlgV, d.FlgW, d.FlgX,"
    " KML.\"科目名\", KMR.\"科目名\", HKL.\"補助科目名\", HKR.\"補助科目名\""
    " FROM denpyou1 AS d LEFT JOIN kamoku AS KML ON d.Lcode = KML.code"
    " LEFT JOIN kamoku AS KMR ON d.Rcode = KMR.code"
    " LEFT JOIN hojokamoku AS HKL ON (d.LHcode = HKL.hojo_CD AND d.Lcode = HKL.kamoku_CD)"
    " LEFT JOIN hojokamoku AS HKR ON (d.RHcode = HKR.hojo_CD AND d.Rcode = HKR.kamoku_CD)"
    " WHERE d.hizuke >= ? AND d.hizuke <= ?");
const QString kLineOrder = QStringLiteral(" ORDER BY d.hizuke, d.SNo, d.Sub_No, d.FlgT");

}  // namespace

std::vector<Line> readLines(Database& www, const QString& extraWhere, const pel::db::Params& params)
{
    std::vector<Line> lines;
    auto st = www.prepare(kLineSelect + extraWhere + kLineOrder);
    st.bindAll(params);
    while (st.next()) {
        Line l;
        l.SNo = st.toInt(0);
        l.Sub_No = int(st.toInt(1));
        l.hizuke = st.toDate(2);
        l.Lcode = st.toString(3);
        l.Rcode = st.toString(4);
        l.LHcode = st.toString(5);
        l.RHcode = st.toString(6);
        l.Lkingaku = st.toCurrency(7);
        l.Rkingaku = st.toCurrency(8);
        l.tekiyou1 = st.toString(9);
        l.tekiyou2 = st.toString(10);
        l.LflgS = st.value(11);
        l.RflgS = st.value(12);
        l.FlgTv = st.value(13);
        l.FlgT = int(st.toInt(13));
        l.FlgU = int(st.toInt(14));
        l.FlgV = int(st.toInt(15));
        l.FlgW = int(st.toInt(16));
        l.FlgXv = st.value(17);
        l.FlgX = int(st.toInt(17));
        l.Lname = st.toString(18);
        l.Rname = st.toString(19);
        l.LHname = st.toString(20);
        l.RHname = st.toString(21);
        lines.push_back(std::move(l));
    }
    return lines;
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

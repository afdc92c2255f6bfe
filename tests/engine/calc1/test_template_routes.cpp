// The fund lines that the school's ordinary transactions reach through the installed chart
// templates: each voucher line of the table is routed by the posting rules over the template's
// own accounts and fund lines, and must land where 学校法人会計基準 puts it (資金収支計算書 of
// 別表第一, with the facility donations and subsidies on their own 小科目 for the activity-section
// statement).
#include "engine/FundRules.h"
#include "masters/chart/ChartFixture.h"
#include "masters/chart/ChartTemplate.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace pel;
using pel::db::Currency;
using pel::engine::FundAccount;
using pel::engine::FundLine;
using pel::engine::FundLines;

namespace {

struct Chart {
    QHash<QString, FundAccount> accounts;
    FundLines lines;
    QStringList names;  // by position in lines
};

Chart installed(const peltest::TempDir& tmp, const QString& name)
{
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    db::Database aaa;
    charttest::openEmptyDataFolder(aaa, tmp.sub(QStringLiteral("data"), true));
    chart::CopyTemplateChart(program + QStringLiteral("/KM/") + name, aaa);
    Chart c;
    for (const QVariantList& r : aaa.rows(QStringLiteral(
             "SELECT code, COALESCE(FlgB,0), COALESCE(FlgC,0), COALESCE(FlgG,0), COALESCE(FlgH,0) FROM kamoku"))) {
        FundAccount a;
        a.present = true;
        a.code = r[0].toString();
        a.FlgB = r[1].toInt();
        a.FlgC = r[2].toInt();
        a.FlgG = r[3].toInt();
        a.FlgH = r[4].toInt();
        c.accounts.insert(a.code, a);
    }
    std::vector<FundLine> lines;
    for (const QVariantList& r : aaa.rows(QStringLiteral(
             "SELECT SNo, COALESCE(code,''), COALESCE(FlgC,0), COALESCE(FlgH,0), 科目名 FROM kamoku2 ORDER BY SNo"))) {
        lines.push_back({r[0].toInt(), r[1].toString(), r[2].toInt(), r[3].toInt()});
        c.names.append(r[4].toString());
    }
    c.lines = FundLines(std::move(lines));
    return c;
}

struct Route {
    const char* what;
    const char* debit;   // account codes of the voucher line
    const char* credit;
    const char* debitLine;  // the fund line each side reaches; "" none
    const char* creditLine;
};

// 12010 現金預金 is the fund account of both templates.
const Route kRoutes[] = {
    {"retirement paid out of the provision", "21040", "12010", "退職金支出", ""},
    {"retirement paid directly", "42150", "12010", "退職金支出", ""},
    {"retirement out of the provision left unpaid", "21040", "22040", "退職金支出", "期末未払金"},
    {"provision added", "42140", "21040", "", ""},
    {"land sold", "12010", "11110", "", "施設売却収入"},
    {"building sold", "12010", "11120", "", "施設売却収入"},
    {"structure sold", "12010", "11130", "", "施設売却収入"},
    {"construction in progress sold", "12010", "11180", "", "施設売却収入"},
    {"teaching equipment sold", "12010", "11140", "", "設備売却収入"},
    {"office equipment sold", "12010", "11150", "", "設備売却収入"},
    {"books sold", "12010", "11160", "", "設備売却収入"},
    {"vehicle sold", "12010", "11170", "", "設備売却収入"},
    {"software sold", "12010", "11340", "", "設備売却収入"},
    {"securities sold", "12010", "11350", "", "有価証券売却収入"},
    {"current securities sold", "12010", "12050", "", "有価証券売却収入"},
    {"second-fund specified asset drawn", "12010", "11210", "", "第２号基本金引当特定資産取崩収入"},
    {"third-fund specified asset drawn", "12010", "11220", "", "第３号基本金引当特定資産取崩収入"},
    {"gain on a building", "12010", "61010", "", "施設売却収入"},
    {"gain on a vehicle", "12010", "61020", "", "設備売却収入"},
    {"gain on securities", "12010", "61030", "", "有価証券売却収入"},
    {"vehicle bought", "11170", "12010", "車両支出", ""},
    {"land bought", "11110", "12010", "土地支出", ""},
    {"securities bought", "11350", "12010", "有価証券購入支出", ""},
    {"vehicle scrapped", "62100", "11170", "", ""},
    {"accumulated depreciation on a sale", "11171", "11170", "", ""},
    {"facility donation", "12010", "61110", "", "施設設備寄付金収入"},
    {"facility subsidy", "12010", "61130", "", "施設設備補助金収入"},
    {"special donation", "12010", "41210", "", "特別寄付金収入"},
    {"current subsidy", "12010", "41310", "", "国庫補助金収入"},
    {"tuition received in advance", "12010", "22051", "", "授業料前受金収入"},
    {"entrance fee received in advance", "12010", "22052", "", "入学金前受金収入"},
    {"laboratory fee received in advance", "12010", "22053", "", "実験実習料前受金収入"},
    {"facility fee received in advance", "12010", "22054", "", "施設設備資金前受金収入"},
    {"last year's tuition advance released", "22051", "41010", "前期末前受金", "授業料収入"},
    {"allowance for doubtful receivables", "42410", "12021", "", ""},
    {"receivable written off against the allowance", "12021", "12020", "", ""},
    {"short-term loan repaid", "22010", "12010", "短期借入金返済支出", ""},
    {"short-term loan taken", "12010", "22010", "", "短期借入金収入"},
    {"long-term loan repaid", "21010", "12010", "借入金返済支出", ""},
    {"next instalment moved to short-term", "21010", "22010", "", ""},
    {"school bond due within a year redeemed", "22020", "12010", "学校債返済支出", ""},
    // The bookings above the other way round: a refund or a correction.
    {"gain on a vehicle refunded", "61020", "12010", "設備売却収入", ""},
    {"retirement refunded", "12010", "42150", "", "退職金支出"},
    {"provision reversed", "21040", "42140", "", ""},
    {"scrapping reversed", "11170", "62100", "", ""},
    {"gift in kind reversed", "61120", "11140", "", ""},
    {"depreciation reversed", "11121", "42250", "", ""},
    {"instalment moved back to long-term", "22010", "21010", "", ""},
    {"sale entry reversed on the accumulated depreciation", "11170", "11171", "", ""},
    // A sale booked in two steps, the whole price against the asset ("現金預金 / 車両", above)
    // and then the gain moved off the asset onto its 小科目: the second line moves no money,
    // nor does its correction.
    {"gain moved off a vehicle", "11170", "61020", "", ""},
    {"gain moved back onto a vehicle", "61020", "11170", "", ""},
    {"gain moved off books", "11160", "61020", "", ""},
    {"gain moved back onto books", "61020", "11160", "", ""},
    {"gain moved off a building", "11120", "61010", "", ""},
    {"gain moved back onto a building", "61010", "11120", "", ""},
    {"gain moved off securities", "11350", "61030", "", ""},
    {"gain moved back onto securities", "61030", "11350", "", ""},
};

}  // namespace

TEST(TemplateFundRoutes, OrdinaryTransactionsReachTheirLines)
{
    for (const char* name : {"Data1", "Data2"}) {
        SCOPED_TRACE(name);
        peltest::TempDir tmp;
        const Chart c = installed(tmp, QString::fromLatin1(name));
        const Currency yen = Currency::fromDouble(1000);
        for (const Route& r : kRoutes) {
            SCOPED_TRACE(r.what);
            const QString dr = QString::fromLatin1(r.debit), cr = QString::fromLatin1(r.credit);
            ASSERT_TRUE(c.accounts.contains(dr) && c.accounts.contains(cr));
            const engine::FundRoute route =
                engine::routeFundLine(c.accounts.value(dr), c.accounts.value(cr), yen, yen, c.lines);
            EXPECT_FALSE(route.anyMissing());
            auto lineOf = [&](const engine::FundTarget& t) {
                return t.posted() ? c.names.at(t.line) : QString();
            };
            EXPECT_EQ(lineOf(route.debit), QString::fromUtf8(r.debitLine));
            EXPECT_EQ(lineOf(route.credit), QString::fromUtf8(r.creditLine));
        }
    }
}

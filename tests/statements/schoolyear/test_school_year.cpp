// The statements of the school fixture year (tests/fixtures/school_year) against the lines worked
// out by hand in its README from the school-corporation accounting standard: the funds statement
// of each department and of the corporation, the departmental breakdown, the funds statement by
// activity section, the activity statement, the balance sheet and the basic-fund schedule.
#include "SchoolYear.h"

#include "books/BreakdownPrint.h"
#include "books/ui/Tbumonbetu.h"
#include "core/print/PrintConventions.h"
#include "core/print/ui/ShowWithHead.h"
#include "engine/PeriodRun.h"
#include "migration/opening/OpeningBalances.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportFixtures.h"
#include "statements/kessan/StatementData.h"
#include "statements/kessan/StatementPrint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

using schooltest::Lines;
using pel::engine::PeriodForm;

// Every expected line equals the program's line of the same key; a line the table does not name
// must be 0 (or absent).
void expectLines(const Lines& actual, const std::vector<std::pair<QString, qint64>>& expected, const QString& what)
{
    QStringList wrong;
    Lines named;
    for (const auto& [key, amount] : expected) {
        named[key] = amount;
        if (!actual.contains(key))
            wrong << QStringLiteral("%1: no such line (expected %2)").arg(key).arg(amount);
        else if (actual[key] != amount)
            wrong << QStringLiteral("%1: %2, expected %3").arg(key).arg(actual[key]).arg(amount);
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        if (!named.contains(it.key()) && it.value() != 0)
            wrong << QStringLiteral("%1: %2, expected nothing").arg(it.key()).arg(it.value());
    EXPECT_TRUE(wrong.isEmpty()) << what.toStdString() << "\n  " << wrong.join(QStringLiteral("\n  ")).toStdString();
}

// The funds statement: 法人本部 (1), 高等学校 (2), the corporation (0 = 総額); a small line under
// its middle total as "大科目／小科目". Adjustments signed as they count in the totals.
struct FundLine {
    const char* key;
    qint64 hojin, koukou, total;
};
const FundLine kFunds[] = {
    {"学生生徒等納付金収入", 0, 48'400'000, 48'400'000},
    {"学生生徒等納付金収入／授業料収入", 0, 43'400'000, 43'400'000},
    {"学生生徒等納付金収入／入学金収入", 0, 5'000'000, 5'000'000},
    {"手数料収入", 0, 1'200'000, 1'200'000},
    {"手数料収入／入学検定料収入", 0, 1'200'000, 1'200'000},
    {"寄付金収入", 0, 3'500'000, 3'500'000},
    // The chart shows facility donations and subsidies as small lines of their own beside the
    // standard's 特別寄付金収入 and 国庫補助金収入 (a subdivision the standard allows), so that
    // the statement by activity section can place them under 施設整備等活動; the middle totals
    // are the standard's.
    {"寄付金収入／特別寄付金収入", 0, 1'000'000, 1'000'000},
    {"寄付金収入／施設設備寄付金収入", 0, 2'000'000, 2'000'000},
    {"寄付金収入／一般寄付金収入", 0, 500'000, 500'000},
    {"補助金収入", 0, 17'000'000, 17'000'000},
    {"補助金収入／国庫補助金収入", 0, 2'000'000, 2'000'000},
    {"補助金収入／施設設備補助金収入", 0, 3'000'000, 3'000'000},
    {"補助金収入／地方公共団体補助金収入", 0, 12'000'000, 12'000'000},
    // The books sold in two steps (Nos 37 and 38): the gain moved off the asset is no receipt.
    {"資産売却収入", 700'000, 800'000, 1'500'000},
    {"資産売却収入／設備売却収入", 700'000, 800'000, 1'500'000},
    {"受取利息・配当金収入", 400'000, 0, 400'000},
    {"受取利息・配当金収入／第３号基本金引当特定資産運用収入", 400'000, 0, 400'000},
    {"借入金等収入", 0, 40'000'000, 40'000'000},
    {"借入金等収入／長期借入金収入", 0, 40'000'000, 40'000'000},
    {"前受金収入", 0, 4'000'000, 4'000'000},
    {"前受金収入／入学金前受金収入", 0, 4'000'000, 4'000'000},
    {"その他の収入", 0, 500'000, 500'000},
    {"その他の収入／前期末未収入金収入", 0, 500'000, 500'000},
    {"資金収入調整勘定", 0, -3'400'000, -3'400'000},
    {"資金収入調整勘定／期末未収入金", 0, -400'000, -400'000},
    {"資金収入調整勘定／前期末前受金", 0, -3'000'000, -3'000'000},
    {"前年度繰越支払資金", 10'000'000, 30'000'000, 40'000'000},
    {"収入の部合計", 11'100'000, 142'000'000, 153'100'000},
    {"人件費支出", 1'200'000, 42'300'000, 43'500'000},
    {"人件費支出／教員人件費支出", 0, 30'000'000, 30'000'000},
    {"人件費支出／職員人件費支出", 0, 10'000'000, 10'000'000},
    {"人件費支出／役員報酬支出", 1'200'000, 0, 1'200'000},
    {"人件費支出／退職金支出", 0, 2'300'000, 2'300'000},
    {"教育研究経費支出", 0, 3'300'000, 3'300'000},
    {"教育研究経費支出／消耗品費支出", 0, 800'000, 800'000},
    {"教育研究経費支出／光熱水費支出", 0, 1'700'000, 1'700'000},
    {"教育研究経費支出／旅費交通費支出", 0, 200'000, 200'000},
    {"教育研究経費支出／奨学費支出", 0, 600'000, 600'000},
    {"管理経費支出", 200'000, 700'000, 900'000},
    {"管理経費支出／消耗品費支出", 0, 300'000, 300'000},
    {"管理経費支出／光熱水費支出", 0, 400'000, 400'000},
    {"管理経費支出／旅費交通費支出", 200'000, 0, 200'000},
    {"借入金等利息支出", 0, 300'000, 300'000},
    {"借入金等利息支出／借入金利息支出", 0, 300'000, 300'000},
    {"借入金等返済支出", 0, 4'000'000, 4'000'000},
    {"借入金等返済支出／借入金返済支出", 0, 4'000'000, 4'000'000},
    {"施設関係支出", 0, 60'000'000, 60'000'000},
    {"施設関係支出／建物支出", 0, 60'000'000, 60'000'000},
    {"設備関係支出", 4'000'000, 2'300'000, 6'300'000},
    {"設備関係支出／教育研究用機器備品支出", 0, 1'500'000, 1'500'000},
    {"設備関係支出／図書支出", 0, 800'000, 800'000},  // and none for the gain moved onto the books
    {"設備関係支出／車両支出", 4'000'000, 0, 4'000'000},
    {"資産運用支出", 2'000'000, 5'000'000, 7'000'000},
    {"資産運用支出／第２号基本金引当特定資産繰入支出", 0, 5'000'000, 5'000'000},
    {"資産運用支出／第３号基本金引当特定資産繰入支出", 2'000'000, 0, 2'000'000},
    {"その他の支出", 0, 950'000, 950'000},
    {"その他の支出／前期末未払金支払支出", 0, 800'000, 800'000},
    {"その他の支出／前払金支払支出", 0, 150'000, 150'000},
    {"資金支出調整勘定", 0, -400'000, -400'000},
    {"資金支出調整勘定／期末未払金", 0, -200'000, -200'000},
    {"資金支出調整勘定／前期末前払金", 0, -200'000, -200'000},
    {"翌年度繰越支払資金", 3'700'000, 23'550'000, 27'250'000},
    {"支出の部合計", 11'100'000, 142'000'000, 153'100'000},
};

std::vector<std::pair<QString, qint64>> fundColumn(qint64 FundLine::*column)
{
    std::vector<std::pair<QString, qint64>> out;
    for (const FundLine& l : kFunds) out.emplace_back(QString::fromUtf8(l.key), l.*column);
    return out;
}

// The funds statement by activity section of the corporation: "section／subsection／line", a
// section's 差引 and 調整勘定等 under the section, the results and what follows them by name.
const std::pair<const char*, qint64> kActivitySections[] = {
    {"教育活動による資金収支／収入／学生生徒等納付金収入", 48'400'000},
    {"教育活動による資金収支／収入／手数料収入", 1'200'000},
    {"教育活動による資金収支／収入／特別寄付金収入", 1'000'000},
    {"教育活動による資金収支／収入／一般寄付金収入", 500'000},
    {"教育活動による資金収支／収入／経常費等補助金収入", 14'000'000},
    {"教育活動による資金収支／収入／教育活動資金収入計", 65'100'000},
    {"教育活動による資金収支／支出／人件費支出", 43'500'000},
    {"教育活動による資金収支／支出／教育研究経費支出", 3'300'000},
    {"教育活動による資金収支／支出／管理経費支出", 900'000},
    {"教育活動による資金収支／支出／教育活動資金支出計", 47'700'000},
    {"教育活動による資金収支／差引", 17'400'000},
    {"教育活動による資金収支／調整勘定等", 550'000},
    {"教育活動資金収支差額", 17'950'000},
    {"施設整備等活動による資金収支／収入／施設設備寄付金収入", 2'000'000},
    {"施設整備等活動による資金収支／収入／施設設備補助金収入", 3'000'000},
    {"施設整備等活動による資金収支／収入／施設設備売却収入", 1'500'000},
    {"施設整備等活動による資金収支／収入／施設整備等活動資金収入計", 6'500'000},
    {"施設整備等活動による資金収支／支出／施設関係支出", 60'000'000},
    {"施設整備等活動による資金収支／支出／設備関係支出", 6'300'000},
    {"施設整備等活動による資金収支／支出／第２号基本金引当特定資産繰入支出", 5'000'000},
    {"施設整備等活動による資金収支／支出／施設整備等活動資金支出計", 71'300'000},
    {"施設整備等活動による資金収支／差引", -64'800'000},
    {"施設整備等活動資金収支差額", -64'800'000},
    {"小計", -46'850'000},
    {"その他の活動による資金収支／収入／借入金等収入", 40'000'000},
    {"その他の活動による資金収支／収入／小計", 40'000'000},
    {"その他の活動による資金収支／収入／受取利息・配当金収入", 400'000},
    {"その他の活動による資金収支／収入／その他の活動資金収入計", 40'400'000},
    {"その他の活動による資金収支／支出／借入金等返済支出", 4'000'000},
    {"その他の活動による資金収支／支出／第３号基本金引当特定資産繰入支出", 2'000'000},
    {"その他の活動による資金収支／支出／小計", 6'000'000},
    {"その他の活動による資金収支／支出／借入金等利息支出", 300'000},
    {"その他の活動による資金収支／支出／その他の活動資金支出計", 6'300'000},
    {"その他の活動による資金収支／差引", 34'100'000},
    {"その他の活動資金収支差額", 34'100'000},
    {"支払資金の増減額", -12'750'000},
    {"前年度繰越支払資金", 40'000'000},
    {"翌年度繰越支払資金", 27'250'000},
};

// The activity statement and the balance sheet by account code (残高合計): 法人本部, 高等学校, the
// corporation; the balance sheet's 前年度末 (前残高) of the corporation. 基本金組入額 and its total
// hold the amount incorporated; the form prints the total with △.
struct AccountLine {
    const char* code;
    qint64 hojin, koukou, total;
};
const AccountLine kActivity[] = {
    {"41000", 0, 48'400'000, 48'400'000},   {"41010", 0, 43'400'000, 43'400'000},
    {"41020", 0, 5'000'000, 5'000'000},     {"41100", 0, 1'200'000, 1'200'000},
    {"41110", 0, 1'200'000, 1'200'000},     {"41200", 0, 1'500'000, 1'500'000},
    {"41210", 0, 1'000'000, 1'000'000},     {"41220", 0, 500'000, 500'000},
    {"41300", 0, 14'000'000, 14'000'000},   {"41310", 0, 2'000'000, 2'000'000},
    {"41320", 0, 12'000'000, 12'000'000},   {"41900", 0, 65'100'000, 65'100'000},
    {"42100", 1'200'000, 41'800'000, 43'000'000}, {"42110", 0, 30'000'000, 30'000'000},
    {"42120", 0, 10'000'000, 10'000'000},   {"42130", 1'200'000, 0, 1'200'000},
    {"42140", 0, 1'500'000, 1'500'000},     {"42150", 0, 300'000, 300'000},
    {"42200", 0, 6'900'000, 6'900'000},     {"42210", 0, 800'000, 800'000},
    {"42220", 0, 1'700'000, 1'700'000},     {"42230", 0, 200'000, 200'000},
    {"42240", 0, 600'000, 600'000},         {"42250", 0, 3'600'000, 3'600'000},
    {"42300", 1'200'000, 700'000, 1'900'000}, {"42310", 0, 300'000, 300'000},
    {"42320", 0, 400'000, 400'000},         {"42330", 200'000, 0, 200'000},
    {"42340", 1'000'000, 0, 1'000'000},     {"42900", 2'400'000, 49'400'000, 51'800'000},
    {"42950", -2'400'000, 15'700'000, 13'300'000}, {"51000", 400'000, 0, 400'000},
    {"51010", 400'000, 0, 400'000},         {"51900", 400'000, 0, 400'000},
    {"52100", 0, 300'000, 300'000},         {"52110", 0, 300'000, 300'000},
    {"52900", 0, 300'000, 300'000},         {"52950", 400'000, -300'000, 100'000},
    {"59000", -2'000'000, 15'400'000, 13'400'000}, {"61000", 100'000, 200'000, 300'000},
    {"61020", 100'000, 200'000, 300'000},   {"61100", 0, 5'300'000, 5'300'000},
    {"61110", 0, 2'000'000, 2'000'000},     {"61120", 0, 300'000, 300'000},
    {"61130", 0, 3'000'000, 3'000'000},     {"61900", 100'000, 5'500'000, 5'600'000},
    {"62100", 0, 100'000, 100'000},         {"62900", 0, 100'000, 100'000},
    {"62950", 100'000, 5'400'000, 5'500'000}, {"80000", -1'900'000, 20'800'000, 18'900'000},
    {"87070", 3'500'000, 30'000'000, 33'500'000}, {"87080", 3'500'000, 30'000'000, 33'500'000},
    {"87090", -5'400'000, -9'200'000, -14'600'000}, {"87100", -1'200'000, -25'100'000, -26'300'000},
    {"87200", -6'600'000, -34'300'000, -40'900'000},
};
const AccountLine kBalanceSheet[] = {
    {"11000", 76'200'000, 142'300'000, 218'500'000}, {"11100", 54'200'000, 127'300'000, 181'500'000},
    {"11110", 50'000'000, 0, 50'000'000},         {"11120", 0, 160'000'000, 160'000'000},
    {"11121", 0, -42'600'000, -42'600'000},        {"11140", 0, 10'800'000, 10'800'000},
    {"11141", 0, -6'100'000, -6'100'000},          {"11150", 2'000'000, 0, 2'000'000},
    {"11151", -1'200'000, 0, -1'200'000},          {"11160", 0, 5'200'000, 5'200'000},
    {"11170", 4'000'000, 0, 4'000'000},            {"11171", -600'000, 0, -600'000},
    {"11200", 22'000'000, 15'000'000, 37'000'000}, {"11210", 0, 15'000'000, 15'000'000},
    {"11220", 22'000'000, 0, 22'000'000},          {"12000", 3'700'000, 24'100'000, 27'800'000},
    {"12010", 3'700'000, 23'550'000, 27'250'000},  {"12020", 0, 400'000, 400'000},
    {"12060", 0, 150'000, 150'000},                {"19000", 79'900'000, 166'400'000, 246'300'000},
    {"21000", 0, 37'500'000, 37'500'000},          {"21010", 0, 32'000'000, 32'000'000},
    {"21040", 0, 5'500'000, 5'500'000},            {"22000", 0, 8'200'000, 8'200'000},
    {"22010", 0, 4'000'000, 4'000'000},            {"22040", 0, 200'000, 200'000},
    {"22050", 0, 4'000'000, 4'000'000},            {"22052", 0, 4'000'000, 4'000'000},
    {"29000", 0, 45'700'000, 45'700'000},
    {"31000", 86'500'000, 155'000'000, 241'500'000}, {"31010", 56'000'000, 140'000'000, 196'000'000},
    {"31020", 0, 15'000'000, 15'000'000},          {"31030", 22'000'000, 0, 22'000'000},
    {"31040", 8'500'000, 0, 8'500'000},            {"35000", -6'600'000, -34'300'000, -40'900'000},
    {"39000", 79'900'000, 120'700'000, 200'600'000}, {"39900", 79'900'000, 166'400'000, 246'300'000},
};
const std::pair<const char*, qint64> kOpeningSheet[] = {
    {"11000", 150'800'000}, {"11100", 120'800'000}, {"11110", 50'000'000}, {"11120", 100'000'000},
    {"11121", -40'000'000}, {"11140", 10'000'000},  {"11141", -6'000'000}, {"11150", 2'000'000},
    {"11151", -800'000},    {"11160", 5'000'000},   {"11170", 3'000'000},  {"11171", -2'400'000},
    {"11200", 30'000'000},  {"11210", 10'000'000},  {"11220", 20'000'000}, {"12000", 40'700'000},
    {"12010", 40'000'000},  {"12020", 500'000},     {"12060", 200'000},    {"19000", 191'500'000},
    {"21000", 6'000'000},   {"21040", 6'000'000},   {"22000", 3'800'000},  {"22040", 800'000},
    {"22050", 3'000'000},   {"22051", 3'000'000},   {"29000", 9'800'000},
    {"31000", 208'000'000}, {"31010", 170'000'000},
    {"31020", 10'000'000},  {"31030", 20'000'000},  {"31040", 8'000'000},  {"35000", -26'300'000},
    {"39000", 181'700'000}, {"39900", 191'500'000},
};

std::vector<std::pair<QString, qint64>> accountColumn(const AccountLine* lines, std::size_t n, qint64 AccountLine::*column)
{
    std::vector<std::pair<QString, qint64>> out;
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(QString::fromLatin1(lines[i].code), lines[i].*column);
    return out;
}

// The basic-fund schedule of the corporation: 要組入高, 組入高, 未組入高 of each block's rows;
// kDash where the schedule prints a dash. The amounts withdrawn are compared by size.
constexpr qint64 kDash = -1;
struct FundScheduleLine {
    const char* key;
    qint64 youkumi, kumi, mikumi;
};
const FundScheduleLine kBasicFund[] = {
    {"第１号基本金／前期繰越高", 170'000'000, 170'000'000, 0},
    {"第１号基本金／当期組入高計", 66'600'000, 30'600'000, 36'000'000},
    {"第１号基本金／当期取崩高計", 4'600'000, 4'600'000, 0},
    {"第１号基本金／当期末残高", 232'000'000, 196'000'000, 36'000'000},
    {"第２号基本金／前期繰越高", kDash, 10'000'000, kDash},
    {"第２号基本金／当期組入高計", kDash, 5'000'000, kDash},
    {"第２号基本金／当期取崩高計", kDash, 0, kDash},
    {"第２号基本金／当期末残高", kDash, 15'000'000, kDash},
    {"第３号基本金／前期繰越高", kDash, 20'000'000, kDash},
    {"第３号基本金／当期組入高計", kDash, 2'000'000, kDash},
    {"第３号基本金／当期取崩高計", kDash, 0, kDash},
    {"第３号基本金／当期末残高", kDash, 22'000'000, kDash},
    {"第４号基本金／前期繰越高", 8'000'000, 8'000'000, 0},
    {"第４号基本金／当期組入高計", 500'000, 500'000, 0},
    {"第４号基本金／当期取崩高計", 0, 0, 0},
    {"第４号基本金／当期末残高", 8'500'000, 8'500'000, 0},
    {"合計／前期繰越高", kDash, 208'000'000, 0},
    {"合計／当期組入高計", kDash, 38'100'000, kDash},
    {"合計／当期取崩高計", kDash, 4'600'000, kDash},
    {"合計／当期末残高", kDash, 241'500'000, 36'000'000},
};

class SchoolYearStatements : public schooltest::SchoolYear {
protected:
    void run(int department, PeriodForm form)
    {
        const pel::engine::PeriodResult r = runYear(department, form);
        EXPECT_EQ(pel::engine::findingsText(r), QString()) << "department " << department;
    }
    // The text lines of a prepared print as pdftotext reads its PDF back, blanks as one.
    QStringList pdfLines(pel::report::Report& report, pel::report::QuerySource* query, const QString& name)
    {
        pel::report::Document doc;
        EXPECT_TRUE(pel::core::print::PrepareWithHead(report, query, doc, false));
        const QString pdf = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        EXPECT_TRUE(doc.exportPdf(pdf));
        QStringList out;
        for (const QString& page : reporttest::pdfPages(pdf))
            for (const QString& line : reporttest::plain(page).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty()) out << line.trimmed();
        return out;
    }
    // The first of those lines that starts with `name`, blanks left out of the name.
    static QString lineOf(const QStringList& lines, const QString& name)
    {
        for (const QString& l : lines)
            if (QString(l).remove(QLatin1Char(' ')).startsWith(name)) return l;
        return QString();
    }
    // Amounts of a work table's row by code, in whole yen, from the screen's query.
    QList<qint64> amountsOf(const QString& sql, const QString& code, const QStringList& columns)
    {
        QList<qint64> out;
        for (const QVariantList& r : www().rows(QStringLiteral("SELECT %1 FROM (%2) WHERE code = ?")
                                                    .arg(columns.join(QLatin1Char(',')), sql),
                                                {code}))
            for (const QVariant& v : r) out << pel::db::Currency::fromDouble(v.toDouble()).roundYen();
        return out;
    }
};

}  // namespace

TEST_F(SchoolYearStatements, FundsStatementOfEachDepartmentAndTheCorporation)
{
    const std::pair<int, qint64 FundLine::*> runs[] = {
        {1, &FundLine::hojin}, {2, &FundLine::koukou}, {0, &FundLine::total}};
    for (const auto& [department, column] : runs) {
        SCOPED_TRACE(department);
        run(department, PeriodForm::Kikan);
        expectLines(fundLines(), fundColumn(column), QStringLiteral("資金収支計算書 of department %1").arg(department));
    }
}

TEST_F(SchoolYearStatements, ActivitySectionStatementOfTheCorporation)
{
    run(0, PeriodForm::Kikan);
    std::vector<std::pair<QString, qint64>> expected;
    for (const auto& [key, amount] : kActivitySections) expected.emplace_back(QString::fromUtf8(key), amount);
    expectLines(activityLines(), expected, QStringLiteral("活動区分資金収支計算書"));
}

TEST_F(SchoolYearStatements, ActivityStatementAndBalanceSheetOfEachDepartmentAndTheCorporation)
{
    const std::pair<int, qint64 AccountLine::*> runs[] = {
        {1, &AccountLine::hojin}, {2, &AccountLine::koukou}, {0, &AccountLine::total}};
    for (const auto& [department, column] : runs) {
        SCOPED_TRACE(department);
        run(department, PeriodForm::Kikan);
        Lines activity, sheet;
        const Lines closing = accounts("残高合計");
        for (auto it = closing.cbegin(); it != closing.cend(); ++it)
            (it.key() >= QStringLiteral("40000") ? activity : sheet)[it.key()] = it.value();
        expectLines(activity, accountColumn(kActivity, std::size(kActivity), column),
                    QStringLiteral("事業活動収支計算書 of department %1").arg(department));
        expectLines(sheet, accountColumn(kBalanceSheet, std::size(kBalanceSheet), column),
                    QStringLiteral("貸借対照表 本年度末 of department %1").arg(department));
    }
    Lines opening;
    const Lines before = accounts("前残高");
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() < QStringLiteral("40000")) opening[it.key()] = it.value();
    std::vector<std::pair<QString, qint64>> expected;
    for (const auto& [code, amount] : kOpeningSheet) expected.emplace_back(QString::fromLatin1(code), amount);
    expectLines(opening, expected, QStringLiteral("貸借対照表 前年度末"));
}

TEST_F(SchoolYearStatements, DirectBalanceSheetPrintStraightAfterTheRun)
{
    // 決算書印刷 of the balance sheet by the direct depreciation method straight after the period
    // run, the statements' browser never shown: the print lays out its table WTBL itself (the
    // work folder holds only the chart tools' table of that name), each fixed asset net of the
    // accumulated depreciation below it.
    run(0, PeriodForm::Kikan);
    pel::core::print::OptionValues o(pel::statements::statementPrintOptions());
    o.setIndex(QStringLiteral("RadioGroup6"), 0);  // 減価償却の表示: 直接法
    ASSERT_TRUE(pel::statements::setupStatementPrint(pel::statements::BalanceSheet, o, {}, **dm).has_value());

    const std::map<QString, std::pair<qint64, qint64>> netted = {
        // code: 前残高, 残高合計 of the asset with its accumulated depreciation added in
        {"11120", {100'000'000 - 40'000'000, 160'000'000 - 42'600'000}},
        {"11140", {10'000'000 - 6'000'000, 10'800'000 - 6'100'000}},
        {"11150", {2'000'000 - 800'000, 2'000'000 - 1'200'000}},
        {"11170", {3'000'000 - 2'400'000, 4'000'000 - 600'000}},
    };
    // The accumulated depreciation rows, each added into the asset before it and gone.
    const QStringList accumulated = {QStringLiteral("11121"), QStringLiteral("11141"), QStringLiteral("11151"),
                                     QStringLiteral("11171")};
    std::vector<std::pair<QString, qint64>> closing, opening;
    for (const AccountLine& l : kBalanceSheet) {
        const QString code = QString::fromLatin1(l.code);
        if (accumulated.contains(code)) continue;
        const auto n = netted.find(code);
        closing.emplace_back(code, n == netted.end() ? l.total : n->second.second);
    }
    for (const auto& [code, amount] : kOpeningSheet) {
        const QString c = QString::fromLatin1(code);
        const auto n = netted.find(c);
        if (accumulated.contains(c)) continue;
        opening.emplace_back(c, n == netted.end() ? amount : n->second.first);
    }
    Lines closingRows, openingRows;
    auto q = www().query(QStringLiteral("SELECT code, \"残高合計\", \"前残高\" FROM WTBL WHERE code < '40000' "
                                        "AND COALESCE(FlgA,0) NOT IN (9, 10) ORDER BY code"));
    while (q.next()) {
        closingRows[q.toString(0)] = q.isNull(1) ? 0 : q.toCurrency(1).roundYen();
        openingRows[q.toString(0)] = q.isNull(2) ? 0 : q.toCurrency(2).roundYen();
    }
    expectLines(closingRows, closing, QStringLiteral("貸借対照表 直接法 本年度末"));
    expectLines(openingRows, opening, QStringLiteral("貸借対照表 直接法 前年度末"));
}

TEST_F(SchoolYearStatements, PrintedFormLinesOfTheBalanceSheetAndTheActivityBreakdown)
{
    // The printed text line of a document that starts with `name`, blanks reduced to one.
    auto printedLine = [](const pel::report::Document& doc, const QString& name) {
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const QString& line : doc.pageText(p).split(QLatin1Char('\n')))
                if (line.simplified().startsWith(name)) return line.simplified();
        return QString();
    };
    // 貸借対照表 (別表第三): 繰越収支差額 heads 翌年度繰越収支差額, both △40,900,000 at the end and
    // △26,300,000 a year before, on the browser's tab and in the print.
    run(0, PeriodForm::Kikan);
    QStringList tab;
    for (const QVariantList& r : www().rows(pel::statements::browserBalanceSheetSql(www())))
        if (r.value(0).toString().startsWith(QStringLiteral("3")))
            tab << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString();
    EXPECT_EQ(tab.mid(tab.indexOf(QStringLiteral("35000|繰越収支差額")), 3),
              (QStringList{"35000|繰越収支差額", "35000 |翌年度繰越収支差額", "39000|純資産の部合計"}));
    const Lines closing = [&] {
        Lines out;
        auto q = www().query(QStringLiteral("SELECT code, \"残高合計\", \"前残高\" FROM ") +
                             pel::statements::balanceSheetRows(www(), QStringLiteral("kamoku")) +
                             QStringLiteral(" WHERE code LIKE '35000%'"));
        while (q.next()) out[q.toString(0) + QStringLiteral("/") + QString::number(q.toCurrency(2).roundYen())] =
            q.toCurrency(1).roundYen();
        return out;
    }();
    EXPECT_EQ(closing, (Lines{{"35000/-26300000", -40'900'000}, {"35000 /-26300000", -40'900'000}}));
    for (int method : {0, 1}) {  // 減価償却の表示: 直接法, 間接法
        SCOPED_TRACE(method);
        pel::core::print::OptionValues o(pel::statements::statementPrintOptions());
        o.setIndex(QStringLiteral("RadioGroup6"), method);
        auto job = pel::statements::setupStatementPrint(pel::statements::BalanceSheet, o, {}, **dm);
        ASSERT_TRUE(job.has_value());
        pel::report::Document doc;
        ASSERT_TRUE(pel::core::print::PrepareWithHead(*job->report, job->query.get(), doc, false));
        EXPECT_EQ(printedLine(doc, QStringLiteral("翌年度繰越収支差額")), QStringLiteral("翌年度繰越収支差額 △40,900,000 △26,300,000 △14,600,000"));
    }

    // 事業活動収支内訳表 (第六号様式): 基本金組入額合計 is taken off, printed with △ in every
    // column (法人本部, 高等学校, 合計); 当年度収支差額 keeps its own sign.
    run(0, PeriodForm::Kikan3C);
    pel::core::print::OptionValues b(pel::books::breakdownPrintOptions());
    pel::books::BreakdownPrintJob breakdown = pel::books::setupBreakdownPrint(pel::books::BdActivity, false, b, **dm);
    pel::report::Document doc;
    ASSERT_TRUE(pel::core::print::PrepareWithHead(*breakdown.report, breakdown.query.get(), doc, false));
    EXPECT_EQ(printedLine(doc, QStringLiteral("基本金組入額合計")),
              QStringLiteral("基本金組入額合計 △3,500,000 △30,000,000 △33,500,000"));
    EXPECT_EQ(printedLine(doc, QStringLiteral("当年度収支差額")),
              QStringLiteral("当年度収支差額 △5,400,000 △9,200,000 △14,600,000"));
}

TEST_F(SchoolYearStatements, CarriedBalanceLineAndTheFundIncorporatedOnEveryScreenAndPrint)
{
    // 翌年度繰越収支差額 under 繰越収支差額 (△40,900,000 at the end, △26,300,000 a year before) in
    // 印刷Ｂ; 基本金組入額合計 and 基本金組入額 taken off the balance (33,500,000) with their sign on
    // the browser's activity tab, as the prints show them with △.
    run(0, PeriodForm::Kikan);
    pel::core::print::OptionValues o(pel::statements::statementPrintOptions());
    auto sub = pel::statements::setupSubAccountPrint(pel::statements::BalanceSheet, o, **dm);
    ASSERT_TRUE(sub.has_value());
    const QStringList printB = pdfLines(*sub->report, sub->query.get(), QStringLiteral("printB"));
    EXPECT_TRUE(lineOf(printB, QStringLiteral("翌年度繰越収支差額")).contains(QStringLiteral("△40,900,000")))
        << printB.join(QLatin1Char('\n')).toStdString();
    const QString activity = pel::statements::browserActivitySql(www());
    const QStringList closing{QStringLiteral("\"残高合計\"")};
    EXPECT_EQ(amountsOf(activity, QStringLiteral("87070"), closing), QList<qint64>{-33'500'000});
    EXPECT_EQ(amountsOf(activity, QStringLiteral("87080"), closing), QList<qint64>{-33'500'000});
    EXPECT_EQ(amountsOf(activity, QStringLiteral("87200"), closing), QList<qint64>{-40'900'000});
    EXPECT_EQ(amountsOf(activity, QStringLiteral("80000"), closing), QList<qint64>{18'900'000});

    // 部門別集計: the 貸借対照表統括表 tab and its print carry the line in each department's
    // column (法人本部, 高等学校, 総額); the activity tab shows the fund incorporated with its sign.
    run(0, PeriodForm::Kikan3C);
    const QStringList departments{QStringLiteral("\"部門1\""), QStringLiteral("\"部門2\""), QStringLiteral("kei")};
    EXPECT_EQ(amountsOf(pel::books::breakdownTabSql(www(), 0), QStringLiteral("35000 "), departments),
              (QList<qint64>{-6'600'000, -34'300'000, -40'900'000}));
    EXPECT_EQ(amountsOf(pel::books::breakdownTabSql(www(), 1), QStringLiteral("87070"), departments),
              (QList<qint64>{-3'500'000, -30'000'000, -33'500'000}));
    pel::core::print::OptionValues b(pel::books::breakdownPrintOptions());
    pel::books::BreakdownPrintJob sheet = pel::books::setupBreakdownPrint(pel::books::BdBalanceSheet, false, b, **dm);
    const QStringList printed = pdfLines(*sheet.report, sheet.query.get(), QStringLiteral("breakdownBS"));
    EXPECT_EQ(lineOf(printed, QStringLiteral("翌年度繰越収支差額")),
              QStringLiteral("翌年度繰越収支差額 △6,600,000 △34,300,000 △40,900,000"))
        << printed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SchoolYearStatements, DirectMethodDeductsAndNotesWhatItDeducted)
{
    // 直接法: each fixed asset net of its accumulated depreciation and the receivables net of the
    // allowance, none of them on a line of its own, and the notes name both totals: the
    // depreciation 42,600,000 + 6,100,000 + 1,200,000 + 600,000 at the end; an allowance of
    // 100,000 set against 未収入金 400,000 (500,000 a year before) for this print. The year's
    // provision 徴収不能引当金繰入額 (42410, 100,000 on the activity statement) shares the words of
    // the allowance's name: it is neither deducted nor counted in the allowance's total.
    run(0, PeriodForm::Kikan);
    www().exec(QStringLiteral("UPDATE kamoku SET \"残高合計\" = -100000, \"差異\" = -100000 WHERE code = '12021'"));
    www().exec(QStringLiteral("UPDATE kamoku SET \"残高合計\" = 100000, \"差異\" = 100000 WHERE code = '42410'"));
    ASSERT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE code = '42410'")).toInt(), 1);
    pel::core::print::OptionValues o(pel::statements::statementPrintOptions());
    o.setIndex(QStringLiteral("RadioGroup6"), 0);  // 減価償却の表示: 直接法
    auto job = pel::statements::setupStatementPrint(pel::statements::BalanceSheet, o, {}, **dm);
    ASSERT_TRUE(job.has_value());
    const QStringList lines = pdfLines(*job->report, job->query.get(), QStringLiteral("direct"));
    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_EQ(lineOf(lines, QStringLiteral("未収入金")).remove(QLatin1Char(' ')), QStringLiteral("未収入金300,000500,000△200,000"))
        << all.toStdString();
    EXPECT_EQ(lineOf(lines, QStringLiteral("建物")).remove(QLatin1Char(' ')), QStringLiteral("建物117,400,00060,000,00057,400,000"));
    for (const char* alone : {"徴収不能引当金△", "建物減価償却累計額"})
        EXPECT_EQ(lineOf(lines, QString::fromUtf8(alone)), QString()) << alone;
    EXPECT_TRUE(lines.contains(QStringLiteral("減価償却額の累計額の合計額 50,500,000円"))) << all.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("徴収不能引当金の合計額 100,000円"))) << all.toStdString();
}

TEST_F(SchoolYearStatements, BreakdownByDepartment)
{
    // 資金収支内訳表 and the account rows of the breakdown (活動 and the balance sheet at the end).
    run(0, PeriodForm::Kikan3C);
    struct Column {
        const char* field;
        qint64 FundLine::*fund;
        qint64 AccountLine::*account;
    };
    const Column columns[] = {{"部門1", &FundLine::hojin, &AccountLine::hojin},
                              {"部門2", &FundLine::koukou, &AccountLine::koukou},
                              {"kei", &FundLine::total, &AccountLine::total}};
    for (const Column& c : columns) {
        const QString field = QString::fromUtf8(c.field);
        expectLines(breakdownFundLines(field), fundColumn(c.fund), QStringLiteral("資金収支内訳表, column ") + field);
        Lines activity, sheet;
        const Lines rows = breakdownAccounts(field);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            (it.key() >= QStringLiteral("40000") ? activity : sheet)[it.key()] = it.value();
        expectLines(activity, accountColumn(kActivity, std::size(kActivity), c.account),
                    QStringLiteral("事業活動収支内訳表, column ") + field);
        expectLines(sheet, accountColumn(kBalanceSheet, std::size(kBalanceSheet), c.account),
                    QStringLiteral("内訳表 balance-sheet rows, column ") + field);
    }
}

TEST_F(SchoolYearStatements, BasicFundScheduleOfTheCorporation)
{
    run(0, PeriodForm::Kikan);
    const auto actual = basicFundRows();
    QStringList wrong;
    QStringList named;
    for (const FundScheduleLine& l : kBasicFund) {
        const QString key = QString::fromUtf8(l.key);
        named << key;
        const bool withdrawn = key.endsWith(QStringLiteral("当期取崩高計"));
        const bool zero = l.youkumi <= 0 && l.kumi <= 0 && l.mikumi <= 0;
        if (!actual.contains(key)) {
            if (!zero) wrong << key + QStringLiteral(": no such row");
            continue;
        }
        const auto& row = actual[key];
        const std::pair<const char*, std::pair<qint64, std::optional<qint64>>> cells[] = {
            {"要組入高", {l.youkumi, row.youkumi}}, {"組入高", {l.kumi, row.kumi}}, {"未組入高", {l.mikumi, row.mikumi}}};
        for (const auto& [column, pair] : cells) {
            const auto& [want, got] = pair;
            if (want == kDash) continue;
            const qint64 value = got.value_or(0);
            if ((withdrawn ? std::llabs(value) : value) != want)
                wrong << QStringLiteral("%1 %2: %3, expected %4").arg(key, QString::fromUtf8(column)).arg(value).arg(want);
        }
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (named.contains(it.key())) continue;
        for (const auto& v : {it->youkumi, it->kumi, it->mikumi})
            if (v.value_or(0) != 0) wrong << it.key() + QStringLiteral(": a row the schedule should not hold");
    }
    EXPECT_TRUE(wrong.isEmpty()) << "基本金明細表\n  " << wrong.join(QStringLiteral("\n  ")).toStdString();
}

TEST_F(SchoolYearStatements, OpeningLevelTotalsOfEachDepartment)
{
    // 繰越金設定's total rows of each input department after the openings were typed: every total
    // the sum of the posting rows under it in the chart's hierarchy.
    struct Case {
        int department;
        qint64 side;  // 借方合計 = 貸方合計 = 資産の部合計
        std::vector<std::pair<QString, qint64>> totals;
    };
    const Case cases[] = {
        {1, 81'800'000, {{"11000", 71'800'000}, {"11100", 51'800'000}, {"11200", 20'000'000}, {"11300", 0},
             {"12000", 10'000'000}, {"19000", 81'800'000}, {"21000", 0}, {"22000", 0}, {"29000", 0},
             {"31000", 83'000'000}, {"39000", 81'800'000}, {"39900", 81'800'000}}},
        {2, 109'700'000, {{"11000", 79'000'000}, {"11100", 69'000'000}, {"11200", 10'000'000}, {"11300", 0},
             {"12000", 30'700'000}, {"19000", 109'700'000}, {"21000", 6'000'000}, {"22000", 3'800'000},
             {"22050", 3'000'000}, {"29000", 9'800'000}, {"31000", 125'000'000}, {"39000", 99'900'000}, {"39900", 109'700'000}}},
    };
    for (const Case& c : cases) {
        Lines totals;
        auto q = aaa().query(QStringLiteral("SELECT code, \"期首繰越\" FROM Mkamoku WHERE B_ID = ? AND code < '40000' "
                                            "AND COALESCE(FlgA,0) BETWEEN 1 AND 5"),
                             {c.department});
        while (q.next()) totals[q.toString(0)] = q.isNull(1) ? 0 : q.toCurrency(1).roundYen();
        expectLines(totals, c.totals, QStringLiteral("繰越金設定 of department %1").arg(c.department));
        const pel::migration::OpeningSums sums = pel::migration::SumOpeningBalances(aaa(), c.department);
        EXPECT_EQ(sums.debit.roundYen(), c.side) << "借方合計 of department " << c.department;
        EXPECT_EQ(sums.credit.roundYen(), c.side) << "貸方合計 of department " << c.department;
    }
}

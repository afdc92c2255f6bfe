// The chart check's table: on both installed templates it lists the links reviewed by hand, and
// link numbers above 20 take over from the code matches.
#include "masters/chart/ChartFixture.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/tools/ChartTools.h"
#include "masters/tools/ToolsFixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace pel;
using toolstest::addAccount;
using toolstest::addLine;
using toolstest::dump;

namespace {

// For each installed template, the check runs over that template's accounts into a fresh work
// folder. The rows with FlgA 0 must then match that template's hand-reviewed list file, line for
// line.
TEST(ChartToolsCheck, TemplatesGiveTheReviewedLinks) {
    peltest::TempDir tmp;
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    for (const char* name : {"Data1", "Data2"}) {
        SCOPED_TRACE(name);
        db::Database tpl, work;
        tpl.open(program + QStringLiteral("/KM/") + QString::fromLatin1(name));
        work.open(tmp.sub(QStringLiteral("work"), true));
        // CalcM() is reached anew on each call, so the databases set here stay with it until
        // cleared. They are cleared again before tpl and work go out of scope at the end of the
        // pass.
        chart::CalcM().setDatabases(&tpl, &work);
        chart::CalcM().kamokuCHK();
        chart::CalcM().setDatabases(nullptr, nullptr);

        // The reviewed list names each line by "SNo name"; the check table holds code and name.
        QStringList expected;
        // The reviewed lines carry a line number after ": " or ", ". The replacement keeps the
        // separator and drops the number, so "L: 200 rent" becomes "L: rent".
        const QRegularExpression sno(QStringLiteral("(: |, )\\d+ "));
        for (QString line : charttest::sourceLines(QStringLiteral("tests/fixtures/chart/links_%1.txt").arg(QString::fromLatin1(name))))
            expected << line.replace(sno, QStringLiteral("\\1"));
        const QStringList actual = dump(work, QStringLiteral(
            "SELECT code || ' ' || kamoku || ' | L: ' || coalesce(kamokuL, '-') || ' | R: ' || coalesce(kamokuR, '-')"
            " FROM WTBL WHERE FlgA = 0 ORDER BY code"));
        EXPECT_EQ(actual, expected);
        // Every template account gets a check row, also those with a FlgA other than 0, which the
        // comparison above leaves out.
        EXPECT_EQ(work.rowCount(QStringLiteral("WTBL")), tpl.rowCount(QStringLiteral("kamoku")));
    }
}

TEST(ChartToolsCheck, LinkNumbersReplaceCodeMatches) {
    toolstest::Folders f;
    addAccount(f.aaa, QStringLiteral("12000"), QStringLiteral("教育／寄付金"), 0, 2, 1, 0, 25);
    addAccount(f.aaa, QStringLiteral("13000"), QStringLiteral("雑費"), 0, 2, 0, 0, 0);
    addAccount(f.aaa, QStringLiteral("14000"), QStringLiteral("合計"), 3, 2, 0, 0, 25);
    addAccount(f.aaa, QStringLiteral("15000"), QStringLiteral("未設定"), -1, 2, 0, 0, 0);
    addLine(f.aaa, 100, QStringLiteral("12000"), QStringLiteral("own receipt"), 0, 1);
    addLine(f.aaa, 200, QStringLiteral("12000"), QStringLiteral("own payment"), 0, 0);
    addLine(f.aaa, 300, QStringLiteral("12500"), QStringLiteral("linked receipt"), 0, 1, 0, 25);
    addLine(f.aaa, 400, QStringLiteral("13000"), QStringLiteral("雑支出"), 0, 0);
    addLine(f.aaa, 500, QStringLiteral("15000"), QStringLiteral("unset line"), 0, 0);
    // An old check table of another layout is replaced.
    f.www.exec(QStringLiteral("CREATE TABLE WTBL (x INTEGER)"));
    chart::kamokuCHK(f.aaa, f.www);
    EXPECT_EQ(dump(f.www, QStringLiteral("SELECT code, kamoku, FlgA, FlgH, codeL, kamokuL, LFlgC, codeR, kamokuR, RFlgH"
                                         " FROM WTBL ORDER BY code")),
              (QStringList{"12000|寄付金|0|25|12000|own payment|0|12500|linked receipt|25",
                           "13000|雑費|0|0|13000|雑支出|0|∅|∅|∅", "14000|合計|3|25|∅|∅|∅|∅|∅|∅",
                           "15000|未設定|0|0|∅|∅|∅|∅|∅|∅"}));
}

}  // namespace

// The golden check of both chart templates, built through the installer step and copied into an
// empty data folder: every code, flag and role the programme relies on, with the rule relying on
// it; a clean chart check; the account → fund-line links against a list reviewed by hand; and the
// non-fund accounts against the template's README.
#include "ChartFixture.h"

#include "masters/chart/ChartCheck.h"
#include "masters/chart/ChartRules.h"
#include "masters/chart/ChartTemplate.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace pel;

namespace {

struct Template {
    const char* name;
    peltest::TempDir tmp;
    QString dataFolder;
};

// Installs the templates into a fresh program folder and copies `name` into a new data folder.
void prepare(db::Database& aaa, const peltest::TempDir& tmp, const QString& name) {
    // The program folder holds both templates, so the installer step runs on both even though only
    // `name` is copied.
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    charttest::openEmptyDataFolder(aaa, tmp.sub(QStringLiteral("data"), true));
    // The template is copied by its path under KM, not by taking the first of templateFolders, so
    // each template can be chosen by name.
    chart::CopyTemplateChart(program + QStringLiteral("/KM/") + name, aaa);
}

// Every golden test runs once for each template, with a fresh temporary folder and database each
// time.
const char* const kTemplates[] = {"Data1", "Data2"};

// One fact of a template: the value of `column` in the row `where` selects, and the rule that
// relies on it. An expected value of -1 stands for NULL.
struct Fact {
    // Table the fact is read from.
    const char* table;
    // An SQL condition placed verbatim after WHERE; it must select exactly one row, or the fact
    // fails.
    const char* where;
    // A column name or an expression such as COUNT(*); a count fact always returns one row, so it
    // checks the count itself.
    const char* column;
    int expected;
    // Used as the trace text, so a failing fact is reported with the rule that relies on it.
    const char* rule;
};

// Rows are grouped by statement; both templates must satisfy every fact, so a fact true in only
// one template does not belong here.
const Fact kFacts[] = {
    // balance sheet
    {"kamoku", "code='12010'", "FlgG", 1, "12010 現金預金: 資金科目, the cash book and the slips"},
    {"kamoku", "code='12010'", "FlgH", 10, "12010 現金預金: fund group of #0020 and #1020"},
    {"kamoku", "code='12020'", "FlgH", 11, "12020 未収入金: debit posts to -1011 期末未収入金"},
    {"kamoku", "code='12060'", "FlgH", 12, "12060 前払金: credit posts to -0020 前期末前払金"},
    {"kamoku", "code='22040'", "FlgH", 13, "22040 未払金: credit posts to -0011 期末未払金"},
    {"kamoku", "code='22050'", "FlgA", 1, "22050 前受金: middle total over 22051-22054"},
    {"kamoku", "code between '22051' and '22054' and FlgA=0 and FlgE=1 and FlgH=14", "COUNT(*)", 4,
     "22051-22054 授業料 / 入学金 / 実験実習料 / 施設設備資金前受金: a debit posts to -1020 前期末前受金"},
    {"kamoku", "code='12021'", "FlgC", 0,
     "12021 徴収不能引当金: a debit-side row under 12020 未収入金, its credit balance deducted from 流動資産"},
    {"kamoku", "code='22030'", "FlgH", 18, "22030 手形債務: credit posts to -0012 期末手形債務"},
    {"kamoku", "code='21010'", "FlgH", 210, "21010 長期借入金: borrowing-source ranges of the sub-account screen"},
    {"kamoku", "code='22010'", "FlgH", 220, "22010 短期借入金: borrowing-source ranges of the sub-account screen"},
    {"kamoku", "code='21010'", "FlgD", 1, "21010 長期借入金: lenders as sub-accounts"},
    {"kamoku", "code='22010'", "FlgD", 1, "22010 短期借入金: lenders as sub-accounts"},
    {"kamoku", "code='11000'", "FlgA", 3, "11000 固定資産: major total before its members"},
    {"kamoku", "code='11100'", "FlgA", 2, "11100 有形固定資産: 固定資産明細表 (code<'12000' and FlgA<=2)"},
    {"kamoku", "code='11200'", "FlgA", 2, "11200 特定資産: 固定資産明細表"},
    {"kamoku", "code='11300'", "FlgA", 2, "11300 その他の固定資産: 固定資産明細表"},
    {"kamoku", "code='12000'", "FlgA", 3, "12000 流動資産: from 12000 on, outside the fixed-asset schedule"},
    {"kamoku", "code='19000'", "FlgA", 4, "19000 資産の部合計: last debit-side block total, start of level 5"},
    {"kamoku", "code='19000'", "FlgC", 0, "19000 資産の部合計: debit side"},
    {"kamoku", "code='29000'", "FlgA", 4, "29000 負債の部合計: last credit-side block total below 30000"},
    {"kamoku", "code='29000'", "FlgC", 1, "29000 負債の部合計: credit side"},
    {"kamoku", "code='39900'", "FlgA", 5, "39900 負債及び純資産の部合計: grand total"},
    {"kamoku", "code='31000'", "FlgA", 1, "31000 基本金: 基本金明細表 total over 31010-31040"},
    {"kamoku", "code='31010'", "FlgD", 1, "31010 第１号基本金: 基本金明細表 組入高 / 未組入高 sub-accounts"},
    {"kamoku", "code='31010'", "FlgE", 1, "31010 第１号基本金: member of 31000"},
    {"kamoku", "code='31020'", "FlgD", 1, "31020 第２号基本金: 基本金明細表"},
    {"kamoku", "code='31030'", "FlgD", 1, "31030 第３号基本金: 基本金明細表"},
    {"kamoku", "code='31040'", "FlgD", 1, "31040 第４号基本金: 基本金明細表 組入高 / 未組入高 sub-accounts"},
    {"kamoku", "FlgG=110", "code", 35000, "繰越収支差額: carry-forward line of the balance sheet"},
    {"kamoku", "code='35000'", "FlgA", 0, "35000 繰越収支差額: posting row"},
    {"kamoku", "code='35000'", "FlgC", 1, "35000 繰越収支差額: credit side"},
    // activity statement
    {"kamoku", "code='40000'", "FlgA", 10, "40000 教育活動収支: section heading"},
    {"kamoku", "code='40010'", "FlgA", 9, "40010 事業活動収入の部: subsection heading"},
    {"kamoku", "code='50000'", "FlgA", 10, "50000 教育活動外収支: section heading"},
    {"kamoku", "code='60000'", "FlgA", 10, "60000 特別収支: section heading"},
    {"kamoku", "code='41900'", "FlgA", 4, "41900 教育活動収入計: block total"},
    {"kamoku", "code='42950'", "FlgA", 6, "42950 教育活動収支差額: difference total"},
    {"kamoku", "code='59000'", "FlgA", 7, "59000 経常収支差額: level 7 since the start"},
    {"kamoku", "code='70000'", "FlgG", 991, "70000 予備費: reserve line of the activity statement"},
    {"kamoku", "code='80000'", "FlgA", 8, "80000 基本金組入前当年度収支差額"},
    {"kamoku", "code='87070'", "FlgA", 3, "87070 基本金組入額合計: total before its member, printed even with FlgG 999"},
    {"kamoku", "code='87080'", "FlgD", 1, "87080 基本金組入額: items of 第１号基本金 as sub-accounts"},
    {"kamoku", "code='87090'", "FlgA", 8, "87090 当年度収支差額"},
    {"kamoku", "FlgG=112", "code", 87100, "前年度繰越収支差額: opening figure from the 110 line"},
    {"kamoku", "code='87130'", "FlgA", 0, "87130 基本金取崩額: decides 当期組入高 / 当期取崩高 of 基本金明細表"},
    {"kamoku", "FlgG=111", "code", 87200, "翌年度繰越収支差額: compared with the 110 line"},
    {"kamoku", "code='87200'", "FlgA", 8, "87200 翌年度繰越収支差額: level 8"},
    // sub-accounts
    {"hojokamoku", "kamoku_CD='31010' and hojo_CD='100'", "COUNT(*)", 1, "31010/100: 基本金明細表 組入高"},
    {"hojokamoku", "kamoku_CD='31010' and hojo_CD='150'", "COUNT(*)", 1, "31010/150: 基本金明細表 当期の未組入"},
    {"hojokamoku", "kamoku_CD='31010' and hojo_CD='200'", "COUNT(*)", 1, "31010/200: 基本金明細表 未組入高"},
    {"hojokamoku", "kamoku_CD='31010' and hojo_CD='999'", "COUNT(*)", 1, "31010/999: 基本金明細表 要組入高"},
    {"hojokamoku", "kamoku_CD='31040' and hojo_CD='100'", "COUNT(*)", 1, "31040/100: 基本金明細表 組入高"},
    {"hojokamoku", "kamoku_CD='31040' and hojo_CD='200'", "COUNT(*)", 1, "31040/200: 基本金明細表 未組入高"},
    {"hojokamoku", "kamoku_CD='87080' and hojo_CD in ('100','200','300','400','999')", "COUNT(*)", 5,
     "87080/100-400, 999: not items of 基本金明細表"},
    {"hojokamoku", "kamoku_CD='21010' and hojo_CD in ('101','201','301')", "COUNT(*)", 3,
     "21010/101, 201, 301: 公的金融機関, 市中金融機関, その他"},
    // fund lines
    {"kamoku2", "code='#1020'", "FlgG", 998, "#1020 前年度繰越支払資金: struck through when its difference is 0"},
    {"kamoku2", "code='#1020'", "FlgC", 1, "#1020 前年度繰越支払資金: receipt line"},
    {"kamoku2", "code='#0020'", "FlgC", 0, "#0020 翌年度繰越支払資金: payment line"},
    {"kamoku2", "code='-1011'", "FlgC", 1, "-1011 期末未収入金: receipt side"},
    {"kamoku2", "code='-1020'", "FlgC", 1, "-1020 前期末前受金: receipt side"},
    {"kamoku2", "code='-0011'", "FlgC", 0, "-0011 期末未払金: payment side"},
    {"kamoku2", "code='-0012'", "FlgC", 0, "-0012 期末手形債務: payment side"},
    {"kamoku2", "code='-0020'", "FlgC", 0, "-0020 前期末前払金: payment side"},
    {"kamoku2", "FlgG=991", "code", 70000, "予備費: reserve line of the fund statement"},
    {"kamoku2", "FlgG=500", "COUNT(*)", 1, "人件費支出: total of 人件費支出内訳表"},
    {"kamoku2", "FlgG between 501 and 510", "COUNT(*)", 4, "人件費支出内訳表 lines"},
    {"kamoku2", "FlgH=1", "COUNT(*)", 3, "wage ledger lines: 教員人件費支出, 職員人件費支出, 役員報酬支出"},
    {"kamoku2", "FlgC=1 and SNo > (SELECT MIN(SNo) FROM kamoku2 WHERE FlgC=0)", "COUNT(*)", 0,
     "receipts before payments"},
    {"kamoku2", "code='#1020'", "FlgM", 600, "#1020 tied to 前年度繰越支払資金 of the activity-section statement"},
    {"kamoku2", "SNo=350", "FlgA", 1, "350 前受金収入: 大科目 over the 小科目 of 別表第一"},
    {"kamoku2", "code between '22051' and '22054' and SNo between 351 and 359 and FlgE=1 and FlgM=170", "COUNT(*)", 4,
     "前受金収入's four 小科目: fed by 22051-22054, tied to 教育活動's 調整勘定等"},
    // statement by activity section
    {"kamoku3", "ID=170", "FlgA", 0, "ID 170 調整勘定等: receipts less payments of its fund lines"},
    {"kamoku3", "ID=10", "FlgA", 10, "ID 10 教育活動による資金収支: section heading"},
    {"kamoku3", "ID=340", "FlgA", 8, "ID 340 小計: running difference, masked"},
    {"kamoku3", "ID=590", "FlgA", 8, "ID 590 支払資金の増減額"},
    {"kamoku3", "ID=600", "FlgC", 1, "ID 600 前年度繰越支払資金: receipt detail"},
    {"kamoku3", "ID=610", "FlgA", 8, "ID 610 翌年度繰越支払資金"},
};

// Builds the query of one fact, e.g. table kamoku, where code='12010', column FlgH gives "SELECT
// FlgH FROM kamoku WHERE code='12010'".
QString sqlFor(const Fact& f) {
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(QString::fromLatin1(f.column), QString::fromLatin1(f.table), QString::fromUtf8(f.where));
}

// The chart check's link list: every posting account with the payment line (L) and the receipt
// line (R) it feeds. As the chart check prints it, a line of the account's link number takes the
// place of the line of its code on the same side, and the code's line stays where the link number
// has none (an asset bought through its own line and sold through the shared sale line).
QStringList linkList(db::Database& aaa) {
    const QList<chart::ChartRow> accounts = chart::loadKamoku(aaa);
    const QList<chart::ChartRow> lines = chart::loadKamoku2(aaa);
    // Turns positions in `lines` into "SNo name" entries joined by commas, e.g. position 3 holding
    // SNo 40 gives "40 ..."; an empty side is printed as "-" so every line has both fields.
    auto names = [&](const QList<int>& positions) {
        QStringList out;
        for (const int i : positions)
            out.append(QString::number(lines[i].key) + QLatin1Char(' ') + lines[i].name);
        return out.isEmpty() ? QStringLiteral("-") : out.join(QStringLiteral(", "));
    };
    QStringList out;
    for (const chart::ChartRow& a : accounts) {
        // Only posting accounts are listed; totals and headings have no fund lines.
        if (!a.isPosting()) continue;
        chart::FundLink link = chart::fundLink(a, lines);
        // For an account with a link number, the links are also worked out on a copy with FlgH set
        // to 0, which links by code; a side the link number left empty takes the code's lines, and
        // a side it filled keeps its own.
        if (a.flgH > chart::fundlink::LinkThreshold) {
            chart::ChartRow byCode = a;
            byCode.flgH = 0;
            const chart::FundLink codeLink = chart::fundLink(byCode, lines);
            if (link.payment.isEmpty()) link.payment = codeLink.payment;
            if (link.receipt.isEmpty()) link.receipt = codeLink.receipt;
        }
        // One line per account as "code name | L: payment lines | R: receipt lines", the format of
        // the reviewed list files.
        out.append(QStringLiteral("%1 %2 | L: %3 | R: %4")
                       .arg(a.code, a.name, names(link.payment), names(link.receipt)));
    }
    return out;
}

}  // namespace

// Each fact is read from both templates; a NULL value is compared as -1.
TEST(ChartTemplateGolden, CodesFlagsAndRoles) {
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        peltest::TempDir tmp;
        db::Database aaa;
        prepare(aaa, tmp, QString::fromLatin1(name));
        for (const Fact& f : kFacts) {
            SCOPED_TRACE(f.rule);
            const QList<QVariantList> rows = aaa.rows(sqlFor(f));
            // ASSERT stops the whole test, second template included, when a condition selects no
            // row or several, since the fact would then be meaningless.
            ASSERT_EQ(rows.size(), 1) << f.where;
            const QVariant v = rows.first().first();
            EXPECT_EQ(v.isNull() ? -1 : v.toInt(), f.expected);
        }
    }
}

// Besides an empty chart check, both templates must give every row a level, use only statement
// kinds 1 and 2, and carry none of the listed FlgG or FlgH roles.
TEST(ChartTemplateGolden, ChartCheckFindsNothing) {
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        peltest::TempDir tmp;
        db::Database aaa;
        prepare(aaa, tmp, QString::fromLatin1(name));
        const QList<chart::ChartFinding> findings = chart::checkChart(aaa);
        // On failure the findings are printed in the chart check's own text.
        EXPECT_TRUE(findings.isEmpty()) << chart::findingsText(findings).toStdString();
        // Every row has a level, so that no row drops out of the statement lists.
        EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE FlgA IS NULL")).toInt(), 0);
        // The same no-NULL-level rule holds for the fund lines of kamoku2.
        EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku2 WHERE FlgA IS NULL")).toInt(), 0);
        // Only the balance sheet and the activity statement of a school.
        EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE FlgB NOT IN (1, 2)")).toInt(), 0);
        // No row carries a role that no form of this chart needs.
        EXPECT_EQ(aaa.scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM kamoku WHERE FlgG IN (2,3,4,11,12,13,14,30,31,40,41,60,61,118,119,120,"
                      "130,131,150,151,152,153,200,920,992,999,1181,1201,9921) OR FlgG BETWEEN 901 AND 926 "
                      "OR FlgH IN (100,130,510,800,990,999)")).toInt(), 0);
        // kamoku2 has its own forbidden role list, shorter than the one for kamoku.
        EXPECT_EQ(aaa.scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM kamoku2 WHERE FlgG IN (11,118,119,120,130,131,150,151,152,153,200,920,"
                      "992,999,1181,1201,9921) OR FlgG BETWEEN 901 AND 926 "
                      "OR FlgH IN (100,130,510,800,990,999)")).toInt(), 0);
    }
}

// The link list of each template must equal its reviewed file under tests/fixtures/chart, line for
// line.
TEST(ChartTemplateGolden, LinkListEqualsTheReviewedList) {
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        peltest::TempDir tmp;
        db::Database aaa;
        prepare(aaa, tmp, QString::fromLatin1(name));
        // The path is relative to the repository, read through sourceLines.
        const QString golden = QStringLiteral("tests/fixtures/chart/links_%1.txt").arg(QString::fromLatin1(name));
        const QStringList expected = charttest::sourceLines(golden);
        const QStringList actual = linkList(aaa);
        // On a mismatch the actual list is written to the parent of the temporary folder, not
        // inside it, to be compared with the golden file by hand.
        if (actual != expected) {
            QFile out(tmp.path() + QStringLiteral("/../links_%1.actual").arg(QString::fromLatin1(name)));
            if (out.open(QIODevice::WriteOnly)) out.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        // Joined strings are compared, so a failure shows both whole lists rather than a count of
        // differing elements.
        EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString())
            << "golden " << golden.toStdString();
    }
}

// The accounts of statement kind StatementIncomeExpenditure that feed no fund line must be exactly
// the codes listed in the template's README.
TEST(ChartTemplateGolden, NonFundAccountsAreTheReadmeList) {
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        peltest::TempDir tmp;
        db::Database aaa;
        prepare(aaa, tmp, QString::fromLatin1(name));
        // The README's table of non-fund accounts: rows "| code | name | reason |" under its heading.
        QSet<QString> listed;
        // Tracks whether the current line lies under a "## " heading containing "Non-fund"; each
        // new "## " heading sets it again.
        bool inSection = false;
        // Matches table rows that start with a five-digit code in the first cell; the header row
        // and the "|---|" separator have no digits there and are skipped.
        static const QRegularExpression row(QStringLiteral("^\\|\\s*(\\d{5})\\s*\\|"));
        for (const QString& line : charttest::sourceLines(QStringLiteral("data/KM/%1/README.md").arg(QString::fromLatin1(name)))) {
            if (line.startsWith(QStringLiteral("## "))) inSection = line.contains(QStringLiteral("Non-fund"));
            const QRegularExpressionMatch m = row.match(line);
            if (inSection && m.hasMatch()) listed.insert(m.captured(1));
        }
        QSet<QString> unlinked;
        const QList<chart::ChartRow> lines = chart::loadKamoku2(aaa);
        // Uses fundLink alone, without the code fallback that linkList adds for link-number
        // accounts.
        for (const chart::ChartRow& a : chart::loadKamoku(aaa))
            if (a.flgB == chart::StatementIncomeExpenditure && a.isPosting() && chart::fundLink(a, lines).isEmpty())
                unlinked.insert(a.code);
        // Guards against a README whose section was not found: two empty sets would otherwise
        // compare equal.
        EXPECT_FALSE(listed.isEmpty());
        // Both sets are sorted before joining because QSet has no fixed order.
        QStringList a = listed.values(), b = unlinked.values();
        a.sort();
        b.sort();
        EXPECT_EQ(a.join(QLatin1Char(' ')).toStdString(), b.join(QLatin1Char(' ')).toStdString());
    }
}

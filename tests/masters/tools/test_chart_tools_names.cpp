// Label stripping, the fund-line names derived from activity accounts and the re-indentation of a
// chart's names.
#include "masters/chart/LabelStrip.h"
#include "masters/tools/ChartTools.h"
#include "masters/tools/ToolsFixture.h"

#include <gtest/gtest.h>

using namespace pel;
using toolstest::addAccount;
using toolstest::addLine;
using toolstest::dump;

namespace {

const QString B = QString(QChar(0x3000));  // one full-width blank

// surashdori drops everything up to and including the first full-width slash. Any blanks before
// the name, half-width or full-width, stay, and a name without the slash comes back unchanged.
TEST(ChartToolsNames, LabelStripping) {
    struct Case {
        const char* what;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {"two full-width blanks kept", B + B + QStringLiteral("教育／人件費"), B + B + QStringLiteral("人件費")},
        {"half-width blanks kept", QStringLiteral("  管理／消耗品費"), QStringLiteral("  消耗品費")},
        {"only up to the first slash", QStringLiteral("教育／研究／旅費"), QStringLiteral("研究／旅費")},
        {"no slash unchanged", B + QStringLiteral("人件費"), B + QStringLiteral("人件費")},
        {"slash first", QStringLiteral("／旅費"), QStringLiteral("旅費")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chart::surashdori(c.name), c.expected);
    }
}

// NameToFundLine drops leading blanks and the label, then rewrites the ending for the side. It
// then indents with full-width blanks: two at level 0 or 1, one at level 2 and none at level 3,
// plus one more when flgE is 1.
TEST(ChartToolsNames, NameToFundLine) {
    struct Case {
        const char* what;
        QString name;
        bool payment;
        int level, flgE;
        QString expected;
    };
    // On the payment side, 支出 is appended, 雑費 becomes 雑支出, a first 費用 or 損失 gives way to 支出, and a
    // leading 当期 and a closing 高 are dropped. 資産処分差額損 and 徴収不能額 stay as they are. On the receipt
    // side, 受取利息 becomes 利息収入, 収益 and 益 become 収入, and otherwise 収入 is appended, while 有価証券売却益 and
    // 為替差益 stay as they are. Two names are replaced whole and get no indent: 利用者負担軽減額, whose
    // bracket is dropped, and (保険等査定減).
    const Case cases[] = {
        {"payment appended", QStringLiteral("消耗品費"), true, 0, 0, B + B + QStringLiteral("消耗品費支出")},
        {"雑費", QStringLiteral("雑費"), true, 0, 0, B + B + QStringLiteral("雑支出")},
        {"first 費用 deleted", QStringLiteral("管理費用"), true, 2, 0, B + QStringLiteral("管理支出")},
        {"損失 to 支出", QStringLiteral("災害損失"), true, 0, 0, B + B + QStringLiteral("災害支出")},
        {"a loss keeps its wording", QStringLiteral("資産処分差額損"), true, 0, 0, B + B + QStringLiteral("資産処分差額損")},
        {"徴収不能額 kept", QStringLiteral("徴収不能額"), true, 0, 0, B + B + QStringLiteral("徴収不能額")},
        {"blanks and label dropped", B + QStringLiteral("教育／ 旅費交通費"), true, 0, 1,
         B + B + B + QStringLiteral("旅費交通費支出")},
        {"当期 manufacturing cost", QStringLiteral("当期就労支援事業製造原価"), true, 0, 0,
         B + B + QStringLiteral("就労支援事業製造原価支出")},
        {"当期 purchases", QStringLiteral("当期就労支援事業仕入高"), true, 1, 0, B + B + QStringLiteral("就労支援事業仕入支出")},
        {"利用者負担軽減額 whole, no indent", B + QStringLiteral("利用者負担軽減額（施設）"), true, 0, 0,
         QStringLiteral("利用者負担軽減額")},
        {"level 3 no indent", QStringLiteral("人件費"), true, 3, 0, QStringLiteral("人件費支出")},
        {"受取利息", QStringLiteral("受取利息"), false, 0, 0, B + B + QStringLiteral("利息収入")},
        {"収益 to 収入", QStringLiteral("事業収益"), false, 2, 0, B + QStringLiteral("事業収入")},
        {"益 to 収入", QStringLiteral("雑益"), false, 0, 0, B + B + QStringLiteral("雑収入")},
        {"収入 appended", QStringLiteral("寄付金"), false, 0, 1, B + B + B + QStringLiteral("寄付金収入")},
        {"有価証券売却益 kept", QStringLiteral("有価証券売却益"), false, 0, 0, B + B + QStringLiteral("有価証券売却益")},
        {"為替差益 kept", QStringLiteral("為替差益"), false, 1, 0, B + B + QStringLiteral("為替差益")},
        {"(保険等査定減) whole", QStringLiteral("医療収益(保険等査定減)"), false, 0, 0, QStringLiteral("(保険等査定減)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chart::NameToFundLine(c.name, c.payment, c.level, c.flgE), c.expected);
    }
}

// A chart with a level-2 row inside its first major block and none in its second.
TEST(ChartToolsNames, AlignmentOfAccountsAndFundLines) {
    // Each account gets a fund line of the same name, level and flgE, at SNo 100, 200 and so on.
    // So both alignments can be checked against one expected list.
    toolstest::Folders f;
    struct Row {
        const char* code;
        QString name;
        int level, flgE;
        QString expected;
    };
    const Row rows[] = {
        {"40000", QStringLiteral("人件費"), 3, 0, QStringLiteral("人件費")},
        {"40010", QStringLiteral("  教員人件費"), 2, 0, B + QStringLiteral("教員人件費")},
        {"40020", QStringLiteral("本務教員"), 1, 0, B + B + QStringLiteral("本務教員")},
        {"40030", QStringLiteral("本俸"), 0, 1, B + B + B + QStringLiteral("本俸")},
        {"40040", B + QStringLiteral("退職金"), 0, 0, B + B + QStringLiteral("退職金")},
        {"50000", QStringLiteral("教育研究経費　計"), 3, 0, QStringLiteral("教育研究経費計")},
        {"50010", QStringLiteral("消耗品費"), 0, 0, B + QStringLiteral("消耗品費")},
        {"50020", QStringLiteral("光熱水費"), 1, 0, B + QStringLiteral("光熱水費")},
        {"50030", QStringLiteral("電気"), 0, 1, B + B + QStringLiteral("電気")},
    };
    int sno = 100;
    for (const Row& r : rows) {
        addAccount(f.aaa, QString::fromLatin1(r.code), r.name, r.level, 2, 0, r.flgE);
        addLine(f.aaa, sno, QString::fromLatin1(r.code), r.name, r.level, 0, r.flgE);
        sno += 100;
    }
    QStringList expected;
    for (const Row& r : rows) expected.append(r.expected);

    // false aligns the account names in kamoku; true aligns the fund-line names in kamoku2.
    ASSERT_EQ(chart::alignNames(f.aaa, false), QString());
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT 科目名 FROM kamoku ORDER BY code")), expected);
    ASSERT_EQ(chart::alignNames(f.aaa, true), QString());
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT 科目名 FROM kamoku2 ORDER BY SNo")), expected);
}

// 資金収支科目への複写: only the fund line of the account's code and side takes the derived name.
TEST(ChartToolsNames, CopyNamesToFundLines) {
    toolstest::Folders f;
    addAccount(f.aaa, QStringLiteral("50010"), QStringLiteral("消耗品費"), 0, 2, 0, 0, 13);
    addAccount(f.aaa, QStringLiteral("60010"), QStringLiteral("受取利息"), 0, 2, 1, 1, 11);
    addAccount(f.aaa, QStringLiteral("60020"), QStringLiteral("雑費"), 0, 1, 0, 0, 13);   // balance sheet: left
    addAccount(f.aaa, QStringLiteral("92000"), QStringLiteral("雑費"), 0, 2, 0, 0, 13);   // 90000 and above: left
    addLine(f.aaa, 100, QStringLiteral("60010"), QStringLiteral("old receipt"), 2, 1, 1);
    addLine(f.aaa, 200, QStringLiteral("50010"), QStringLiteral("old payment"), 2, 0);
    addLine(f.aaa, 300, QStringLiteral("50010"), QStringLiteral("old receipt of 50010"), 2, 1);
    addLine(f.aaa, 400, QStringLiteral("60020"), QStringLiteral("untouched"), 2, 0);
    addLine(f.aaa, 500, QStringLiteral("92000"), QStringLiteral("untouched"), 2, 0);
    ASSERT_EQ(chart::copyNamesToFundLines(f.aaa), QString());
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT SNo, 科目名, FlgA, FlgC FROM kamoku2 ORDER BY SNo")),
              (QStringList{QStringLiteral("100|") + B + B + B + QStringLiteral("利息収入|0|1"),
                           QStringLiteral("200|") + B + B + QStringLiteral("消耗品費支出|0|0"),
                           QStringLiteral("300|old receipt of 50010|2|1"), QStringLiteral("400|untouched|2|0"),
                           QStringLiteral("500|untouched|2|0")}));
}

// The fund lines numbered 100, 200, … in order, also when a line already sits on a high number.
TEST(ChartToolsNames, FundLineRenumbering) {
    toolstest::Folders f;
    // 5 moves up to 100 and 99999 down to 400, while 300 already stands on its target. Each name
    // shows that the order of the lines is kept.
    const int numbers[] = {5, 250, 300, 99999};
    for (int i = 0; i < 4; ++i)
        addLine(f.aaa, numbers[i], QStringLiteral("5001%1").arg(i), QStringLiteral("L%1").arg(i), 0, 0);
    ASSERT_EQ(chart::renumberFundLines(f.aaa), QString());
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT SNo, 科目名 FROM kamoku2 ORDER BY SNo")),
              (QStringList{"100|L0", "200|L1", "300|L2", "400|L3"}));
}

}  // namespace

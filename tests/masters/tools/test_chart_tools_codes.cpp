// The code change and the account-code renumbering: every table holding a code follows, in the
// data folder and the work folder, all or nothing.
#include "masters/chart/ChartFlags.h"
#include "masters/tools/ChartTools.h"
#include "masters/tools/ToolsFixture.h"

#include <gtest/gtest.h>

using namespace pel;
using toolstest::addAccount;
using toolstest::addLine;
using toolstest::dump;

namespace {

// Builds a CodeChange from an account code pair and two optional pairs of line numbers, one for
// the receipt line and one for the payment line. A pair left empty leaves that part alone; the
// last refusal case below changes only a line number.
chart::CodeChange change(const QString& from, const QString& to, const QString& receiptFrom = {},
                         const QString& receiptTo = {}, const QString& paymentFrom = {}, const QString& paymentTo = {}) {
    return {from, to, receiptFrom, receiptTo, paymentFrom, paymentTo};
}

// Three accounts 10100, 10200, 10300 and an outside one 10400, each carried by every table.
void fill(toolstest::Folders& f) {
    // Each code gets a row in kamoku, in Mkamoku for department 1, in hojokamoku, in Mhojokamoku
    // and in anbunwari. 10400 lies outside every change and range used below, so it shows what
    // must stay.
    for (const char* c : {"10100", "10200", "10300", "10400"}) {
        const QString code = QString::fromLatin1(c);
        addAccount(f.aaa, code, QStringLiteral("科目") + code, 0, 1);
        f.aaa.exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code) VALUES (1, ?)"), {code});
        f.aaa.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD) VALUES (?, '001')"), {code});
        f.aaa.exec(QStringLiteral("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD) VALUES (1, ?, '001')"), {code});
        f.aaa.exec(QStringLiteral("INSERT INTO anbunwari (code) VALUES (?)"), {code});
    }
    addLine(f.aaa, 100, QStringLiteral("10100"), QStringLiteral("収入"), 0, 1);
    addLine(f.aaa, 200, QStringLiteral("10200"), QStringLiteral("支出"), 0, 0);
    for (int sno : {100, 200})
        f.aaa.exec(QStringLiteral("INSERT INTO Mkamoku2 (B_ID, SNo, code) SELECT 1, SNo, code FROM kamoku2 WHERE SNo = ?"),
                   {sno});
    // The journal, dictionary, lists and templates set 10400 beside codes that do change. A change
    // must rewrite one side of such a row and leave the other side.
    f.aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Rcode) VALUES (1, 1, '10100', '10400'),"
                              " (2, 1, '10400', '10300')"));
    f.www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo) VALUES ('10100', '10300', 1), ('10400', '10100', 1)"));
    f.www.exec(QStringLiteral("INSERT INTO WKTBL0 (renNo, code1) VALUES (1, '10100'), (2, '10400')"));
    f.www.exec(QStringLiteral("INSERT INTO WKTBL1 (code1, renNo, code2) VALUES ('10100', 1, '10200')"));
    f.www.exec(QStringLiteral("INSERT INTO DMem (GID, SNo, Sub_No, Lcode, Rcode) VALUES (1, 1, 1, '10300', '10100')"));
}

// These are the code columns read into the picture, first those of the data folder and then those
// of the work folder.
const char* const kChartColumns[][2] = {
    {"kamoku", "code"},         {"Mkamoku", "code"},          {"kamoku2", "code"},
    {"Mkamoku2", "code"},       {"hojokamoku", "kamoku_CD"},  {"Mhojokamoku", "kamoku_CD"},
    {"anbunwari", "code"},      {"denpyou1", "Lcode"},        {"denpyou1", "Rcode"},
};
const char* const kWorkColumns[][2] = {
    {"TEKIYOU", "code1"}, {"TEKIYOU", "code2"}, {"WKTBL0", "code1"}, {"WKTBL1", "code1"},
    {"WKTBL1", "code2"},  {"DMem", "Lcode"},    {"DMem", "Rcode"},
};

// Values come in rowid order, so a code rewritten in place shows at the same position in the
// joined line.
QStringList column(db::Database& db, const char* table, const char* col) {
    return dump(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(QString::fromLatin1(col), QString::fromLatin1(table)));
}

// Every code column of both folders, as one comparable picture.
QStringList picture(toolstest::Folders& f) {
    QStringList out;
    for (const auto& c : kChartColumns)
        out << QStringLiteral("%1.%2: ").arg(QString::fromLatin1(c[0]), QString::fromLatin1(c[1])) +
                   column(f.aaa, c[0], c[1]).join(QLatin1Char(' '));
    for (const auto& c : kWorkColumns)
        out << QStringLiteral("wk %1.%2: ").arg(QString::fromLatin1(c[0]), QString::fromLatin1(c[1])) +
                   column(f.www, c[0], c[1]).join(QLatin1Char(' '));
    out << dump(f.aaa, QStringLiteral("SELECT 'kamoku2', SNo FROM kamoku2 ORDER BY SNo"));
    out << dump(f.aaa, QStringLiteral("SELECT 'Mkamoku2', SNo FROM Mkamoku2 ORDER BY SNo"));
    return out;
}

// Each key is replaced wherever it occurs, and the keys are taken in the hash's unordered
// sequence. The maps used here give one result in any order, because no new code holds an old one:
// 20000, 20010 and 20020 contain none of 10100, 10200 or 10300.
QString rename(QString s, const QHash<QString, QString>& map) {
    for (auto it = map.begin(); it != map.end(); ++it) s.replace(it.key(), it.value());
    return s;
}

TEST(ChartToolsCodes, CodeChangeCarriesEveryColumnAndBothLines) {
    toolstest::Folders f;
    fill(f);
    const QStringList before = picture(f);
    const chart::CodeChange c = change("10100", "10150", "100", "110", "200", "210");
    // An empty answer means the change went through.
    ASSERT_EQ(chart::changeCodes(f.aaa, &f.www, c), QString());
    QStringList expected;
    // The SNo lines read like "kamoku2|100". Matching "|200" instead of "200" keeps 10200 and the
    // code columns out of the line-number replacement.
    for (const QString& line : before)
        expected << rename(line, {{QStringLiteral("10100"), QStringLiteral("10150")}})
                        .replace(QStringLiteral("|100"), QStringLiteral("|110"))
                        .replace(QStringLiteral("|200"), QStringLiteral("|210"));
    EXPECT_EQ(picture(f), expected);
    // The chart tables keep their order by the new key.
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT code FROM kamoku ORDER BY code")),
              (QStringList{"10150", "10200", "10300", "10400"}));
}

TEST(ChartToolsCodes, CodeChangeRefusalsChangeNothing) {
    struct Case {
        const char* what;
        chart::CodeChange change;
        QString message;
    };
    const QString dup = chart::codeChangeFailedMessage();
    const Case cases[] = {
        {"new code exists", change("10100", "10400"), dup},
        {"new line number exists", change("10100", "10150", "100", "200"), dup},
        {"not an account code", change("10100", "0150"), chart::accountCodeMessage()},
        {"line number not a number", change({}, {}, "100", "1a"), QStringLiteral("連番は数字で入力してください。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolstest::Folders f;
        fill(f);
        const QStringList before = picture(f);
        EXPECT_EQ(chart::changeCodes(f.aaa, &f.www, c.change), c.message);
        EXPECT_EQ(picture(f), before);
    }
}

TEST(ChartToolsCodes, CodeChangeOnATemplateTouchesOnlyItsChart) {
    peltest::TempDir tmp;
    db::Database tpl;
    tpl.open(tmp.sub(QStringLiteral("KM/Data1"), true));
    tpl.exec(QStringLiteral("CREATE TABLE kamoku (code VARCHAR(5) PRIMARY KEY, 科目名 VARCHAR(40), FlgA INTEGER);"
                            "CREATE TABLE kamoku2 (SNo INTEGER PRIMARY KEY, 科目名 VARCHAR(40), code VARCHAR(5));"
                            "CREATE TABLE Hojokamoku (kamoku_CD VARCHAR(5), hojo_CD VARCHAR(3));"
                            "INSERT INTO kamoku VALUES ('10100', 'a', 0), ('10200', 'b', 0);"
                            "INSERT INTO kamoku2 VALUES (100, 'x', '10100');"));
    ASSERT_EQ(chart::changeCodes(tpl, nullptr, change("10100", "10110", {}, {}, "100", "105")), QString());
    EXPECT_EQ(dump(tpl, QStringLiteral("SELECT code FROM kamoku ORDER BY code")), (QStringList{"10110", "10200"}));
    EXPECT_EQ(dump(tpl, QStringLiteral("SELECT SNo, code FROM kamoku2")), QStringList{"105|10110"});
}

// Codes 10100 through 10300 are numbered from 20000 in steps of 10. So 10100, 10200 and 10300
// become 20000, 20010 and 20020, and 10400 stays.
TEST(ChartToolsCodes, RenumberingCarriesEverything) {
    toolstest::Folders f;
    fill(f);
    const QStringList before = picture(f);
    ASSERT_EQ(chart::renumberAccounts(f.aaa, &f.www, {QStringLiteral("10100"), QStringLiteral("10300"),
                                                      QStringLiteral("20000"), QStringLiteral("10")}),
              QString());
    QStringList expected;
    for (const QString& line : before)
        expected << rename(line, {{QStringLiteral("10100"), QStringLiteral("20000")},
                                  {QStringLiteral("10200"), QStringLiteral("20010")},
                                  {QStringLiteral("10300"), QStringLiteral("20020")}});
    EXPECT_EQ(picture(f), expected);
}

TEST(ChartToolsCodes, RenumberingRefusals) {
    struct Case {
        const char* what;
        chart::Renumbering r;
        int extraAccounts;
        QString message;
    };
    // The least start named equals the number of accounts: fill makes 4, and 146 extra give 150.
    // From 99990 in steps of 10, the third code would be 100010, which has six digits. From 10390,
    // the second code would be 10400, which already exists outside the range. Bounds and start
    // that are not numbers count as 0, which falls short of fill's 4 accounts.
    const Case cases[] = {
        {"start below the number of accounts", {"10100", "10300", "2", "10"}, 146,
         QStringLiteral("開始番号は最低でも150以上が必要です。")},
        {"end runs past five digits", {"10100", "10300", "99990", "10"}, 0, QStringLiteral("桁数が不足しています。")},
        {"collision outside the range", {"10100", "10300", "10390", "10"}, 0, chart::codeChangeFailedMessage()},
        {"non-numbers count 0", {"a", "b", "x", "10"}, 0, QStringLiteral("開始番号は最低でも4以上が必要です。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolstest::Folders f;
        fill(f);
        for (int i = 0; i < c.extraAccounts; ++i)
            addAccount(f.aaa, QString::number(30000 + i), QStringLiteral("x"), 0);
        const QStringList before = picture(f);
        EXPECT_EQ(chart::renumberAccounts(f.aaa, &f.www, c.r), c.message);
        EXPECT_EQ(picture(f), before);
    }
}

TEST(ChartToolsCodes, LockedFolderAnswersWithTheLockMessage) {
    toolstest::Folders f;
    fill(f);
    const QStringList before = picture(f);
    // The guard refuses every write. The change must answer with the guard's message, which is
    // checked by its fixed opening.
    f.aaa.setWriteGuard([](const QString&) { return false; }, QStringLiteral("ロック中です。（%1）"));
    const QString answer = chart::changeCodes(f.aaa, &f.www, change("10100", "10150"));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("ロック中です。"))) << answer.toStdString();
    f.aaa.setWriteGuard({});
    EXPECT_EQ(picture(f), before);
}

}  // namespace

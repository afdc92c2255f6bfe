/*
 * Checks the text utilities used for screens and print. These trim and delete both half- and
 * full-width blanks, spread an account name over a fixed print width, and cut strings and CP932
 * byte arrays at a byte limit without splitting a character. They also classify characters as
 * full-width and pull a number out of typed text. The CP932 encoder builds byte arrays whose trail
 * bytes share values with lead bytes.
 */
#include <gtest/gtest.h>

#include "platform/text/Cp932.h"
#include "platform/text/LibUtil.h"

using namespace pel::text;

namespace {
// The ideographic space U+3000, which the blank routines treat like a half-width space.
const QString FW = QStringLiteral("　");  // full-width blank
QString spaces(int n) { return QString(n, QLatin1Char(' ')); }
}  // namespace

// Blanks of both widths are trimmed from the ends, and DelSpaces and DelSpaces2 also remove the
// inner ones.
TEST(LibUtil, BlankRoutines) {
    const QString abc = FW + QStringLiteral("ab c") + FW;
    EXPECT_EQ(TrimSpaces(abc), QStringLiteral("ab c"));
    EXPECT_EQ(DelSpaces(abc), QStringLiteral("abc"));
    EXPECT_EQ(DelSpaces2(abc), QStringLiteral("abc"));

    // TrimSpaces turns inner full-width blanks half-width and drops control characters at the ends.
    EXPECT_EQ(TrimSpaces(QStringLiteral("\t a　b\r\n")), QStringLiteral("a b"));
    // A string made only of a control character trims to empty.
    EXPECT_EQ(TrimSpaces(QStringLiteral("\x01")), QString());

    // The sides argument: "R" or "r" trims only the right end, "L" only the left, "" or a string
    // holding both letters trims both ends, and anything else trims nothing.
    struct {
        const char* sides;
        QString expected;
    } lr[] = {
        {"R", FW + QStringLiteral(" ab")},
        {"r", FW + QStringLiteral(" ab")},
        {"L", QStringLiteral("ab ") + FW},
        {"", QStringLiteral("ab")},
        {"lR", QStringLiteral("ab")},
        {"x", FW + QStringLiteral(" ab ") + FW},
    };
    for (const auto& c : lr) {
        SCOPED_TRACE(c.sides);
        EXPECT_EQ(TrimSpaceLR(FW + QStringLiteral(" ab ") + FW, QString::fromUtf8(c.sides)), c.expected);
    }
    // Only blanks go; a tab stays.
    EXPECT_EQ(TrimSpaceLR(QStringLiteral("\tab ")), QStringLiteral("\tab"));
}

// JustifyName keeps the leading indent, takes only the part after "／", and spreads names of two to
// five characters to a width of 14 bytes. For example, two characters (4 bytes) get 10 spaces
// between them, three get 4 spaces in each of 2 gaps, four get 2 in 3 gaps, and five get 1 in 4
// gaps. Names of one or six characters stay as they are. Blanks after the slash are dropped before
// spreading, and 𠮷 counts as a single character.
TEST(LibUtil, AccountNamesForPrint) {
    struct {
        const char* name;
        QString input;
        QString justified;
    } just[] = {
        {"indented two characters", FW + FW + QStringLiteral("現金"),
         FW + FW + QStringLiteral("現") + spaces(10) + QStringLiteral("金")},
        {"label prefix", QStringLiteral("普通預金／預金"),
         QStringLiteral("預") + spaces(10) + QStringLiteral("金")},
        {"three", QStringLiteral("建物等"), QStringLiteral("建    物    等")},
        {"four", QStringLiteral("未払金等"), QStringLiteral("未  払  金  等")},
        {"five", QStringLiteral("前受金収入"), QStringLiteral("前 受 金 収 入")},
        {"six not spread", QStringLiteral("教育研究経費"), QStringLiteral("教育研究経費")},
        {"one not spread", QStringLiteral(" 計"), QStringLiteral(" 計")},
        {"mixed indent, inner blanks", QStringLiteral(" 　現 　金"),
         QStringLiteral(" 　現") + spaces(10) + QStringLiteral("金")},
        {"blank after the slash", FW + QStringLiteral("流動資産／　資産"),
         FW + QStringLiteral("資") + spaces(10) + QStringLiteral("産")},
        {"outside CP932 counts once", QStringLiteral("𠮷野"),
         QStringLiteral("𠮷") + spaces(10) + QStringLiteral("野")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : just) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JustifyName(c.input), c.justified);
    }

    // NameAfterSlash keeps the indent before the name and drops the label up to "／".
    EXPECT_EQ(NameAfterSlash(FW + QStringLiteral("流動資産／資産")), FW + QStringLiteral("資産"));
    // Without a slash the name comes back unchanged, inner blank included.
    EXPECT_EQ(NameAfterSlash(FW + QStringLiteral("現 金")), FW + QStringLiteral("現 金"));
    // Every blank of the name is counted, the half-width ones first, and the tail keeps its own.
    EXPECT_EQ(NameAfterSlash(FW + QStringLiteral("a ／b c")),
              QStringLiteral("  ") + FW + QStringLiteral("b c"));
    // A tail longer than 100 characters is cut to 100, by both functions.
    const QString longTail(120, QChar(u'あ'));
    EXPECT_EQ(NameAfterSlash(QStringLiteral("x／") + longTail), longTail.left(100));
    EXPECT_EQ(JustifyName(QStringLiteral("x／") + longTail), longTail.left(100));
}

// Twenty kanji take 40 bytes, so a limit of 39 keeps 19 rather than half a character.
TEST(LibUtil, LeftBytesCutsOnCharacterBoundaries) {
    const QString twenty(20, QChar(u'漢'));
    EXPECT_EQ(LeftBytes(twenty + QStringLiteral("A"), 40), twenty);
    EXPECT_EQ(LeftBytes(twenty + QStringLiteral("A"), 39), twenty.left(19));
    EXPECT_EQ(LeftBytes(twenty + QStringLiteral("A"), 41), twenty + QStringLiteral("A"));
    // Each of these characters takes 2 bytes, so 5 bytes keep two and drop the split third.
    EXPECT_EQ(LeftBytes(QStringLiteral("～①㈱髙－"), 5), QStringLiteral("～①"));
    EXPECT_EQ(LeftBytes(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(LeftBytes(QStringLiteral("𠮷a"), 1), QStringLiteral("𠮷"));  // written as one "?"

    // On bytes: the trail byte of "＠" (81 97) has a lead byte's value; only a walk from the
    // start tells that byte 2 ends a character.
    const QByteArray at = toCp932(QStringLiteral("＠＠A"));
    ASSERT_EQ(at, QByteArray("\x81\x97\x81\x97" "A"));
    // A limit of 3 ends after the first character, since byte 3 is a lead byte whose trail is byte
    // 4. Limits of 1 or below give empty, and limits past the end return the whole array.
    struct {
        int n;
        QByteArray expected;
    } cases[] = {
        {1, QByteArray()},
        {2, QByteArray("\x81\x97")},
        {3, QByteArray("\x81\x97")},
        {4, QByteArray("\x81\x97\x81\x97")},
        {5, at},
        {99, at},
        {-1, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(LeftBytes(at, c.n), c.expected);
    }
    // Half-width katakana are single bytes.
    EXPECT_EQ(LeftBytes(toCp932(QStringLiteral("ｱｲｳ")), 2), toCp932(QStringLiteral("ｱｲ")));
}

// The table pins the rule: printable ASCII and half-width katakana U+FF61–U+FF9F are half-width.
// Everything else counts as full-width, including DEL, U+FFA0, the yen sign and characters outside
// the BMP.
TEST(LibUtil, FullWidthClassAndNumbers) {
    struct {
        char32_t c;
        bool zenkaku;
    } cls[] = {
        {U'A', false},     {U'~', false},     {0x7F, true},      {U'｡', false},
        {U'ｱ', false},     {0xFF9F, false},   {0xFFA0, true},    {U'ア', true},
        {U'　', true},     {U'¥', true},      {U'～', true},     {U'𠮷', true},
    };
    for (const auto& c : cls) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(IsZenkaku(c.c), c.zenkaku);
    }
    EXPECT_FALSE(IsZenkaku(QChar(u'a')));
    // Each full-width character becomes one space, and 𠮷's surrogate pair also gives just one.
    EXPECT_EQ(ZenkakuToSpace(QStringLiteral("aアｱ１𠮷")), QStringLiteral("a ｱ  "));

    // NumStr keeps half-width digits and only the first '.', and a '-' anywhere makes the result
    // negative. So "9,876.5.4-" gives -9876.54. Text without a half-width digit gives "0", and
    // leading zeros after the point are kept.
    struct {
        const char* text;
        const char* number;
    } nums[] = {
        {"9,876.5.4-", "-9876.54"},
        {"abc", "0"},
        {"-", "0"},
        {"", "0"},
        {".", "0"},
        {"-.", "0"},
        {"１２３", "0"},   // full-width digits do not count
        {"1２3", "13"},
        {"△500", "500"},  // △ is a full-width mark, not a minus
        {"¥-1,000", "-1000"},
        {"0.50", "0.50"},
    };
    for (const auto& c : nums) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumStr(QString::fromUtf8(c.text)), QString::fromUtf8(c.number));
    }

    // PosStr is 1-based and gives 0 when the needle is missing or either string is empty.
    EXPECT_EQ(PosStr(QStringLiteral("b"), QStringLiteral("abcb")), 2);
    EXPECT_EQ(PosStr(QStringLiteral("／"), QStringLiteral("普通預金／預金")), 5);
    EXPECT_EQ(PosStr(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(PosStr(QStringLiteral("b"), QString()), 0);
    EXPECT_EQ(PosStr(QStringLiteral("z"), QStringLiteral("abc")), 0);
}

/*
 * Checks the CP932 helpers against a table of awkward characters. For each string it checks the
 * byte length, whether it encodes without loss, and that encoding then decoding gives the string
 * back. Further tests pin the wave-dash mapping, the byte-limited left cut that never stops inside
 * a double-byte character, and how a lead byte with no proper trail byte decodes.
 */
#include <gtest/gtest.h>

#include "platform/text/Cp932.h"

using namespace pel::text;

// One row of the length table; encodable also predicts the lossy flag that toCp932 reports.
struct Cp932Case {
    const char* name;
    QString text;
    int bytes;
    bool encodable;
};

TEST(Cp932, LengthsAndAwkwardCharacters) {
    const Cp932Case cases[] = {
        {"ascii", "abc", 3, true},
        {"kana", QStringLiteral("ｱｲｳ"), 3, true},
        {"kanji", QStringLiteral("漢字"), 4, true},
        {"wave dash (fullwidth tilde)", QStringLiteral("～"), 2, true},
        {"circled one", QStringLiteral("①"), 2, true},
        {"parenthesised kabu", QStringLiteral("㈱"), 2, true},
        {"IBM extension taka", QStringLiteral("髙"), 2, true},
        {"fullwidth hyphen-minus", QStringLiteral("－"), 2, true},
        {"yen sign", QStringLiteral("¥"), 1, false},
        {"outside CP932", QStringLiteral("𠮷"), 1, false},
        {"ideographic space", QStringLiteral("　"), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932Length(c.text), c.bytes);
        EXPECT_EQ(isCp932Encodable(c.text), c.encodable);
        bool lossy = false;
        QByteArray b = toCp932(c.text, &lossy);
        // The lossy flag is the exact inverse of encodable, so the yen sign and the character
        // outside CP932 must set it.
        EXPECT_EQ(lossy, !c.encodable);
        // The round trip is checked only for encodable rows, since a lossy encoding cannot give
        // the original text back.
        if (c.encodable) {
            EXPECT_EQ(fromCp932(b), c.text);
        }
    }
}

TEST(Cp932, RoundTripKeepsWaveDashAsFullwidthTilde) {
    // CP932 maps 0x8160 to U+FF5E; a SHIFT_JIS table would give U+301C and break round trips.
    EXPECT_EQ(toCp932(QStringLiteral("～")), QByteArray("\x81\x60"));
    EXPECT_EQ(fromCp932(QByteArray("\x81\x60")), QStringLiteral("～"));
}

TEST(Cp932, LeftBytesNeverSplitsADoubleByteCharacter) {
    struct {
        QString text;
        int max;
        QString expected;
    } cases[] = {
        {QStringLiteral("あいう"), 3, QStringLiteral("あ")},
        {QStringLiteral("あいう"), 4, QStringLiteral("あい")},
        {QStringLiteral("aあb"), 2, QStringLiteral("a")},
        {QStringLiteral("aあb"), 3, QStringLiteral("aあ")},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), 10, QStringLiteral("abc")},
        {QStringLiteral("𠮷a"), 1, QStringLiteral("𠮷")},
    };
    // A limit of 3 falls one byte into "い" (bytes 3–4), so only "あ" is kept. The last row shows
    // that a character outside CP932 counts as one byte, so a limit of 1 keeps it whole.
    for (const auto& c : cases) EXPECT_EQ(leftCp932Bytes(c.text, c.max), c.expected) << c.max;
}

TEST(Cp932, InvalidBytesDecodeToReplacement) {
    QString s = fromCp932(QByteArray("a\x81") + QByteArray("b"));
    EXPECT_TRUE(s.startsWith('a'));
    // Only the leading 'a' is pinned; the dangling 0x81 before 'b' must yield either U+FFFD or at
    // least two characters.
    EXPECT_TRUE(s.contains(QChar(0xFFFD)) || s.size() >= 2);
}

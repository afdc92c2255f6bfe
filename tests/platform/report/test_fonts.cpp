/*
 * Checks that withoutRadicals returns a copy of a font file under a new family name, with the
 * radical dropped from the character map and every other tested character on its old glyph. Input
 * that is not a font gives an empty result. It also checks the family names reports draw with and
 * the installed families chosen for template font names.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRawFont>

#include "platform/report/Document.h"
#include "platform/report/ReportFonts.h"

using namespace pel::report;

TEST(ReportFonts, RadicalsLeaveTheCharacterMapAndGlyphsStay) {
    QFile f("/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf");
    // Skips rather than fails where this font file is absent.
    if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "IPAex Mincho is not installed";
    const QByteArray original = f.readAll();
    const QByteArray patched = withoutRadicals(original, "Pel Test Mincho");
    ASSERT_FALSE(patched.isEmpty());
    QRawFont before(original, 12), after(patched, 12);
    ASSERT_TRUE(after.isValid());
    EXPECT_EQ(after.familyName(), "Pel Test Mincho");
    EXPECT_TRUE(before.supportsCharacter(QChar(0x2F08)));  // ⼈, the radical
    EXPECT_FALSE(after.supportsCharacter(QChar(0x2F08)));
    // Every ordinary character keeps its glyph: kanji, kana, digits, the triangle of negatives.
    const QString text = QStringLiteral("学校法人会計基準　借方貸方科目金額日月△0123456789ＡＢ①");
    // Equal glyph index lists show that no other tested mapping moved.
    EXPECT_EQ(before.glyphIndexesForString(text), after.glyphIndexesForString(text));
    EXPECT_TRUE(withoutRadicals("not a font", "x").isEmpty());
    // The reports draw with the rewritten copy.
    EXPECT_EQ(reportFamily("IPAexMincho"), "Pel IPAexMincho");
    EXPECT_EQ(fontFamilyFor("ＭＳ 明朝"), "IPAexMincho");
    EXPECT_EQ(fontFamilyFor("ＭＳ ゴシック"), "IPAGothic");
    EXPECT_EQ(fontFamilyFor("ＭＳ Ｐゴシック"), "IPAexGothic");
}

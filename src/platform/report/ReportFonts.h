#pragma once
// The fonts of printed reports: the installed IPAex Mincho, IPAex Gothic and fixed-pitch IPA
// Gothic, each loaded once more for the reports with a character map that leaves out the
// radical code points (U+2E80–U+2FDF). Those share their glyphs with the ordinary ideographs, and
// a PDF's text map would otherwise name 人, 日, 金, 目 … by their radicals, so that searching or
// copying "法人" or "科目" from an exported PDF failed. The glyphs are the installed fonts' own.
#include <QString>

namespace pel::report {

// The family to draw with for an installed family ("IPAexMincho" -> the report copy when it could
// be loaded, else the installed family itself).
QString reportFamily(const QString& installedFamily);

// Exposed for tests: the font file's bytes with the radicals left out of its character map and
// its family renamed; empty when the file is not a TrueType font this can rewrite.
QByteArray withoutRadicals(const QByteArray& ttf, const QString& newFamily);

}  // namespace pel::report

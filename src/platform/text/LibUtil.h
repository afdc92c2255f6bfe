#pragma once
// Stateless text routines that the screens of every subsystem share: blank handling, the print
// forms of account names, byte-length cuts in the system code page (CP932), the full-width test
// and the number inside a typed text. The routines keep the names the screens call them by.
//
// Blanks are the half-width blank " " (U+0020) and the full-width blank "　" (U+3000).
// Half-width characters are U+0000 … U+007E and the half-width katakana U+FF61 … U+FF9F; every
// other character is full-width. Characters are counted as code points, so a character outside
// the Basic Multilingual Plane counts once.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace pel::text {

// Every half-width and full-width blank removed.
QString DelSpaces(const QString& s);

// Full-width blanks turned half-width, then every blank removed (the same result as DelSpaces).
QString DelSpaces2(const QString& s);

// Full-width blanks turned half-width (inner ones too), then every character of code 32 or below
// (blanks and control characters) removed from both ends.
QString TrimSpaces(const QString& s);

// Leading blanks of either width removed when `sides` is empty or holds "L"/"l"; trailing ones
// when it is empty or holds "R"/"r". Control characters stay.
QString TrimSpaceLR(const QString& s, const QString& sides = {});

// Print form of an account name "indent, name, ／, print name": without "／" the name unchanged;
// otherwise as many half-width blanks as the whole name holds, then as many full-width blanks
// as it holds, then up to 100 characters after the first "／".
QString NameAfterSlash(const QString& name);

// The account name spread for print: leading blanks stay as the indent; the other blanks go; a
// name with "／" keeps up to 100 characters after it; a remaining name of 2, 3, 4 or 5 characters
// gets 10, 4, 2 or 1 half-width blanks between its characters, so that full-width names fill
// 14 columns; a name of 1 or more than 5 characters is not spread.
QString JustifyName(const QString& name);

// The first n bytes of CP932 text; n − 1 when byte n is the lead byte of a double-byte character,
// so that no character is split. n <= 0 gives an empty result.
QByteArray LeftBytes(const QByteArray& cp932, int n);

// The same on Unicode text, counting each character by its CP932 length (a character CP932 cannot
// hold counts as one byte, like the "?" it would be written as).
QString LeftBytes(const QString& s, int n);

// False for U+0000 … U+007E and U+FF61 … U+FF9F, true for every other character (U+007F included).
bool IsZenkaku(char32_t c);
inline bool IsZenkaku(QChar c) { return IsZenkaku(static_cast<char32_t>(c.unicode())); }

// Every full-width character replaced by one half-width blank.
QString ZenkakuToSpace(const QString& s);

// The number in a typed text: full-width characters (full-width digits included) do not count;
// "-" first when the text holds a "-" anywhere, then every digit and the first "." in order.
// A text without any digit gives "0" ("", "-", ".", "-." all give "0").
QString NumStr(const QString& s);

// 1-based position of the first occurrence of `part` in `s`; 0 when either is empty or `part`
// does not occur.
int PosStr(const QString& part, const QString& s);

}  // namespace pel::text

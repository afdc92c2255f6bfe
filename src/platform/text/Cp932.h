#pragma once
// The system code page of the books: Windows-31J (CP932). Field widths, CSV files and fixed-pitch
// print alignment are all counted in its bytes, so every such count goes through here.
#include <QByteArray>
#include <QString>

namespace pel::text {

// Encodes to CP932. Characters CP932 cannot hold become "?" (a few, like ¥, take a best-fit byte
// that reads back as another character); *lossy (when given) tells whether anything would not
// read back the same, so that callers can report it instead of silently changing data.
QByteArray toCp932(const QString& s, bool* lossy = nullptr);

// Decodes CP932 bytes; an invalid byte sequence decodes to U+FFFD for that byte.
QString fromCp932(const QByteArray& bytes);

// Length of s in CP932 bytes (a character CP932 cannot hold counts as one byte, like its "?").
int cp932Length(const QString& s);

// The longest prefix of s whose CP932 form has at most maxBytes bytes; a double-byte character
// that would be split is left out whole.
QString leftCp932Bytes(const QString& s, int maxBytes);

// True when every character of s can be written in CP932 and read back unchanged.
bool isCp932Encodable(const QString& s);

}  // namespace pel::text

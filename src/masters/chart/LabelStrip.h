#pragma once
#include <QString>

namespace pel::chart {

// An account name without its label: a name may carry a label in front of "／" ("　　教育／人件費");
// from its first non-blank character through the first "／" is dropped. Leading blanks (half- and
// full-width) stay, so the indentation survives; a name without "／" comes back unchanged.
QString surashdori(const QString& kamoku);

// Whether c is a blank of a name (half- or full-width space).
inline bool isNameBlank(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); }

}  // namespace pel::chart

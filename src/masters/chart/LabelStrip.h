#pragma once
// Account names may carry a label in front of the account word, "ラベル／科目": the statements and
// the chart check show the word alone, indentation kept.
#include <QString>

namespace pel::chart {

// The name without its first label: from its first non-blank character (half- or full-width
// blank) through the first "／" removed. A name without "／" comes back unchanged.
QString surashdori(const QString& kamoku);

}  // namespace pel::chart

#include "masters/chart/LabelStrip.h"

namespace pel::chart {

QString surashdori(const QString& kamoku)
{
    const qsizetype slash = kamoku.indexOf(QChar(0xFF0F));  // ／
    if (slash < 0) return kamoku;
    qsizetype first = 0;
    while (first < slash && (kamoku[first] == QLatin1Char(' ') || kamoku[first] == QChar(0x3000)))
        ++first;
    return kamoku.left(first) + kamoku.mid(slash + 1);
}

}  // namespace pel::chart

#include "masters/chart/LabelStrip.h"

namespace pel::chart {

QString surashdori(const QString& kamoku) {
    const qsizetype slash = kamoku.indexOf(QChar(0xFF0F));
    if (slash < 0) return kamoku;
    qsizetype first = 0;
    while (first < kamoku.size() && isNameBlank(kamoku.at(first))) ++first;
    if (first > slash) return kamoku;  // cannot happen: the slash itself is not blank
    return kamoku.left(first) + kamoku.mid(slash + 1);
}

}  // namespace pel::chart

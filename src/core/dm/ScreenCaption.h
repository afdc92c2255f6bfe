#pragma once
// The caption of a working screen: the data folder it works on, then the screen's own name
// ("データパス名【2026/】　振替仕訳入力"), as the books add their department's name. The folder
// alone is the main menu's caption, which left every such window named like the menu's in the
// window list and to a screen reader.
#include <QString>

namespace pel::core {

inline QString screenCaption(const QString& name, const QString& dataPathName)
{
    return QStringLiteral("データパス名【") + dataPathName + QStringLiteral("】　") + name;
}

}  // namespace pel::core

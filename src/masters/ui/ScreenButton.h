#pragma once
// The masters' screens make their buttons one way: named (tests find them by name), never the
// dialog's default button, with the hint as a tooltip.
#include <QPushButton>

namespace pel::masters {

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

}  // namespace pel::masters

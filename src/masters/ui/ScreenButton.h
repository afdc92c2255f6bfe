#pragma once
// The masters' screens make their buttons one way: named (tests find them by name), with the hint
// as a tooltip. No button is a dialog's automatic default (the shared keyboard rule).
#include <QPushButton>

namespace pel::masters {

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

}  // namespace pel::masters

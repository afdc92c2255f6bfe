#pragma once
// Small widget helpers shared by the line tabs' files; not part of the tabs' interface.
#include "journal/ui/LineTabsHost.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

namespace pel::journal {

inline QPushButton* helpLabel(QWidget* parent, db::Database& hm, const QString& caption, const QString& document)
{
    auto* b = new QPushButton(caption, parent);
    b->setFlat(true);
    // Reached by Tab and opened by Enter or Space; a click leaves the cursor where it was.
    b->setFocusPolicy(Qt::TabFocus);
    QObject::connect(b, &QPushButton::clicked, parent, [&hm, document] { openHelpDocument(hm, document); });
    return b;
}

// A titled box with two choices side by side.
inline QGroupBox* radioPair(QWidget* parent, const QString& title, const QString& a, const QString& b, QRadioButton** first,
                            QRadioButton** second)
{
    auto* box = new QGroupBox(title, parent);
    auto* l = new QHBoxLayout(box);
    *first = new QRadioButton(a, box);
    *second = new QRadioButton(b, box);
    l->addWidget(*first);
    l->addWidget(*second);
    return box;
}

}  // namespace pel::journal

/*
 * Two helpers that build controls with their parent already set. One makes a titled pair of radio
 * buttons and returns the buttons through out-parameters. The other makes a help button that opens
 * the topic's address with the desktop's URL handler.
 */
#include "books/ui/ScreenParts.h"

#include "core/settings/ui/U_head.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace pel::books {

QGroupBox* zeroRowsChoice(QWidget* parent, QRadioButton** show, QRadioButton** hide)
{
    auto* zero = new QGroupBox(QStringLiteral("０円科目の表示"), parent);
    auto* zl = new QHBoxLayout(zero);
    *show = new QRadioButton(QStringLiteral("する"), zero);
    *hide = new QRadioButton(QStringLiteral("しない"), zero);
    (*show)->setChecked(true);
    zl->addWidget(*show);
    zl->addWidget(*hide);
    return zero;
}

QPushButton* helpButton(QWidget* parent, const QString& topic)
{
    auto* b = new QPushButton(QStringLiteral("操作説明"), parent);
    // The enabled state is decided once, when the button is made.
    b->setEnabled(!core::helpAddress(topic).isEmpty());
    QObject::connect(b, &QPushButton::clicked, b, [topic] {
        // The address is read again on each click, and an empty one opens nothing.
        const QString address = core::helpAddress(topic);
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    return b;
}

}  // namespace pel::books

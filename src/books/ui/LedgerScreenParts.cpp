#include "books/ui/LedgerScreenParts.h"

#include "core/dm/DM.h"
#include "core/dm/WorkPeriod.h"

#include <QLineEdit>
#include <QLocale>

namespace pel::books {

QLineEdit* ledgerReadOnlyField(int width, bool right)
{
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFixedWidth(width);
    if (right) e->setAlignment(Qt::AlignRight);
    return e;
}

QString ledgerAmountText(const QVariant& v)
{
    if (v.isNull()) return {};
    const qlonglong yen = qRound64(v.toDouble());
    return yen == 0 ? QString() : QLocale(QLocale::English).toString(yen);
}

QString ledgerTotalText(pel::db::Currency c)
{
    return QLocale(QLocale::English).toString(qRound64(c.toDouble()));
}

void showLedgerPeriod(QLineEdit* from, QLineEdit* to)
{
    const auto [start, end] = core::workPeriod(core::DM().WWW());
    from->setText(start.toString(QStringLiteral("yyyy/MM/dd")));
    to->setText(end.toString(QStringLiteral("yyyy/MM/dd")));
}

}  // namespace pel::books

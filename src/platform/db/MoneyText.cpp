/*
 * After trimming and dropping every comma, the text must be a signed decimal with an optional
 * exponent: "1,2.5e3" passes, "." fails.
 */
#include "platform/db/MoneyText.h"

#include <QRegularExpression>

namespace pel::db {

bool isNumberText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    return form.match(s).hasMatch();
}

}  // namespace pel::db

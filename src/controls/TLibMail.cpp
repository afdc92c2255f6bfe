#include "controls/TLibMail.h"

#include "controls/DocumentOpener.h"

namespace pel::controls {

TLibMail::TLibMail(QObject* parent) : QObject(parent) {}

void TLibMail::GoHomePage() {
    result_ = false;
    const QString a = HomePageAddress.trimmed();
    if (a.isEmpty() || a == QStringLiteral("http://")) return;
    result_ = openDocument(a);
}

}  // namespace pel::controls

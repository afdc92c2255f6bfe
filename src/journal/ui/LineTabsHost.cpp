/*
 * Opens a help document by appending its name to the installation's HomePageUrl setting; a setting
 * that cannot be read, or is empty, opens nothing.
 */
#include "journal/ui/LineTabsHost.h"

#include "controls/DocumentOpener.h"
#include "core/startup/InstallSettings.h"
#include "platform/db/Database.h"

#include <exception>

namespace pel::journal {

void openHelpDocument(db::Database& hm, const QString& document)
{
    QString base;
    try {
        base = core::readSetting(hm, QString::fromLatin1(core::setting::HomePageUrl));
    } catch (const std::exception&) {
        return;
    }
    if (!base.isEmpty()) controls::openDocument(base + document);
}

}  // namespace pel::journal

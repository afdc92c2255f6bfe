#include "core/schema/Setup.h"

#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"

#include <QDir>

namespace pel::schema {

void InstallProgramFolder(const QString& programFolder, ui::Messages& notes) {
    QDir().mkpath(programFolder);
    db::Database hm;
    hm.open(programFolder);
    MkheadM(hm, notes);
    if (hm.rowCount(QStringLiteral("HeadM")) == 0) {
        // The installation's settings row: no data folder chosen yet, passwords at their
        // defaults (zero), so the first start asks for the data folder.
        db::Transaction tx(hm);
        hm.exec(QStringLiteral("INSERT INTO HeadM (PM1) VALUES (0)"));
        tx.commit();
    }
    hm.close();

    // The work folder's tables; the data-folder part of the work step (kamoku3) runs when a data
    // folder is first opened.
    db::Database www;
    www.open(QDir(programFolder).filePath(QString::fromLatin1(WorkFolderName)),
             db::OpenOptions{.readOnly = false, .create = true, .fullSync = false});
    TMakeTable::MakeTableW(www);
    www.close();
}

}  // namespace pel::schema

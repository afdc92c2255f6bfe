/*
 * Prepares a program folder with a scoped data module whose shared state points at a fresh data
 * folder. It then creates the chart tables in the data, program and work databases, loads
 * folder.sql, makes department 2 current and registers the master screens.
 */
#include "EditorScreen.h"

#include "core/schema/Catalogue.h"
#include "masters/ui/MasterScreens.h"

namespace editortest {

using pel::schema::Folder;

EditorScreen::EditorScreen() {
    const QString program = tmp.sub(QStringLiteral("prog"), true);
    dm = std::make_unique<pel::core::ScopedDM>(program);
    pel::core::SharedState& s = st();
    s.ProgramDir = program;
    s.DataPathName = tmp.sub(QStringLiteral("data"), true) + QLatin1Char('/');
    (*dm)->DataPath();
    for (const char* t : {"BUMON", "kamoku", "kamoku2", "kamoku3", "hojokamoku", "Mkamoku", "Mkamoku2", "Mhojokamoku"})
        aaa().createTable(pel::schema::table(Folder::Data, QString::fromLatin1(t)));
    runFixtureSql(aaa(), QStringLiteral("folder.sql"));
    hm().createTable(pel::schema::table(Folder::Program, QStringLiteral("Regist")));
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku"})
        (*dm)->WWW().createTable(pel::schema::table(Folder::Work, QString::fromLatin1(t)));
    // Number and code of department 2 are set together.
    s.CurBumonNo = 2;
    s.CurBumonCode = QStringLiteral("2");
    pel::masters::registerMasterScreens();
}

QString EditorScreen::dataFolder() const { return tmp.sub(QStringLiteral("data")); }

}  // namespace editortest

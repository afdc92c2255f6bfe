#pragma once
// The chart-push fixture: a data folder holding the total, three departments and a small chart
// with department copies that carry amounts of their own (tests/fixtures/chart_push).
#include "common/TempDir.h"
#include "masters/tools/ToolsFixture.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace editortest {

// Creates every data-folder table the editor reaches in `db` (opened on `folder`).
void createDataTables(pel::db::Database& db, const QString& folder);
// Runs a script of tests/fixtures/chart_push.
void runFixtureSql(pel::db::Database& db, const QString& file);
// Lines of a file of tests/fixtures/chart_push (comment lines starting with "# " left out).
QStringList expectedLines(const QString& file);

// Every row of a query as "a|b|c" lines; NULL as "∅".
using toolstest::dump;

// The copies as the golden files hold them.
QStringList dumpAccountCopies(pel::db::Database& db);
QStringList dumpLineCopies(pel::db::Database& db);
QStringList dumpSubAccountCopies(pel::db::Database& db);

struct PushFolder {
    peltest::TempDir tmp;
    pel::db::Database aaa;
    PushFolder();  // folder.sql loaded
};

}  // namespace editortest

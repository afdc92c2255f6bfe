#pragma once
// A data folder and a work folder with every table the chart tools reach, and a small chart to
// put in them.
#include "common/TempDir.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace toolstest {

struct Folders {
    peltest::TempDir tmp;
    pel::db::Database aaa;
    pel::db::Database www;
    Folders();
};

// kamoku row: code, name, FlgA (null when level < 0), FlgB, FlgC, FlgE, FlgH.
void addAccount(pel::db::Database& db, const QString& code, const QString& name, int level, int flgB = 2,
                int flgC = 0, int flgE = 0, int flgH = 0);
// kamoku2 row.
void addLine(pel::db::Database& db, int sno, const QString& code, const QString& name, int level, int flgC,
             int flgE = 0, int flgH = 0, int flgM = 0);
// kamoku3 row.
void addActivityLine(pel::db::Database& db, int id, const QString& name, int level, int flgB = 0, int flgC = 1);

// Every row of a query as "a|b|c" lines, for comparing whole tables.
QStringList dump(pel::db::Database& db, const QString& sql);

}  // namespace toolstest

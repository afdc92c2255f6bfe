#pragma once
// The table catalogue: every table of the program folder (HM), of a fiscal year's data folder
// (AAA) and of the work folder "WKData" (WWW), with its fields in order, its key and its indexes.
// The creation scripts (MakeTable.h) and every screen that needs a layout read it from here.
#include "platform/db/TableDef.h"

#include <QList>
#include <QString>

namespace pel::schema {

enum class Folder { Program, Data, Work };

// The tables of a folder in the order of its creation script. The data folder's list leaves out
// kamoku3, which the work-folder step creates in both folders; the work folder's ends with it.
const QList<db::TableDef>& catalogue(Folder folder);

// A table of the folder by name, ignoring case (kamoku3 is found in the data folder too);
// nullptr when the folder has no such table.
const db::TableDef* findTable(Folder folder, const QString& name);
// As findTable, for names that must exist; throws std::out_of_range otherwise.
const db::TableDef& table(Folder folder, const QString& name);

}  // namespace pel::schema

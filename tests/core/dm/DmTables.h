#pragma once
// Layouts of the tables the data-module tests write, and a loader for the fixture CSV files.
#include "platform/db/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace pel::db {
class Database;
}

namespace dmtest {

// Data folder.
pel::db::TableDef denpyou1();
pel::db::TableDef anbunwari(int departments);  // bumon1 .. bumon<departments>
pel::db::TableDef bumon();
pel::db::TableDef head();
pel::db::TableDef mkamoku();
pel::db::TableDef mkamoku2();
pel::db::TableDef mhojokamoku();
// Work folder.
pel::db::TableDef workDenpyou1(const QString& name = QStringLiteral("denpyou1"));
pel::db::TableDef workKamoku();
pel::db::TableDef workKamoku2();
pel::db::TableDef workHojokamoku();
pel::db::TableDef workHead();
pel::db::TableDef mtukibetu(int months);
pel::db::TableDef mtukibetu2(int months);

// Creates the data-folder and work-folder tables the routines read and write.
void createDataTables(pel::db::Database& aaa, int departments);
void createWorkTables(pel::db::Database& www);

// Appends the rows of a fixture CSV file (header of field names, empty cell = NULL) to the table.
void loadCsv(pel::db::Database& db, const QString& table, const QString& csvPath);

// The rows of a CSV file as text (header first).
QList<QStringList> readCsv(const QString& csvPath);

// The given columns of every row of a table in the given order, as text: integers and whole yen
// without decimals, NULL as "".
QList<QStringList> tableText(pel::db::Database& db, const QString& table, const QStringList& columns,
                             const QString& orderBy);

}  // namespace dmtest

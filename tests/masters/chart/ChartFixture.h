#pragma once
// Program folders with the chart templates installed from the repository's CSV files, and empty
// data folders to copy them into.
#include "common/TempDir.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pel::db {
class Database;
}

namespace charttest {

// The template CSV files of data/KM/<name> copied to programFolder/KM/<name>.
void copyTemplateCsv(const QString& name, const QString& programFolder);
// A program folder under tmp with both templates' CSV files, not yet installed.
QString programWithCsv(const peltest::TempDir& tmp, const QString& sub = QStringLiteral("prog"));
// Opens folder as a data folder whose four chart tables exist and are empty.
void openEmptyDataFolder(pel::db::Database& db, const QString& folder);
// Reads a text file of the repository (UTF-8), its lines without line ends.
QStringList sourceLines(const QString& relativePath);
QString sourcePath(const QString& relativePath);
// Rewrites one CSV file of a template: `edit` gets its lines (header first) and changes them.
void editCsv(const QString& path, const std::function<void(QStringList&)>& edit);

}  // namespace charttest

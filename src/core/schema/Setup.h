#pragma once
// What the installer leaves in a program folder: the settings database with the program-folder
// tables and one HeadM row for the installation, and the work folder "WKData" with its tables.
#include "platform/ui/Message.h"

#include <QString>

namespace pel::schema {

// Name of the work folder under the program folder.
inline constexpr const char* WorkFolderName = "WKData";

// Prepares programFolder (created when missing). Safe to run again on an installed folder: the
// tables are brought up to date and the existing HeadM row is kept. The failure texts of the
// upgrade steps are added to notes (see MakeTable.h). Raises pel::db::DbError.
void InstallProgramFolder(const QString& programFolder, ui::Messages& notes);

}  // namespace pel::schema

#pragma once
// Upgrade of folders written by the older generation of the program: their tables carry the
// format marker "3.00" and an older layout (the apportionment ratios in the chart's columns A00…,
// the departments' kind in F1 instead of a level in F4). The upgrade runs in place.
#include "platform/ui/Message.h"

#include <QString>

namespace pel::db {
class Database;
}

namespace pel::schema {

class TDBIsamVup {
public:
    // True when the table exists and carries the older format marker.
    static bool IsOlderFormat(const db::Database& d, const QString& table);
    // Moves one table to the current format marker (its rows and layout stay as they are).
    static void UpgradeTable(db::Database& d, const QString& table);
    // Every table of the database still in the older format; returns how many were upgraded.
    static int UpgradeOlderTables(db::Database& d);

    // The program folder: every table in the older format is upgraded.
    static void DBIsamVUP1(db::Database& hm);

    // The data folder and the work folder (www: nullptr when the work folder does not exist yet):
    //  1. every older-format table of the data folder is upgraded;
    //  2. likewise in the work folder, whose work journal is dropped (the next work-folder step
    //     creates it with the current key);
    //  3. MkTableA creates what is missing and rebuilds the old layouts;
    //  4. departments: unnamed rows are deleted, the department-0 row loses its kind, every other
    //     department gets its ratio column "bumon<code>" in anbunwari;
    //  5. the ratios move from the chart's columns A00, A01 … into anbunwari;
    //  6. the old kinds of the departments become levels in F4.
    // Steps 4 to 6 run in one transaction. Failures are raised as pel::db::DbError. The failure
    // texts of step 3 are added to notes (see MakeTable.h), for the screen to show.
    static void DBIsamVUP2(db::Database& aaa, db::Database* www, ui::Messages& notes);
    // The same with the work folder by path: it takes part only when it already holds tables.
    static void DBIsamVUP2(db::Database& aaa, const QString& workPath, ui::Messages& notes);
    // The same, the notes returned (lost when a step raises).
    static ui::Messages DBIsamVUP2(db::Database& aaa, db::Database* www);
    static ui::Messages DBIsamVUP2(db::Database& aaa, const QString& workPath);
};

// Start-up checks.
//
// The program folder's headM in the older format cannot be used: shows
// "データのバージョンが異なるので、このソフトでは実行できませんので、終了します。" and returns false
// (the program then ends). True when headM is current.
bool CheckProgramFolderFormat(db::Database& hm);

// A data folder whose kamoku is in the older format: tells the user, asks whether to convert it,
// and on yes runs DBIsamVUP2 and returns true. On no it forgets the folder (headM.PathName1
// emptied), shows the version message and returns false (the program then ends). True at once
// when the folder is current.
bool CheckDataFolderFormat(db::Database& hm, db::Database& aaa, db::Database* www);
bool CheckDataFolderFormat(db::Database& hm, db::Database& aaa, const QString& workPath);

inline void DBIsamVUP1(db::Database& hm) { TDBIsamVup::DBIsamVUP1(hm); }
inline ui::Messages DBIsamVUP2(db::Database& aaa, db::Database* www) {
    return TDBIsamVup::DBIsamVUP2(aaa, www);
}

}  // namespace pel::schema

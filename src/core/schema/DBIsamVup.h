#pragma once
// Upgrade of folders written by the older generation of the program: their tables carry the
// format marker "3.00" and an older layout (the apportionment ratios in the chart's columns A00…,
// the departments' kind in F1 instead of a level in F4). The upgrade runs in place.
#include "platform/ui/Message.h"
#include "platform/ui/Prompt.h"

#include <QString>

#include <optional>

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

// Start-up checks. They ask nothing: the start screen asks its own questions; these give the
// same steps to a caller that shows the outcome and passes the user's answer in.
//
// The program folder's headM in the older format cannot be used: refused with
// "データのバージョンが異なるので、このソフトでは実行できませんので、終了します。" (the program
// then ends). Done when headM is current.
ui::Outcome CheckProgramFolderFormat(db::Database& hm);

// What the user is told and asked about a data folder whose kamoku is in the older format: the
// notice (a plain box), then the question whether to convert it (yes or no, a warning box).
struct OlderDataFolderQuestion {
    ui::Message notice;
    QString question;
    ui::Icon icon = ui::Icon::Warning;
};
// The question for aaa; none when the folder is current.
std::optional<OlderDataFolderQuestion> olderDataFolderQuestion(const db::Database& aaa);

// The answer to that question: on yes (convert) DBIsamVUP2 runs, its notes added to notes, and
// the check is done. On no the folder is forgotten (headM.PathName1 emptied) and the check is
// refused with the version message (the program then ends). Done at once, whatever the answer,
// when the folder is current.
ui::Outcome CheckDataFolderFormat(db::Database& hm, db::Database& aaa, db::Database* www,
                                  bool convert, ui::Messages& notes);
ui::Outcome CheckDataFolderFormat(db::Database& hm, db::Database& aaa, const QString& workPath,
                                  bool convert, ui::Messages& notes);

inline void DBIsamVUP1(db::Database& hm) { TDBIsamVup::DBIsamVUP1(hm); }
inline ui::Messages DBIsamVUP2(db::Database& aaa, db::Database* www) {
    return TDBIsamVup::DBIsamVUP2(aaa, www);
}

}  // namespace pel::schema

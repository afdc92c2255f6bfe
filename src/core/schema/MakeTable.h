#pragma once
// Creation and upgrade of the tables of the program folder (MkheadM), of a fiscal year's data
// folder (MkTableA) and of the work folder (MkTableW). Each runs at every start or opening: the
// creation scripts create only what is missing, and each upgrade step runs only while its
// condition holds, so an up-to-date folder is left unchanged.
//
// A table whose layout is older than its script is rebuilt by copy: it becomes "XXXX", the script
// creates it anew, and every row comes back field by field by name (CopyTableByName).
//
// The steps that may fail without stopping the opening (a field that does not copy, a column
// that cannot be added) add their failure texts to `notes`, in the order the steps ran, for the
// screen to show; any other failure is raised as pel::db::DbError to the caller, with the notes
// of the steps before it already in `notes`.
#include "core/schema/Catalogue.h"
#include "platform/ui/Message.h"

#include <QString>

namespace pel::db {
class Database;
}

namespace pel::schema {

class TMakeTable {
public:
    // The creation scripts: every table (and index) of the folder that is missing is created.
    static void MakeHeadM(db::Database& hm);
    static void MakeTableA(db::Database& aaa);  // kamoku3 excepted (MkTableW creates it)
    static void MakeTableW(db::Database& www);

    static void MkheadM(db::Database& hm, ui::Messages& notes);
    static void MkTableA(db::Database& aaa, ui::Messages& notes);
    // www: the work folder "WKData"; aaa: the data folder, which receives kamoku3.
    static void MkTableW(db::Database& www, db::Database& aaa, ui::Messages& notes);
    // The same, the notes returned (lost when a step raises).
    static ui::Messages MkheadM(db::Database& hm);
    static ui::Messages MkTableA(db::Database& aaa);
    static ui::Messages MkTableW(db::Database& www, db::Database& aaa);

    // The row copy of a rebuild: every row of source appended to target, each field that target
    // also has copied by name; a field that fails adds its name to notes and the copy goes on.
    // Returns the rows copied.
    static int CopyTableByName(db::Database& db, const QString& source, const QString& target,
                               ui::Messages& notes);

    // Rebuild by copy of one table of the folder (see above); runs in one transaction, so a
    // failure leaves the table as it was. The fields that do not copy are named in notes.
    static void RebuildByCopy(db::Database& db, Folder folder, const QString& table,
                              ui::Messages& notes);

    // The consumption-tax rates appended to an empty syohizei.
    static void SeedSyohizei(db::Database& aaa);

    // Tax-code shift of the journal for the rates of 2019-10-01: on every line dated 2019-09-30
    // or later, a tax code LflgS or RflgS above 5 moves up by one. Head.PM9 := 1 is written in the
    // same transaction, so the shift can never run twice on a folder (the caller runs it only
    // while PM9 is 0).
    static void conv_kanizei(db::Database& aaa);
};

// The same steps as plain functions, for the data module and the installer.
inline void MkheadM(db::Database& hm, ui::Messages& notes) { TMakeTable::MkheadM(hm, notes); }
inline void MkTableA(db::Database& aaa, ui::Messages& notes) { TMakeTable::MkTableA(aaa, notes); }
inline void MkTableW(db::Database& www, db::Database& aaa, ui::Messages& notes) {
    TMakeTable::MkTableW(www, aaa, notes);
}
inline ui::Messages MkheadM(db::Database& hm) { return TMakeTable::MkheadM(hm); }
inline ui::Messages MkTableA(db::Database& aaa) { return TMakeTable::MkTableA(aaa); }
inline ui::Messages MkTableW(db::Database& www, db::Database& aaa) { return TMakeTable::MkTableW(www, aaa); }
inline int CopyTableByName(db::Database& db, const QString& source, const QString& target,
                           ui::Messages& notes) {
    return TMakeTable::CopyTableByName(db, source, target, notes);
}

}  // namespace pel::schema

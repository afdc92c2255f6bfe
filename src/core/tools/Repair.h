#pragma once
// The repair of the data folder's and the work folder's database files (破損ファイルの修復).
//
// For each file: PRAGMA integrity_check. A healthy file has its indexes rebuilt (REINDEX) and is
// optimised (ANALYZE, VACUUM). A damaged file is first copied aside whole (beside it, named
// "tables.db.damaged-<date>-<time>"), then everything that can still be read is copied into a
// fresh file, table by table and row by row, skipping the unreadable pages; the fresh file takes
// the damaged file's place only after it passes the integrity check itself. What could not be
// read is reported per table, never passed over in silence.
//
// The damaged file may come from anywhere (a folder received from elsewhere), so nothing stored in
// it is ever run: the tables of the catalogue are created from their own declarations (with any
// further columns the file has), and a table the catalogue does not know only from a stored text
// that is checked to be exactly one CREATE TABLE statement that touches nothing else.
//
// The rows are read page by page from the table trees (each page once), so that the repair ends
// in time proportional to the file however the damaged trees point; a file cut short keeps the
// whole rows of its last page, and a file whose header or first page is lost has its table list
// found among its pages. Every table of the catalogue is made. Pages that no tree leads to any
// more (the page above them lost or cut off, or their table's entry in the list) are joined into
// the trees their interior pages still make, and such a tree goes to a table only when no other
// table could own it: a table that lost rows where its rows lie, or a table whose entry was lost
// and whose layout its rows fit. What cannot be placed with certainty (rows two tables could
// own, rows that may come from free pages when the free list cannot be read) is kept apart in
// its own table and named in the report. A column that is the row number (a single INTEGER key)
// takes the row number, so keys stay as they were.
// The file's indexes are the second witness (Witness.h): a row the indexes of one table name
// (its row number and key values) is that table's wherever it lies; a row a whole index of its
// table does not name is no live row and is kept apart as maybe deleted, never put back; a row
// they name that did not come back is a lost row, counted. A leaf whose row numbers lie outside
// the bounds its parent gives is no leaf of that place, and an empty free list beside table
// pages no tree reaches is no known free list. A loss is counted only where the file tells it;
// otherwise the report says that the number is not known.
// The format marks and the database layer's notes are kept; the file's change mark is not, so
// that nothing noted as current before the repair reads as current after it. On a full disk
// nothing is changed and the report says so, and a file the repair leaves damaged is written no
// more (no key rebuild, no renumbering). What a repair that was stopped part way left beside the
// file (its fresh file in the making, a copy cut short, further copies of the same file) is
// cleared by the next one. What the engine itself still reads of a damaged file (the integrity
// check, the table list, tables without row numbers) runs under a step budget in proportion to
// the file: a statement that exceeds it is stopped and what it would have read counts as lost.
//
// All of this works on the files directly: the data module's connections must be closed first.
#include "core/schema/Catalogue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pel::core {

// One table of a damaged file.
struct TableSalvage {
    QString table;
    qint64 recovered = 0;
    // Rows that could not be read: counted one by one where the damaged page still tells, else
    // from the gaps in the row numbers around the damage; -1 when the table could not be read.
    qint64 lost = 0;
    bool tailLost = false;  // how many rows were lost cannot be told (rows at the end, a table
                            // whose row numbers are its keys, a lost table list); `lost` then
                            // holds only those counted and the report gives no number
    QString note;  // what went wrong, for the report
    // Rows whose key clashed with a row already recovered: both rows, as text, so that the user
    // can tell which one is right (the second one is not in the table).
    QStringList clashes;
    // Rows of the table may be among those kept apart (see KeptApart): they are not lost, but
    // not back in the table either.
    bool apartMayHold = false;
    qint64 keptApart = 0;  // rows kept apart that no other table could own
    // True when no row of the table is lost: the note then only tells where the damage was.
    bool lostNothing() const { return lost == 0 && !tailLost && clashes.isEmpty(); }
};

// Rows that were read whole but could not be given to a table with certainty: kept in the
// table named by keptApartTable() of the repaired file, never in a table of the program.
struct KeptApart {
    QStringList tables;        // the tables they could be rows of; empty when none is known
    bool mayBeDeleted = false; // the free pages are not known: they may be rows deleted long ago
    qint64 rows = 0;
    // The whole indexes of `tables` do not name them: no live rows of those tables, most
    // likely rows deleted long ago (their pages still held them).
    bool notLive = false;
};

struct FileRepair {
    QString file;
    bool opened = false;
    bool healthy = false;     // the integrity check found nothing
    bool recovered = false;   // a damaged file was rebuilt into a fresh one
    QString keptAside;        // copy of the damaged file, when it was damaged
    QStringList problems;     // what the integrity check reported (first lines)
    QList<TableSalvage> tables;  // tables of a damaged file with losses or notes
    QList<KeptApart> keptApart;  // rows kept apart, by the tables that could own them
    QStringList notes;        // what the repair did that lost nothing, for the report
    QStringList failures;     // steps that failed (reindex, optimise, recovery, replace)
    // True when nothing was lost, nothing kept apart and no step failed.
    bool clean() const;
    // True when the file is left as the repair found it, damaged: nothing more may write to it.
    bool leftDamaged() const { return !healthy && !recovered; }
};

// The table of a repaired file that holds the rows kept apart: the page each row was read from,
// its row number, the tables it could be a row of, and its values as the file held them.
QString keptApartTable();  // 修復保留行

// Progress of a repair: the tables of a damaged file done so far and their number.
using RepairProgress = std::function<void(int done, int total)>;

// Checks one database file and repairs it as described above. `folder` names the catalogue its
// tables come from. A file that does not exist is reported as clean and untouched.
FileRepair repairDatabaseFile(const QString& dbFile, const QDateTime& now,
                              schema::Folder folder = schema::Folder::Data,
                              const RepairProgress& progress = {});

// Rebuilds the keys that are known to break: the primary keys of BUMON and Mkamoku (REINDEX)
// and Mkamoku's index FlgCBcode. Failures are returned as texts. Never called on a file that the
// repair left damaged: that file stays as it was.
QStringList rebuildDataFolderKeys(const QString& dbFile);

// Renumbers the learning list WKTBL0 to 1, 2, 3 … in its present key order, in one
// transaction. False with *error set when it fails (nothing is changed then).
bool renumberWKTBL0(const QString& workDbFile, QString* error = nullptr);

struct RepairReport {
    QList<FileRepair> files;
    QStringList keyFailures;
    bool renumbered = true;
    QString renumberError;
    // Empty when every file was healthy and every step worked; otherwise the text that tells
    // the user what was found, what was kept aside and what could not be repaired.
    QString problemsText() const;
    // True when every damaged file was rebuilt with every row back and every step worked: the
    // text then says the file was repaired, and is no warning.
    bool lostNothing() const;
};

// The run of 破損ファイルの修復 on the data folder's and the work folder's database files.
RepairReport repairFolders(const QString& dataFolder, const QString& workFolder,
                           const QDateTime& now = QDateTime::currentDateTime(),
                           const RepairProgress& progress = {});

// The closing messages.
QString repairDoneMessage();      // データ修復及びインデックスの再構築が終わりました。
QString repairErrorMessage();     // エラーが発生しました。ヴェルタまでご連絡ください。

}  // namespace pel::core

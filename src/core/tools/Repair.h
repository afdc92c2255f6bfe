#pragma once
// The repair of the data folder's and the work folder's database files (破損ファイルの修復).
//
// For each file: PRAGMA integrity_check. A healthy file is optimised (VACUUM) and has its indexes
// rebuilt (REINDEX, ANALYZE). A damaged file is first copied aside whole (beside it, named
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
// whole rows of its last page, a file whose header or first page is lost has its table list
// found among its pages, and one whose header gives a page size its pages do not show is read by
// the size the pages show. Every table of the catalogue is made. Pages that no tree leads to any
// more (the page above them lost or cut off, or their table's entry in the list) are joined into
// the trees their interior pages still make, and such a tree goes to a table only when no other
// table could own it: a table that lost rows where its rows lie, or a table whose entry was lost
// and whose layout its rows fit. What cannot be placed with certainty (rows two tables could
// own, rows that may come from free pages when the free list cannot be read) is kept apart in
// its own table and named in the report; rows an earlier repair kept apart stay there as they
// were. A table whose entry was lost, found in several whole trees over the same row numbers
// (older copies of its pages on free pages the free list does not tell), gets the row numbers
// every one of them holds, as for two rows of one number outside a tree; the others are kept
// apart. The ratio table, whose columns beyond its layout follow from the departments, is laid out
// from the departments read whole. A column that is the row number (a single INTEGER key)
// takes the row number, so keys stay as they were.
// A table's own tree, where it reads whole (reached from its root, every page within the bounds
// its parent gives), is the first witness of which rows live and what they hold. The file's
// indexes are the second (Witness.h), for the pages of a table its tree lost or no longer
// reaches, and they vote: a row the indexes of one table name (its row number and key values)
// is that table's wherever it lies; a row they deny is no live row and is kept apart as maybe
// deleted, never put back (no rows of the year, so no failure of the repair by themselves); one
// stale index never outvotes the tree and the other indexes. A row
// they name that did not come back is lost by their vote, the tree voting against it where it
// read the row's place: counted when more indexes name it than deny it (a leaf written back as it
// was before rows were saved on it leaves a whole tree without them), not known when as many, and
// no loss when fewer (one stale index). Two different rows found for one row number outside the
// table's tree are both kept apart, never settled by the order of the pages, and the live one is
// counted lost. A row
// read from a page that is no live leaf where the tree lost the live one, the free pages not
// known, is kept apart as maybe an older copy, and the live row counted lost; a row a tree
// holds as it is on another page (a page copied over one) is that row read twice. A tree no walk
// reached is walked within the same bounds, an empty free list beside table pages no tree
// reaches is no known free list, and a place whose page was replaced is never said to have lost
// nothing. An index whose entry in the list was lost is found among the pages by its entries (the
// rows they name hold the values they give) and witnesses as the others do: whole once it names
// every row its table got back. A table found by its layout in several trees lost the page above
// them, its root; when the pages no tree accounts for are only such roots, no table lost rows
// elsewhere, and a table found nowhere had none. The year's settings (Head) always hold their one
// row: found without it, that row is counted lost. A leaf another page holds byte for byte is a
// copy, or was copied over: a leaf of it no index names is taken for a table's neither by its
// layout nor by the table's tree alone. A text holding a NUL is no value the program wrote (a
// record partly lost). A loss is counted only where the file tells it; otherwise the report says
// that the number is not known, and "約" only where the count is the most it can be.
// The rows are written as they are read, leaf by leaf, and the pages read are not kept resident,
// so that a year of millions of lines is repaired in bounded memory; a lack of memory stops the
// repair with the file as it was, and says so.
// The format marks and the database layer's notes are kept; the file's change mark is not, so
// that nothing noted as current before the repair reads as current after it. On a full disk, a
// read-only file system or a file that cannot be opened, nothing is changed and the report says
// so (and what to do, never to restore a backup), and a file the repair leaves damaged is written no
// more (no key rebuild, no renumbering). What a repair that was stopped part way left beside the
// file (its fresh file in the making, a copy cut short, further copies of the same file) is
// cleared by the next one. What the engine itself still reads of a damaged file (the integrity
// check, the table list, tables without row numbers) runs under a step budget in proportion to
// the file: a statement that exceeds it is stopped and what it would have read counts as lost.
//
// A journal beside the file (a write stopped before its end) is read before the engine opens the
// file, the file kept aside with it first. The write is undone on a copy of the file, and the
// repair runs on that copy: whole, the journal lies beside the copy and the engine plays it back;
// its header lost, its page images (one checksum seed for all) are written into the copy as the
// pages were before the write. The file and its journal stay as they lie until the result takes
// the file's place, the one way a repair replaces a file: a repair that fails or is refused
// leaves both byte for byte as they were. Once replaced, the report says that an unfinished
// write was undone. Pages past the page count the
// header gives are older images, never live leaves: their rows are kept apart as maybe older. A
// row of a table's tree whose key values every index covering them gives otherwise, where such
// rows lie on one leaf (a bit turned over, a part of the page older than the rest), is kept apart
// as maybe changed, the indexes' values beside it; spread over the table, the index is what is
// stale. Last, the report's words are proved (RepairProof.h): "no loss" only where the file shows it.
//
// All of this works on the files directly: the data module's connections must be closed first.
#include "core/schema/Catalogue.h"
#include "core/tools/RepairReport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pel::core {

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
// `stopped`, when given, tells why a failure changed nothing (no room, no rights).
QStringList rebuildDataFolderKeys(const QString& dbFile, RepairStop* stopped = nullptr);

// Renumbers the learning list WKTBL0 to 1, 2, 3 … in its present key order, in one
// transaction. False with *error set when it fails (nothing is changed then); `stopped`, when
// given, tells why when the want is the machine's (no room, no rights).
bool renumberWKTBL0(const QString& workDbFile, QString* error = nullptr, RepairStop* stopped = nullptr);

// The run of 破損ファイルの修復 on the data folder's and the work folder's database files.
RepairReport repairFolders(const QString& dataFolder, const QString& workFolder,
                           const QDateTime& now = QDateTime::currentDateTime(),
                           const RepairProgress& progress = {});

}  // namespace pel::core

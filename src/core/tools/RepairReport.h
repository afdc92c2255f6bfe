#pragma once
// What a repair of the database files found and did, and every word the repair says about it:
// the report the user reads after 破損ファイルの修復, the notes and failures each step records for
// it, and the closing messages. The repair itself (Repair.h) only decides; the wording is here.
#include <QList>
#include <QString>
#include <QStringList>

namespace pel::core {

// One table of a damaged file.
struct TableSalvage {
    QString table;
    qint64 recovered = 0;
    // Rows that could not be read: counted one by one where the damaged page still tells, else
    // from the gaps in the row numbers around the damage; -1 when the table could not be read.
    qint64 lost = 0;
    // `lost` is the number of rows lost, not only about it: every lost row was told by a damaged
    // page or named by an index read whole.
    bool lostExact = true;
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
    // A table of the work folder that the next run of a total makes again (not the lasting
    // dictionary, templates and learning lists): what it lost needs no backup.
    bool remadeByRun = false;
    // The repair lost no row it knows of, yet the file does not prove every row back (see
    // RepairProof.h): the note tells what could not be proved.
    bool unproved = false;
    // True when no row of the table is lost: the note then only tells where the damage was.
    bool lostNothing() const { return lost == 0 && !tailLost && clashes.isEmpty() && !unproved; }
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
    // Rows of `tables` read from a page that is no live leaf, where the table's tree lost its
    // live leaf: maybe older copies of rows that are lost.
    bool older = false;
    // Rows found under one row number with different values outside the table's tree, all kept
    // apart (with `older`): which one is live cannot be told, and the live row is counted lost.
    bool versions = false;
    // Rows whose key values the table's indexes give otherwise (a bit turned over, a part of the
    // page older than the rest): maybe changed; `indexSays` gives what the indexes hold, row by row.
    bool changed = false;
    QStringList indexSays;
};

// Why a repair could not run with the file left byte for byte as it was (damaged or healthy), to
// be run again once the want is met: room on the disk, memory, or a file and folder that can be
// read and written (a read-only file system, a file without the rights).
enum class RepairStop { None, DiskFull, Memory, NoAccess };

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
    // What the proof run after the repair could not show of the file as a whole (RepairProof.h):
    // nothing is known lost, but "no loss" cannot be said.
    QStringList unproved;
    QStringList hadNone;      // tables whose entry was lost, made empty as having had no rows
    // A write the file's journal shows unfinished was undone before anything else: the file is
    // as it was before that write began.
    bool undone = false;
    // The journal of an unfinished write still lies beside the file, the file as it was: the
    // repair (run on a copy) did not get to put its result in the file's place.
    bool journalLeft = false;
    RepairStop stopped = RepairStop::None;
    bool work = false;        // the work folder's file
    // True when nothing was lost, nothing that may be a live row was kept apart (rows kept apart
    // as maybe deleted are told beside it) and no step failed.
    bool clean() const;
    // True when the file is left as the repair found it, damaged or with the journal of an
    // unfinished write beside it: nothing more may write to it (an opening for a write would play
    // that journal back, or take the unfinished write's pages for the file's).
    bool leftDamaged() const { return journalLeft || (!healthy && !recovered); }
};

struct RepairReport {
    QList<FileRepair> files;
    QStringList keyFailures;
    RepairStop keysStopped = RepairStop::None;  // why the key rebuild failed, when it changed nothing
    bool renumbered = true;
    QString renumberError;
    // Why the renumbering of the learning list failed, when it changed nothing and running again
    // once the want is met does it: the report then tells it, and the screen asks no one for help.
    RepairStop renumberStopped = RepairStop::None;
    // What became of the year's lock (LockSettle.h): said after the report when not empty, and
    // whether the clerk is to decide it.
    QString lockNote;
    bool lockUndecided = false;
    // Empty when every file was healthy and every step worked; otherwise the text that tells
    // the user what was found, what was kept aside and what could not be repaired.
    QString problemsText() const;
    // True when every damaged file was rebuilt with every row back and every step worked: the
    // text then says the file was repaired, and is no warning (rows kept apart as maybe deleted
    // are named in it).
    bool lostNothing() const;
};

// The table of a repaired file that holds the rows kept apart: the page each row was read from,
// its row number, the tables it could be a row of, and its values as the file held them.
QString keptApartTable();  // 修復保留行
// Its columns before the values: the page, the row number, the tables it could be a row of.
QStringList keptApartColumns();  // ページ, 行番号, 候補
// What tells its rows apart: where each was read (the page and the row number).
QStringList keptApartKey();

// The closing messages.
QString repairDoneMessage();      // データ修復及びインデックスの再構築が終わりました。
QString repairErrorMessage();     // エラーが発生しました。ヴェルタまでご連絡ください。

// The texts the repair records in a FileRepair (its notes and failures) and in a table's line.
namespace repairtext {

// A table's notes.
QString columnsUnreadable();                               // 項目が読めません
QString keyClashes(qint64 rows);                           // … 行はキーが既に復旧した行と重複しています
QString notWritten(qint64 rows);                           // … 行は書き込めませんでした
// Both rows of a key clash: "キー SNo=500 Sub_No=1：残した行［…］／重複した行［…］".
QString clash(const QString& key, const QString& kept, const QString& clashing);
// Where rows could not be read, by the keys of the rows read around the place (either may be
// empty: the place lies at the start or the end of the table, or nowhere known).
QString place(const QString& before, const QString& after);
QString someRowsUnreadable();                              // a table read through the engine
QString tableNotCreated(const QString& why);
QString storedTextRefused();                               // the stored CREATE text is not used
QString rootUnreadable();                                  // テーブルの場所が読めません
// Notes of one table joined as the report shows them.
QString joined(const QString& notes, const QString& more);

// A file's notes and failures.
QString reindexFailed(const QString& why);
QString onlyRewritten();  // after reindexFailed: the file rewritten before it, no row changed
QString optimiseFailed(const QString& why);
QString cannotOpen(const QString& why);
QString cannotKeepAside(const QString& why);
QString diskFullWord();                                     // why a copy could not be written
QString pageSizeFromPages(int header, int pages);
QString listUnreadable();
QString listUnreadable(const QString& why);
QString listPartLost();
QString tablesNotFound(const QStringList& tables);
QString foundByLayout(const QStringList& tables);
QString madeEmpty(const QStringList& tables);
QString madeEmptyHadNone(const QStringList& tables);
QString moreTablesMayBeLost();
QString readCutShort();
QString checkFailed();
QString indexRebuilt();
// What the indexes of `table` give for the row numbered `rowid` kept apart as maybe changed.
QString indexGives(const QString& table, qint64 rowid, const QString& values);   // a table whose every row came back, one of its indexes unreadable
QString journalUnread();
QString journalPartial();
QString diskFull();
QString outOfMemory();
QString writeFailed(const QString& why);
QString cannotReplace(const QString& why);
QString bumonKeyFailed(const QString& why);
QString mkamokuKeyFailed(const QString& why);
QString flgCBcodeFailed(const QString& why);
QString renumberFailed(const QString& why);

}  // namespace repairtext

}  // namespace pel::core

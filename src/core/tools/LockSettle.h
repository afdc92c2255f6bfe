#pragma once
// The year's lock after 破損ファイルの修復: the lock table is left in a state every write can read.
//
// A lock row the repair can still make out (its key stored as text or as a real, a lock table
// whose key field was renamed or that was made a view) keeps the year locked: the table is made
// again as the catalogue declares it, with the lock row. Where no lock row can be made out but
// the year may have been locked (rows of another kind only, a lock table that lost rows in the
// repair, a lock seen before the repair and gone after it) the year is not opened by the repair:
// the table gets the undecided row (LockUndecidedKey), which every write reads as a lock it
// cannot read, until the clerk decides through データロック (decideLock). A lock table that reads
// as open or locked is left as it is.
#include <QDate>
#include <QString>

namespace pel::core {

struct FileRepair;

// The lock of the data file as read before the repair (the file may be damaged).
struct LockBeforeRepair {
    bool locked = false;  // the lock row was read
    QDate date;           // its date, when it was read
};
LockBeforeRepair readLockBeforeRepair(const QString& dbFile);

// What settleLockTable did, in the clerk's words (empty when the lock table was left as it was).
struct LockSettled {
    QString note;
    bool undecided = false;  // the year waits for the clerk's decision (データロック)
};

// Brings the lock table of the repaired data file `dbFile` to a readable state as described
// above; `repaired` is what the repair did to the file (nothing is written to a file it left
// damaged or could not repair for want of room or rights).
LockSettled settleLockTable(const QString& dbFile, const LockBeforeRepair& before, const FileRepair& repaired);

// Its notes: the lock kept (the table made readable), or the decision left to the clerk.
QString lockedKeptNote();
QString undecidedNote();

}  // namespace pel::core

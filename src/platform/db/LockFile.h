#pragma once
// The lock files the program keeps in its folders (a database folder's "tables.lck", a data
// folder's "edit.lck", the program folder's "newyear.lck", a work folder's "work.lck"). A folder
// may be shared by several accounts of the computer or the network: a lock file is made readable
// and writable by all of them, whatever the umask of the account that happens to make it first,
// so that nobody is refused a hold for good while nobody holds it.
#include <QString>

namespace pel::db {

// Why a lock file could not be opened for a hold.
enum class LockFileProblem {
    None,
    ReadOnlyFolder,  // the folder (or its file system) takes no writes: no hold is needed or possible
    NoPermission,    // the lock file is there, but this account may not write it
    NoFolder,        // the folder is not there (a share gone, a folder moved or deleted)
};

struct LockFileOpen {
    int fd = -1;  // open read-write; -1 on failure
    LockFileProblem problem = LockFileProblem::None;
};

// Opens the lock file at `path` read-write, creating it (mode 0666, umask ignored) when missing.
// A lock file of this account with a narrower mode (made before, or under another umask) is
// widened on the spot.
LockFileOpen openLockFile(const QString& path);

// Takes the lock of one byte of an open lock file without waiting: F_RDLCK shared, F_WRLCK
// exclusive, F_UNLCK to let it go. The lock belongs to the open file, so it dies with the process.
// False when another holder stands in the way (errno tells).
bool lockByte(int fd, short type, long long offset = 0);

// The refusal for a problem: for a read-only folder the save's own text "読み取り専用のため
// 書き込みできません。(folder)", for a lock file this account may not write one that names it, for a
// folder that is not there one that says it cannot be found.
QString lockFileRefusal(LockFileProblem problem, const QString& path);

}  // namespace pel::db

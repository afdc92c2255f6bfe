#pragma once
// The lock of a fiscal year's data folder: one row of LockF whose Fkey is 1844 (LockKey). Once
// locked, the data folder's database refuses writes to every table but LockF itself through its
// write guard, whatever screen tries; the work folder is not touched.
#include <QDate>
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::core {

inline constexpr int LockKey = 1844;

struct LockState {
    bool locked = false;
    QDate date;  // Fdate of the lock row, only shown
};

// Reads the first row of LockF (an empty or missing LockF: not locked).
LockState readLock(db::Database& aaa);

// The caption of the main menu's lock label.
QString lockLabelText(const LockState& s);

enum class LockResult { Locked, AlreadyLocked };
// Appends the lock row unless LockF already has a row.
LockResult writeLock(db::Database& aaa, const QDate& date);

// Installs (locked) or removes (not locked) the write guard on the data folder's database.
void applyLockGuard(db::Database& aaa, bool locked);

}  // namespace pel::core

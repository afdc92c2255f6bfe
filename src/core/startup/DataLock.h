#pragma once
// The lock of a fiscal year's data folder: one row of LockF whose Fkey is 1844 (LockKey). Once
// locked, the data folder's database refuses writes to every table but LockF itself through its
// write guard, whatever screen tries; the work folder is not touched.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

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

// Installs (locked) or removes (not locked) the write guard on the data folder's database, and
// the check that reads the lock row again inside every write transaction: a lock another program
// took since the folder was opened refuses the write (and every later one) as the guard does.
void applyLockGuard(db::Database& aaa, bool locked);

// Told, once, when a write of this program finds the year locked by another program since it was
// opened (the write itself is refused); called inside that write, so it only takes note. One
// listener: the main menu. An empty function removes it.
void setLockMetListener(std::function<void(db::Database&)> listener);

inline const QString kLockedMessage = QStringLiteral("このデータはロックされていますので、変更できません。（%1）");

// Lets a screen's own writes to the named tables through for the object's lifetime: past the data
// lock of a locked data folder (the year settings, which the lock leaves alone) and past the
// read-only state of a view-only login (the lock row, the register of years and the stored data
// path). Every other table stays refused as before, also while the pass is held, so keep its
// scope to the write it is for. Passes nest.
class WritePass {
public:
    WritePass(db::Database& db, QStringList tables);
    ~WritePass();
    WritePass(const WritePass&) = delete;
    WritePass& operator=(const WritePass&) = delete;

private:
    db::Database& db_;
    QStringList tables_;
    bool liftedReadOnly_ = false;
};

}  // namespace pel::core

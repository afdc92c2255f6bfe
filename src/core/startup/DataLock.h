#pragma once
// The lock of a fiscal year's data folder: a row of LockF whose Fkey is 1844 (LockKey). Once
// locked, every connection that writes the year's file refuses writes to every table but LockF
// itself, whatever command opened it (the database layer reads the lock row inside each write
// transaction, see Database.h); the work folder is not touched.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace pel::db {
class Database;
}

namespace pel::core {

inline constexpr int LockKey = 1844;
// The row a repair leaves in LockF when it could not tell whether the year was locked: no lock
// row, so every write reads the lock as unreadable and is refused, until the clerk decides
// through データロック (decideLock).
inline constexpr int LockUndecidedKey = -1844;

struct LockState {
    bool locked = false;
    // The lock row could not be read: the year is treated as locked (nothing can be written to
    // it anyway), never as open.
    bool unreadable = false;
    // Unreadable because a repair left the decision to the clerk (the undecided row alone).
    bool undecided = false;
    QDate date;  // Fdate of the lock row, only shown
};

// Reads LockF as every write reads it (Database::readLockRow): locked while the lock row is
// there; an empty or missing LockF is not locked, anything else unreadable.
LockState readLock(db::Database& aaa);

// The main menu's lock label for a lock that cannot be read.
inline const QString kLockUnreadableLabel = QStringLiteral(
    "このデータのロックの状態を読み取れません。\nデータファイルが破損している可能性があります。"
    "「破損ファイルの修復」を実行してください。");
// The main menu's lock label for a lock a repair left undecided.
inline const QString kLockUndecidedLabel = QStringLiteral(
    "このデータがロックされていたかどうかを、修復で確かめられませんでした。\n"
    "「データロック」で、ロックするかどうかを決めるまで、変更できません。");
// The caption of the main menu's lock label: the lock date, kLockUnreadableLabel or
// kLockUndecidedLabel.
QString lockLabelText(const LockState& s);

// The clerk's decision on a lock a repair left undecided: `lock` writes the lock row dated
// `date`, otherwise the year is open again. Written into the data folder `dataFolder` past the
// lock by a connection of its own, only while the undecided row is still all LockF holds (false
// otherwise, nothing written).
bool decideLock(const QString& dataFolder, bool lock, const QDate& date);
// The question that asks the clerk for that decision.
inline const QString kAskDecideLock = QStringLiteral(
    "このデータがロックされていたかどうかを、修復で確かめられませんでした。\n"
    "このデータをロックしますか。\n"
    "（はい：ロックします。　いいえ：ロックせず、変更できるようにします。）");

enum class LockResult { Locked, AlreadyLocked };
// Appends the lock row unless LockF already has a row.
LockResult writeLock(db::Database& aaa, const QDate& date);

// Tells the data folder's database whether the program knows the year locked, and has the
// listener told when one of its writes finds a lock another program took since (the write itself
// is refused by the database layer, which reads the lock row inside every write transaction).
void applyLockGuard(db::Database& aaa, bool locked);

// Told, once, when a write of this program finds the year locked by another program since it was
// opened (the write itself is refused); called inside that write, so it only takes note. One
// listener: the main menu. An empty function removes it.
void setLockMetListener(std::function<void(db::Database&)> listener);

// What a write refused by the lock says: the lock message and what was refused, in the clerk's
// words ("伝票", "部門" …) rather than the table's name.
QString lockedMessage(const QString& table);
// The clerk's words for what a table of the year holds (empty when the table is no concern of
// theirs).
QString tableWords(const QString& table);
// The lock message for a folder the program writes from outside (an export's target).
QString lockedFolderMessage(const QString& folder);
// The same for a folder whose lock row cannot be read: it is not said to be locked.
QString lockUnreadableFolderMessage(const QString& folder);
// What a command that writes `table` of the year says when the year is known locked, before it
// starts: lockedMessage(table), or the database layer's unreadable-lock message when the lock
// row cannot be read (read again here: the year is not said to be locked when it is not).
QString lockRefusalFor(db::Database& aaa, const QString& table);
// For a command that writes a year as a whole (a transfer, an import, a conversion): the refusal
// of that year, read on `conn` as `schema` ("main" or an alias), before anything is written to
// it: lockedFolderMessage(folder) when it is locked, lockUnreadableFolderMessage(folder) when its
// lock row cannot be read, else empty.
// The database layer still refuses each write on its own; this lets the command stop first, with
// nothing half done, and name the folder.
QString lockRefusal(db::Database& conn, const QString& folder, const QString& schema = QStringLiteral("main"));

// Lets a screen's own writes to the named tables through for the object's lifetime: past the data
// lock of a locked data folder (the year settings, which the lock leaves alone) and past the
// read-only state of a view-only login (the lock row, the register of years and the stored data
// path). Every other table stays refused as before, also while the pass is held, so keep its
// scope to the write it is for. Passes nest. The passes are the connection's own (Database::
// passLock); nothing of them is kept outside it.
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

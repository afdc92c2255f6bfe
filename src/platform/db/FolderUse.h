#pragma once
// Whether a database folder is in use. Every Database that opens a folder holds a shared lock on
// it (an OFD lock on one byte of the folder's lock file, apart from the bytes that stand for the
// tables) for as long as it is open, in this program or in any other. Whatever replaces the
// folder's file (the repair, a restore, a new year, a transfer) first takes the exclusive lock,
// which is refused while anyone holds the folder open; while it is held, opening the folder is
// refused in turn. The lock goes with the process: a program that is killed holds nothing.
//
// This is a different thing from the data lock of a closed year and from the lock of a folder
// being edited: it only says that someone has the file open.
#include <QString>

#include <utility>

namespace pel::db {

class FolderUse {
public:
    FolderUse() = default;
    FolderUse(FolderUse&& o) noexcept
        : fd_(std::exchange(o.fd_, -1)), granted_(std::exchange(o.granted_, false)) {}
    FolderUse& operator=(FolderUse&& o) noexcept;
    FolderUse(const FolderUse&) = delete;
    FolderUse& operator=(const FolderUse&) = delete;
    ~FolderUse() { release(); }

    // The exclusive use of the folder; an empty FolderUse while anyone has it open (this program's
    // own open databases count too: close them first). A folder without a lock file yet is free.
    static FolderUse tryExclusive(const QString& folder);
    explicit operator bool() const { return granted_; }
    void release();

    // The message when the folder is in use: 他のユーザーが使用中なので実行できません。
    static QString inUseMessage();
    // The same, for a command that needs the folder to itself, with what the user must do: end the
    // other programs that have it open.
    static QString endOthersMessage();

    // For Database::open: the shared hold on the folder through the lock file it keeps open.
    // False when someone holds the folder exclusively.
    static bool holdShared(int lockFd);

private:
    explicit FolderUse(int fd) : fd_(fd), granted_(true) {}
    int fd_ = -1;  // the lock file, held open while the lock is (-1: nothing to hold)
    bool granted_ = false;
};

}  // namespace pel::db

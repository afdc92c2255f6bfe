#pragma once
// A disk that refuses the database files whose path holds `where`: a read-only file system (the
// file opens for reading only, and no journal can be made beside it), or a file that cannot be
// opened at all (no rights to it). Installed as the default file system for the life of the
// object; it serves the connections opened meanwhile.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>

namespace peltest {

class RefusingDisk {
public:
    enum class Mode { ReadOnly, Unreadable };
    RefusingDisk(Mode mode, std::string where) {
        mode_ = mode;
        where_ = std::move(where);
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "pel-refusing-disk";
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~RefusingDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    RefusingDisk(const RefusingDisk&) = delete;
    RefusingDisk& operator=(const RefusingDisk&) = delete;

private:
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
        if (name && std::strstr(name, where_.c_str())) {
            if (mode_ == Mode::Unreadable) return SQLITE_CANTOPEN;
            if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        return base_->xOpen(base_, name, f, flags, out);
    }

    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline Mode mode_ = Mode::ReadOnly;
    static inline std::string where_;
};

}  // namespace peltest

#pragma once
// A full disk for tests: what the engine reports when the disk has no room, on chosen files.
#include <QtGlobal>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>

namespace peltest {

// A disk that fills up: the database files whose path holds `where` (".recovering/": the fresh
// copy a repair makes) cannot grow past `limit` bytes, and a write past it fails as the engine
// reports a full disk. Installed as the default file system for the life of the object; it
// serves the connections opened meanwhile, and the limit may be moved while they are open.
class FullDisk {
public:
    FullDisk(qint64 limit, std::string where) {
        limit_ = limit;
        where_ = std::move(where);
        refused_ = 0;
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "pel-full-disk";
        vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    static int refused() { return refused_; }
    static void limitTo(qint64 limit) { limit_ = limit; }

private:
    struct File {
        sqlite3_file head;
        bool limited;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
        File* file = self(f);
        file->head.pMethods = nullptr;
        const int rc = base_->xOpen(base_, name, file->real(), flags, out);
        if (rc != SQLITE_OK || !file->real()->pMethods) return rc;
        file->limited = name && std::strstr(name, where_.c_str()) != nullptr;
        methods_ = *file->real()->pMethods;
        methods_.iVersion = 1;
        methods_.xClose = [](sqlite3_file* f) {
            const int rc = self(f)->real()->pMethods->xClose(self(f)->real());
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
            return self(f)->real()->pMethods->xRead(self(f)->real(), b, n, at);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
            if (self(f)->limited && at + n > limit_) {
                ++refused_;
                return SQLITE_FULL;
            }
            return self(f)->real()->pMethods->xWrite(self(f)->real(), b, n, at);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return self(f)->real()->pMethods->xTruncate(self(f)->real(), n); };
        methods_.xSync = [](sqlite3_file* f, int fl) { return self(f)->real()->pMethods->xSync(self(f)->real(), fl); };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return self(f)->real()->pMethods->xFileSize(self(f)->real(), n); };
        methods_.xLock = [](sqlite3_file* f, int l) { return self(f)->real()->pMethods->xLock(self(f)->real(), l); };
        methods_.xUnlock = [](sqlite3_file* f, int l) { return self(f)->real()->pMethods->xUnlock(self(f)->real(), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), r);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, a);
        };
        methods_.xSectorSize = [](sqlite3_file* f) { return self(f)->real()->pMethods->xSectorSize(self(f)->real()); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real());
        };
        file->head.pMethods = &methods_;
        return rc;
    }

    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline sqlite3_io_methods methods_{};
    static inline qint64 limit_ = 0;
    static inline int refused_ = 0;
    static inline std::string where_;
};

}  // namespace peltest

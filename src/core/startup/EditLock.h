#pragma once
// The "in use for editing" lock of a data folder. A screen that writes the year's tables holds it
// for as long as it is open, whatever way it reaches the tables (datasets or direct statements);
// the main menu's exclusive test asks exactly whether someone holds it.
//
// It is an open-file-description lock on one byte of the file "edit.lck" beside the folder's
// database: it conflicts between programs and between two holders in one program alike, it works
// on a folder shared by several computers as far as the file system passes such locks on, and it
// goes with the process, so a killed program never leaves the folder locked.
#include <QString>

namespace pel::core {

class EditLock {
public:
    static constexpr const char* FileName = "edit.lck";

    EditLock() = default;
    ~EditLock() { release(); }
    EditLock(EditLock&& o) noexcept;
    EditLock& operator=(EditLock&& o) noexcept;
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    // Takes the lock of the data folder; false when another holder has it or the lock file can
    // be neither opened nor created. A held lock is given up first.
    bool tryAcquire(const QString& folder);
    void release();
    bool held() const { return fd_ >= 0; }

    // True when nobody holds the lock of the folder (nothing is taken). A folder whose lock file
    // cannot be opened has no holder.
    static bool isFree(const QString& folder);

private:
    int fd_ = -1;
};

}  // namespace pel::core

#pragma once
// The "in use for editing" lock of a data folder. A screen that writes the year's tables holds it
// for as long as it is open, whatever way it reaches the tables (datasets or direct statements);
// the main menu's exclusive test asks exactly whether someone holds it.
//
// It has two kinds of hold. Voucher entry and the cash book take a shared hold: any number of
// clerks enter vouchers at once, each in their own department or the same one (the numbering and
// the save already deal with another user's writes). The commands that change what every voucher
// relies on (year settings, chart, budget, ratios, the new year, the transfer, the repair) take
// the exclusive hold: refused while any hold exists, and while it is held nobody takes either.
//
// It is an open-file-description lock on one byte of the file "edit.lck" beside the folder's
// database: it conflicts between programs and between two holders in one program alike, it works
// on a folder shared by several computers as far as the file system passes such locks on, and it
// goes with the process, so a killed program never leaves the folder locked.
#include <QString>

namespace pel::core {

enum class EditHold { Shared, Exclusive };

inline const QString kInUseForEditingMessage = QStringLiteral("他のユーザーが編集中なので実行できません。");

class EditLock {
public:
    static constexpr const char* FileName = "edit.lck";

    EditLock() = default;
    ~EditLock() { release(); }
    EditLock(EditLock&& o) noexcept;
    EditLock& operator=(EditLock&& o) noexcept;
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    // Takes the lock of the data folder; false when another holder's hold conflicts (any hold
    // for an exclusive one, an exclusive hold for a shared one) or the lock file can be neither
    // opened nor created. A held lock is given up first.
    bool tryAcquire(const QString& folder, EditHold hold = EditHold::Exclusive);
    // Why the last tryAcquire was refused, in the words the user is shown: another user edits the
    // year ("他のユーザーが編集中なので実行できません。"), the folder is read-only, or the lock file
    // is not this account's to write (named). Empty after a granted one.
    QString refusal() const { return refusal_; }
    void release();
    bool held() const { return fd_ >= 0; }
    EditHold hold() const { return hold_; }
    // A held shared hold becomes exclusive on the spot, without ever letting go of the year; false
    // (and still shared) while anyone else holds it.
    bool tryUpgrade();
    // Back to a shared hold.
    void downgrade();

    // True when nobody holds the lock of the folder in either way (nothing is taken). A folder
    // whose lock file cannot be opened has no holder.
    static bool isFree(const QString& folder);

private:
    int fd_ = -1;
    EditHold hold_ = EditHold::Exclusive;
    QString refusal_;
};

}  // namespace pel::core

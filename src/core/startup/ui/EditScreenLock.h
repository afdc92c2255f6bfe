#pragma once
// The one way a screen that writes the year's tables takes the data folder's editing lock
// (EditLock): for as long as the screen is open.
#include "core/startup/EditLock.h"

#include <QString>

class QWidget;

namespace pel::db {
class Database;
}

namespace pel::core {

// Takes the editing lock of the data folder of `aaa` in the given way and keeps it until `screen`
// closes (is hidden by the program, closed or destroyed). When another program or another screen
// of this one holds it in a conflicting way, shows "他のユーザーが編集中なので実行できません。"
// (on a read-only folder or a lock file this account may not write, what stands in the way) and
// returns false: the screen must not open then. Call it before the screen is shown.
bool holdEditLock(QWidget* screen, const db::Database& aaa, EditHold hold = EditHold::Exclusive);

// The same for work that has no screen of its own: `lock` holds it until it goes.
bool takeEditLock(EditLock& lock, const QString& folder, EditHold hold, QWidget* parent);

// For work inside a voucher screen that must have the year to itself (the renumbering replaces
// the whole journal under every other clerk's loaded voucher): the screen's shared hold turns
// exclusive for the guard's lifetime and back to shared after it. While another clerk holds the
// year, shows "他のユーザーが編集中なので実行できません。" and the guard is empty.
class SoleEditHold {
public:
    SoleEditHold() = default;
    SoleEditHold(SoleEditHold&& o) noexcept;
    SoleEditHold& operator=(SoleEditHold&&) = delete;
    SoleEditHold(const SoleEditHold&) = delete;
    ~SoleEditHold();
    explicit operator bool() const { return granted_; }

private:
    friend SoleEditHold holdYearAlone(const db::Database& aaa, QWidget* parent);
    EditLock own_;                 // taken here when no screen of this program holds the year
    EditLock* upgraded_ = nullptr; // the screen's hold, made exclusive here
    bool granted_ = false;
};
SoleEditHold holdYearAlone(const db::Database& aaa, QWidget* parent);

// The main menu's exclusive test: true when nobody holds the editing lock of the data folder of
// `aaa`; otherwise shows the same message and returns false.
bool checkEditLockFree(const db::Database& aaa, QWidget* parent);

}  // namespace pel::core

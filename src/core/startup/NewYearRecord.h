#pragma once
// What makes a new-year run recoverable after the program is killed at any moment.
//
// Before anything is made, the run records in the program folder which new year it builds
// (the old and the new folder as stored, the register's name, a token). The staging folder
// carries the token in a mark file, and keeps it through the rename to the new year's name. The
// register (headM.PathName1, the PathRec row) and the removal of the record are one transaction.
// So the record is present exactly while a run is unfinished, and whoever finds it (the next
// start or the next run) can tell from the folders how far the run got:
//   - the new year's folder carries the run's token: the rename was made, so the new year was
//     finished and only its registration is missing; it is registered now, and a staging folder
//     still found beside it (no part of it) goes;
//   - otherwise the run stopped before the rename: its staging folder goes, the old year stays.
// While a run is live it holds the new-year lock of the program folder, and nobody else touches
// the record or the folders then.
#include <QString>

#include <optional>

namespace pel::db {
class Database;
}

namespace pel::core {

// The staging folder of a target is named target + this.
inline constexpr const char* kNewYearStagingSuffix = ".新年度作成中";
// The mark file inside the staging folder (and, for a moment, the new year's folder).
inline constexpr const char* kNewYearMarkFile = "newyear.run";

struct NewYearPending {
    QString token;  // written into the mark file of the run's staging folder
    QString from;   // the old year's folder as stored
    QString to;     // the new year's folder as stored (ends in "/")
    QString name;   // 会計年度 of the register's new row
};

// The run's hold on the program folder: one run at a time, and no recovery during a run. An OFD
// lock, so it goes with a killed program.
class NewYearRunLock {
public:
    static constexpr const char* FileName = "newyear.lck";
    NewYearRunLock() = default;
    ~NewYearRunLock() { release(); }
    NewYearRunLock(const NewYearRunLock&) = delete;
    NewYearRunLock& operator=(const NewYearRunLock&) = delete;
    // False while another run holds it (or the lock file cannot be made).
    bool tryAcquire(const QString& programFolder);
    void release();
    // Why the last tryAcquire was refused, as the user is told: another run ("他のユーザーが使用中
    // なので実行できません。"), a read-only program folder, a lock file this account may not write.
    QString refusal() const { return refusal_; }

private:
    int fd_ = -1;
    QString refusal_;
};

// The record of an unfinished run; none when no run is unfinished.
std::optional<NewYearPending> pendingNewYear(db::Database& hm);
void recordNewYear(db::Database& hm, const NewYearPending& pending);
void clearNewYear(db::Database& hm);
// headM.PathName1 := the new folder, the PathRec row appended (unless the register already
// names the folder), the record cleared: one transaction.
void registerNewYear(db::Database& hm, const NewYearPending& pending);

// Writes the mark file of the run into `folder`; throws std::runtime_error when it cannot.
void writeNewYearMark(const QString& folder, const QString& token);
// True when `folder` carries the mark file of the run with this token.
bool hasNewYearMark(const QString& folder, const QString& token);

struct NewYearRecovery {
    enum Kind { Nothing, Busy, Registered, Cleared } kind = Nothing;
    NewYearPending pending;  // the run found (Registered, Cleared)
};

// Finishes or clears what a killed run left (see above). The caller holds `lock` already when it
// is given; otherwise it is taken here for the call (Busy while a run is live).
NewYearRecovery recoverNewYear(db::Database& hm, const QString& programDir, NewYearRunLock* held = nullptr);

}  // namespace pel::core

#pragma once
// 新年度更新処理: the open fiscal year becomes the next one, all or nothing.
//
// The new year is built in a staging folder beside the target (same parent, the target's name
// followed by kNewYearStagingSuffix): the year's database is copied there with the online backup
// API and every other plain file at the folder's top level by copy (sub-folders stay behind).
// Every department's balances and budgets are carried, the old year's vouchers removed and the
// rest renumbered, and 会計期首 moved on, all in the staging folder. Only when all of that
// succeeded does the staging folder take the target's name; then headM.PathName1 and the new
// PathRec row are written in one transaction of the program folder, DataPathName switched and the
// work head set to the new year. Any failure before that leaves the program folder, DataPathName
// and the old year exactly as they were and removes what was made; NewYearMode is back at 0
// however the run ends. The old folder is held exclusively for the whole run and only read.
//
// A kill at any moment is recovered (core/startup/NewYearRecord): the run is recorded in the
// program folder before anything is made, and the next start or the next run either registers
// the finished new year or removes the staging folder.
#include "core/startup/NewYearRecord.h"
#include "platform/text/Progress.h"

#include <QDate>
#include <QString>

#include <functional>

namespace pel::core {
class TDM;
}
namespace pel::engine {
class TCalc1;
}
namespace pel::db {
class Database;
}

namespace pel::migration {

// The staging folder of a target is named target + this.
inline constexpr const char* kNewYearStagingSuffix = core::kNewYearStagingSuffix;

// The points at which the run calls its hook (after the copy, after each department carried,
// after the voucher carry, just before and just after the rename; after the run was recorded in
// the program folder, before anything was made; after the new year was registered, from where on
// the run is complete and a failure no longer undoes it).
enum class NewYearStep { Copied, Department, VouchersCarried, BeforeRename, AfterRename, Recorded, Registered };
using NewYearHook = std::function<void(NewYearStep step, int department)>;

// Messages.
QString newYearConfirmMessage();  // 新年度更新処理を実行しますが、実行してもよろしいでしょうか？
QString newYearBadPathMessage();  // データパス名に誤りがありますので、訂正してください。
QString newYearExistsMessage();   // 同名のデータフォルダが既に存在しますので、実行できません。
QString newYearBadDateMessage();  // 日付に誤りがあります。
// 新年度更新処理を完了できませんでした。前年度のデータは変更されていません。 + the reason.
QString newYearFailedMessage(const QString& reason);

// The boundary proposed for a year that starts on `start`: its last day.
QDate newYearBoundary(const QDate& start);
// The next year's start: the same day one year on (29 February becomes 28 February).
QDate nextYearStart(const QDate& start);

// The vouchers of the open year's journal (`aaa`) dated after `boundary`: they belong to the next
// year, which carries them. Counted by voucher number.
int vouchersAfter(pel::db::Database& aaa, const QDate& boundary);
// The screen's line about them.
QString newYearVouchersNote(int count);

// The new year's folder offered on opening: the open folder's path with its last four-digit year
// one on ("2026/" gives "2027/", "data/2026年度" gives "data/2027年度"); empty when the path holds
// no year, so that the clerk types one (the open folder itself would only be refused).
QString proposedNewYearFolder(const QString& openPath);

// The absolute folder a typed text names: "\" read as "/", relative to the program folder, no
// final "/".
QString newYearFolder(const QString& typed, const QString& programDir);
// Empty when the typed text may name the new year's folder; otherwise the message that refuses
// it: newYearBadPathMessage() when empty, holding "*", ";", "<", ">" or "?", or naming a folder
// inside the open data folder; newYearExistsMessage() when the folder exists (the open folder
// and the program folder included).
QString checkNewYearFolder(const QString& typed, const QString& programDir, const QString& openDataFolder);

struct NewYearRequest {
    QString typed;       // the new folder as typed
    QDate boundary;      // last day of the old year
    pel::Progress* progress = nullptr;  // the copy, then the departments; may stop the run
    NewYearHook hook;    // called at each step; what it throws ends the run like any failure
};

struct NewYearOutcome {
    bool ok = false;
    QString message;  // the failure's message (newYearFailedMessage or a refusal), empty when ok
    QString folder;   // the new folder as stored (ends in "/") when ok
};

// Runs the update on the data module's open year (DataPathName) with the engine `calc` built on
// the same data module. On success the data module is bound to the new year; on failure to the
// old one, unchanged. What a killed run left is dealt with first: a finished new year of the open
// year in the typed folder is registered and the run ends there, with success.
NewYearOutcome runNewYear(pel::core::TDM& dm, pel::engine::TCalc1& calc, const NewYearRequest& request);

}  // namespace pel::migration

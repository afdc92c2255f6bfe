#pragma once
// The backup of the open year's data folder: where it goes and how it is copied. The screen
// TdataBackUpB only wires its controls to these functions.
//
// The copy places the data folder, under its own name, inside the target folder. Database files
// are copied through SQLite's online backup API, so that a copy taken while this program or
// another computer writes vouchers is a consistent snapshot; their journals are not copied (a
// journal beside the snapshot would be played back into it when the copy is opened). Every file
// is written under a temporary name and renamed into place, so that an interrupted backup never
// leaves a half file in place of the previous backup's.
//
// A backup is whole or says what it left out: a database reached through a symbolic link is
// copied as the database it is (other links stay links); a folder that cannot be read, a name
// that is not text (a name in the system code page's bytes) and anything that is no regular file
// are named, and the backup is then not reported as done. Every failure is said in the program's
// own words (a full disk as such), never in the system's English.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pel::core {

// headM.PM13, radio group 保存方式.
inline constexpr int kBackupTimeSeries = 0;  // 時系列保存: a new subfolder named by date and time
inline constexpr int kBackupOverwrite = 1;   // 上書保存: the same folder each time

// The base folder offered when none is remembered.
QString defaultBackupBase();

// The data folder to copy: DataPathName less its final "/", a relative path taken against the
// program folder.
QString backupSource(const QString& dataPathName, const QString& programDir);

// The target worked out from the base-folder text and the method: the base ("/" when empty) with
// a final "/", followed for 時系列保存 by the date and time as 2024年10月07日13時05分.
QString backupTarget(const QString& baseText, int method, const QDateTime& now);

// A path as typed, made absolute against the program folder when relative.
QString resolveAgainst(const QString& path, const QString& programDir);

// What the folder chooser returned, as it goes into the base-folder field: a folder inside the
// program folder becomes relative to it, and the final "/" is dropped.
QString browsedBase(const QString& chosen, const QString& programDir);

// Empty when the backup may run; otherwise the message that refuses it.
QString checkBackupTarget(const QString& target, const QString& baseText, const QString& source,
                          const QString& programDir);

// Messages of the backup.
QString backupBadPathMessage();     // 保存先のデータパス名が正しくないので、確かめてください。
QString backupInsideDataMessage();  // a target inside the data folder
QString backupNoTargetMessage();    // 保存先が正しくありません。
QString backupDoneMessage(const QString& target);

struct BackupFailure {
    QString file;   // path relative to the data folder ("" for the folder itself)
    QString error;
};

struct BackupResult {
    QString target;       // the folder the user named
    QString destination;  // target + the data folder's name
    bool targetExists = false;
    QStringList copied;   // relative paths that arrived
    QList<BackupFailure> failed;
    // Finished only when the target exists and every file arrived.
    bool ok() const { return targetExists && failed.isEmpty(); }
    // The message for the user: done, no target, or what failed.
    QString message() const;
};

// Called before each file: files done so far, files in all, the file about to be copied.
using BackupProgress = std::function<void(int done, int total, const QString& file)>;

// Creates the target and its parents and copies the source folder into it (recursively).
BackupResult copyDataFolder(const QString& source, const QString& target,
                            const BackupProgress& progress = {});

// Copies one database file through the online backup API into targetFile (replaced atomically),
// retrying while writers hold the file, for at most timeoutMs. The copy is checked with
// PRAGMA quick_check before it takes the target's name.
bool backupDatabaseFile(const QString& sourceFile, const QString& targetFile, QString* error,
                        int timeoutMs = 60000);

}  // namespace pel::core

#pragma once
// What the data-folder dialog and the register of years decide about a folder before they accept
// it: that it holds this system's year data (a head table), that its head is in the current
// format (upgraded when it is not), and that it is stamped for this edition (head.PassWord; an
// empty stamp, or the code of an older edition, is replaced by EditionCode).
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::core {

struct SharedState;

// The older edition codes that count as an empty stamp.
QStringList dataPathOlderCodes();  // the data-folder dialog: Fennoly, Hollind, Dorvent
QStringList pathRecOlderCodes();   // the register: Fennoly, Hollind

// True when the folder (absolute) holds a database with a head table.
bool folderHasHead(const QString& folder);
// The format marker of the folder's head ("3.00" for the older format).
QString headFormat(const QString& folder);
// Brings the folder's head table to the current format.
void upgradeHead(const QString& folder);

enum class StampResult { Accepted, OtherEdition };
// Reads the stamp; an empty or older stamp is replaced by `edition` (only when `write` is true).
StampResult checkStamp(const QString& folder, const QString& edition, const QStringList& olderCodes,
                       bool write);

// The questions of the data-folder dialog's 実　行 (the screen asks them: core/startup/ui/
// DataFolderAsk.h).
inline const QString kAskUpgradeData = QStringLiteral("新しいバージョンへデータ変更してもよいでしょうか。");
inline const QString kAskCreateDataFolder = QStringLiteral("新規にデータフォルダを作成しますがよろしいですか。");

// The user's はい to those questions so far.
struct DataPathAnswers {
    bool upgrade = false;  // kAskUpgradeData
    bool create = false;   // kAskCreateDataFolder
};

// What the check of a path came to.
struct DataPathOutcome {
    enum class Kind {
        Accepted,
        RefusedSilently,  // nothing to say (an empty path)
        Refused,          // message says why
        AskUpgrade,       // the folder's head is in the older format: ask kAskUpgradeData first
        AskCreate,        // no such folder: ask kAskCreateDataFolder first
    };
    Kind kind = Kind::RefusedSilently;
    QString message;
};

// The data-folder dialog's 実　行 for the typed path with the answers given so far: Accepted when
// the folder was accepted; then DataPathName and headM.PathName1 hold it (a view-only login
// stores it too). A refused path is not stored, so that the next start never opens a folder that
// was refused. Asks (AskUpgrade, AskCreate) before it changes anything; the screen asks and calls
// again with the answer.
DataPathOutcome takeDataPath(const QString& typed, db::Database& hm, SharedState& st,
                             const DataPathAnswers& answers);

// The path the data-folder dialog shows on opening: headM.PathName1; an empty one becomes `year`
// followed by "/" and is stored.
QString storedDataPathOrYear(db::Database& hm, int year);

// The register's 選　　択 for the path of the row under the cursor. Returns 1 when accepted, 0
// when refused without a message or by the edition stamp, -1 when refused with a message after
// which the dialog searches for the open folder's row again. *message receives the text of a
// refusal for the screen.
int takeRegisteredPath(const QString& path, db::Database& hm, SharedState& st, QString* message);

// Stores the accepted path as the open data folder.
void storeDataPath(const QString& path, db::Database& hm, SharedState& st);

// The register of years: creates PathRec when missing.
void ensurePathRec(db::Database& hm);

}  // namespace pel::core

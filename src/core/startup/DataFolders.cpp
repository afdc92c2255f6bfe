/*
 * Decides whether a data folder may become the open year. The folder must exist, or be created
 * once the user agrees, and must hold a database with a head table. When the folder can be
 * written, an older-format head is upgraded and an empty edition stamp is filled in. Only then is
 * the path stored in headM. takeDataPath and takeRegisteredPath run the same sequence: normalize,
 * resolve against ProgramDir, check for a head, read the lock, upgrade, check the stamp, store.
 * Each folder helper opens a short-lived Database connection of its own.
 */
#include "core/startup/DataFolders.h"

#include "core/dm/SharedState.h"
#include "core/schema/DBIsamVup.h"
#include "core/startup/DataLock.h"
#include "core/startup/DataPaths.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

namespace pel::core {
namespace {

const QString kNotData = QStringLiteral("この会計のデータディレクトリではありませんので、ご確認ください。");
const QString kOtherEdition = QStringLiteral("会計のバージョンが違いますので、実行できません。");

// Checked first so that a folder without the database file answers false before any open is
// attempted.
bool hasDatabaseFile(const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(db::Database::FileName)));
}

// Opens a year's file that must already be there, for reading only unless `write`.
void openExisting(db::Database& d, const QString& folder, bool write) {
    db::OpenOptions o;
    o.readOnly = !write;
    // create is false so that inspecting a folder never makes a database in it.
    o.create = false;
    d.open(folder, o);
}

// A locked year (or one whose lock row cannot be read) takes no write: neither its stamp nor the
// upgrade of its head. It is accepted as it is and opens read-only, as every locked year does.
bool yearLocked(const QString& folder) {
    db::Database d;
    openExisting(d, folder, false);
    // Both Locked and Unreadable count as locked, so an unreadable lock row also keeps the year
    // from being written.
    return db::Database::readLockRow(d) != db::Database::LockRead::Open;
}

}  // namespace

QStringList dataPathOlderCodes() {
    return {QStringLiteral("Fennoly"), QStringLiteral("Hollind"), QStringLiteral("Dorvent")};
}
// The register leaves out the third code, so a folder stamped "Dorvent" has its stamp cleared as
// empty by the dialog but is refused as another edition by the register, unless the edition code
// is that same text.
QStringList pathRecOlderCodes() { return {QStringLiteral("Fennoly"), QStringLiteral("Hollind")}; }

bool folderHasHead(const QString& folder) {
    if (!hasDatabaseFile(folder)) return false;
    db::Database d;
    openExisting(d, folder, false);
    return d.tableExists(QStringLiteral("head"));
}

QString headFormat(const QString& folder) {
    db::Database d;
    openExisting(d, folder, false);
    return d.formatVersion(QStringLiteral("head"));
}

void upgradeHead(const QString& folder) {
    db::Database d;
    // This open uses the default options and may write, so callers call it only when `write` is
    // true.
    d.open(folder);
    schema::TDBIsamVup::UpgradeTable(d, QStringLiteral("head"));
}

StampResult checkStamp(const QString& folder, const QString& edition, const QStringList& olderCodes,
                       bool write) {
    db::Database d;
    openExisting(d, folder, write);
    const auto rows = d.rows(QStringLiteral("SELECT rowid, PassWord FROM head LIMIT 1"));
    QString stamp = rows.isEmpty() ? QString() : rows[0][1].toString().trimmed();
    // The match against older codes is case-sensitive, while the edition match below is not. A
    // stamp of "  abc " is trimmed to "abc" and accepted for the edition "ABC".
    if (olderCodes.contains(stamp, Qt::CaseSensitive)) stamp.clear();
    // An empty stamp is accepted even when `write` is false; it stays empty until a writable open
    // fills it in.
    if (stamp.isEmpty()) {
        if (write) {
            // A head with no rows gets a new row; otherwise only the first row's rowid is updated.
            if (rows.isEmpty())
                d.exec(QStringLiteral("INSERT INTO head (PassWord) VALUES (?)"), {edition});
            else
                d.exec(QStringLiteral("UPDATE head SET PassWord = ? WHERE rowid = ?"),
                       {edition, rows[0][0]});
        }
        return StampResult::Accepted;
    }
    return stamp.compare(edition, Qt::CaseInsensitive) == 0 ? StampResult::Accepted
                                                            : StampResult::OtherEdition;
}

void storeDataPath(const QString& path, db::Database& hm, SharedState& st) {
    // The shared state takes the path before headM is written.
    st.DataPathName = path;
    // Choosing the data folder is open to a view-only login: the stored path is the one write
    // of the program folder's settings it makes.
    WritePass pass(hm, {QStringLiteral("headM")});
    const auto rows = hm.rows(QStringLiteral("SELECT rowid FROM headM LIMIT 1"));
    if (rows.isEmpty())
        hm.exec(QStringLiteral("INSERT INTO headM (PathName1) VALUES (?)"), {path});
    else
        hm.exec(QStringLiteral("UPDATE headM SET PathName1 = ? WHERE rowid = ?"), {path, rows[0][0]});
}

QString storedDataPathOrYear(db::Database& hm, int year) {
    const auto rows = hm.rows(QStringLiteral("SELECT rowid, PathName1 FROM headM LIMIT 1"));
    const QString stored = rows.isEmpty() ? QString() : rows[0][1].toString();
    // A stored value of blanks only counts as empty, but a non-empty stored value is returned
    // untrimmed.
    if (!stored.trimmed().isEmpty()) return stored;
    // The year is padded to four digits: 2024 gives "2024/" and 987 gives "0987/".
    const QString path = QStringLiteral("%1/").arg(year, 4, 10, QLatin1Char('0'));
    WritePass pass(hm, {QStringLiteral("headM")});
    if (rows.isEmpty())
        hm.exec(QStringLiteral("INSERT INTO headM (PathName1) VALUES (?)"), {path});
    else
        hm.exec(QStringLiteral("UPDATE headM SET PathName1 = ? WHERE rowid = ?"), {path, rows[0][0]});
    return path;
}

DataPathOutcome takeDataPath(const QString& typed, db::Database& hm, SharedState& st,
                             const DataPathAnswers& answers) {
    using Kind = DataPathOutcome::Kind;
    const QString path = normalizeDataPath(typed);
    // Typed text of blanks only normalizes to "" and is dropped without a message.
    if (path.isEmpty()) return {Kind::RefusedSilently, {}};
    const QString folder = resolveDataPath(path, st.ProgramDir);
    if (QFileInfo(folder).isDir()) {
        if (!folderHasHead(folder)) return {Kind::Refused, kNotData};
        // A MirudakeFlg of 1 or a locked year makes the check read-only: no upgrade is asked and
        // no stamp is written.
        const bool write = st.MirudakeFlg != 1 && !yearLocked(folder);
        if (write && headFormat(folder) == QLatin1String(db::Database::OlderFormat)) {
            // The function returns before anything changes; the screen calls again with upgrade
            // set.
            if (!answers.upgrade) return {Kind::AskUpgrade, {}};
            upgradeHead(folder);
        }
        if (checkStamp(folder, st.EditionCode, dataPathOlderCodes(), write) != StampResult::Accepted)
            return {Kind::Refused, kOtherEdition};
    } else {
        // This branch also covers a path naming an existing plain file; mkpath then fails and the
        // path is refused. A newly created folder is accepted without a head check.
        if (!answers.create) return {Kind::AskCreate, {}};
        if (!forceDataFolder(folder))
            return {Kind::Refused, QStringLiteral("データパス名が不正ですので、新規にデータフォルダの作成が出来ません。")};
    }
    storeDataPath(path, hm, st);
    return {Kind::Accepted, {}};
}

// Unlike takeDataPath, this asks nothing. It upgrades an older head at once and refuses a missing
// folder instead of creating it. `message` may be null, and an empty path returns 0 with no text.
int takeRegisteredPath(const QString& stored, db::Database& hm, SharedState& st, QString* message) {
    auto refuse = [message](const QString& text, int result) {
        if (message) *message = text;
        return result;
    };
    const QString path = normalizeDataPath(stored);
    if (path.isEmpty()) return 0;
    const QString folder = resolveDataPath(path, st.ProgramDir);
    if (!QFileInfo(folder).isDir()) return refuse(QStringLiteral("データパス名が不正ですので、選択できません。"), -1);
    if (!folderHasHead(folder)) return refuse(kNotData, -1);
    const bool write = st.MirudakeFlg != 1 && !yearLocked(folder);
    if (write && headFormat(folder) == QLatin1String(db::Database::OlderFormat)) upgradeHead(folder);
    if (checkStamp(folder, st.EditionCode, pathRecOlderCodes(), write) != StampResult::Accepted)
        return refuse(kOtherEdition, 0);
    storeDataPath(path, hm, st);
    return 1;
}

void ensurePathRec(db::Database& hm) {
    if (hm.tableExists(QStringLiteral("PathRec"))) return;
    // The pass lets a view-only login create the table.
    WritePass pass(hm, {QStringLiteral("PathRec")});
    db::TableDef def;
    def.name = QStringLiteral("PathRec");
    def.fields = {db::Int(QStringLiteral("No")), db::VarChar(QStringLiteral("会計年度"), 50),
                  db::VarChar(QStringLiteral("データパス名"), 100)};
    def.key = {QStringLiteral("No")};
    hm.createTable(def);
}

}  // namespace pel::core

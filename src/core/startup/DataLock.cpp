#include "core/startup/DataLock.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QHash>
#include <QVariant>

namespace pel::core {

namespace {

std::function<void(db::Database&)>& lockMetListener() {
    static std::function<void(db::Database&)> listener;
    return listener;
}

// The layer words its lock refusals as the clerk does (set once; the naming never changes).
void nameTables() {
    static const bool named = [] {
        db::Database::setLockWords([](const QString& table) { return tableWords(table); });
        return true;
    }();
    (void)named;
}

// While read-only is lifted for a pass, only the passed tables are written.
void guardPassesOnly(db::Database& d) {
    db::Database* db = &d;
    d.setWriteGuard([db](const QString& table) { return db->lockPassed(table); },
                    QStringLiteral("読み取り専用のため書き込みできません。(%1)"));
}

// Whether LockF holds the undecided row a repair leaves, and nothing else.
bool onlyUndecided(db::Database& d) {
    try {
        const QList<QVariantList> r = d.rows(QStringLiteral(
            "SELECT count(*), count(CASE WHEN typeof(Fkey) = 'integer' AND Fkey = ? THEN 1 END) FROM LockF"),
                                             {LockUndecidedKey});
        return r.size() == 1 && r.front().value(0).toLongLong() > 0 &&
               r.front().value(0).toLongLong() == r.front().value(1).toLongLong();
    } catch (const db::DbError&) {
        return false;
    }
}

}  // namespace

QString tableWords(const QString& table) {
    static const QHash<QString, QString> words{
        {QStringLiteral("denpyou1"), QStringLiteral("伝票")},
        {QStringLiteral("sakujodenpyou"), QStringLiteral("伝票")},
        {QStringLiteral("head"), QStringLiteral("年度の設定")},
        {QStringLiteral("bumon"), QStringLiteral("部門")},
        {QStringLiteral("anbunwari"), QStringLiteral("按分比")},
        {QStringLiteral("kamoku"), QStringLiteral("勘定科目")},
        {QStringLiteral("kamoku2"), QStringLiteral("勘定科目")},
        {QStringLiteral("kamoku3"), QStringLiteral("勘定科目")},
        {QStringLiteral("mkamoku"), QStringLiteral("勘定科目")},
        {QStringLiteral("mkamoku2"), QStringLiteral("勘定科目")},
        {QStringLiteral("hojokamoku"), QStringLiteral("補助科目")},
        {QStringLiteral("mhojokamoku"), QStringLiteral("補助科目")},
        {QStringLiteral("yosancyuki"), QStringLiteral("予算")},
        {QStringLiteral("kariire"), QStringLiteral("借入金明細")},
        {QStringLiteral("zaisan"), QStringLiteral("財産目録")},
        {QStringLiteral("syohizei"), QStringLiteral("消費税")},
        {QStringLiteral("syohizeiset"), QStringLiteral("消費税")},
    };
    return words.value(table.toLower());
}

QString lockedMessage(const QString& table) {
    nameTables();
    return db::Database::lockedMessage(table);
}

QString lockedFolderMessage(const QString& folder) {
    return QStringLiteral("このデータはロックされていますので、変更できません。（") + QDir::toNativeSeparators(folder) +
           QStringLiteral("）");
}

QString lockUnreadableFolderMessage(const QString& folder) {
    return QStringLiteral("このデータのロックの状態を読み取れませんので、変更できません。（") +
           QDir::toNativeSeparators(folder) +
           QStringLiteral("）\nデータファイルが破損している可能性があります。バックアップを取ってから、"
                          "「破損ファイルの修復」を実行してください。");
}

QString lockRefusal(db::Database& conn, const QString& folder, const QString& schema) {
    switch (db::Database::readLockRow(conn, schema)) {
    case db::Database::LockRead::Open: return {};
    case db::Database::LockRead::Unreadable: return lockUnreadableFolderMessage(folder);
    case db::Database::LockRead::Locked: break;
    }
    return lockedFolderMessage(folder);
}

QString lockRefusalFor(db::Database& aaa, const QString& table) {
    return readLock(aaa).unreadable ? db::Database::unreadableLockMessage() : lockedMessage(table);
}

LockState readLock(db::Database& aaa) {
    nameTables();
    LockState s;
    switch (db::Database::readLockRow(aaa)) {
    case db::Database::LockRead::Open: return s;
    case db::Database::LockRead::Unreadable:
        s.locked = s.unreadable = true;
        s.undecided = onlyUndecided(aaa);
        return s;
    case db::Database::LockRead::Locked: break;
    }
    s.locked = true;
    try {
        const QVariant date = aaa.scalar(
            QStringLiteral("SELECT Fdate FROM LockF WHERE typeof(Fkey) = 'integer' AND Fkey = ? LIMIT 1"), {LockKey});
        s.date = QDate::fromString(date.toString(), Qt::ISODate);
    } catch (const db::DbError&) {
        // The date is only shown.
    }
    return s;
}

QString lockLabelText(const LockState& s) {
    // A lock that cannot be read is nobody's lock and has no date: the clerk is told what is
    // wrong with the file and the way on.
    if (s.undecided) return kLockUndecidedLabel;
    if (s.unreadable) return kLockUnreadableLabel;
    const QString locked = QStringLiteral("このデータはロックされています。");
    if (!s.date.isValid()) return locked;
    return locked + QStringLiteral("\nロック期日：") + s.date.toString(QStringLiteral("yyyy/MM/dd"));
}

LockResult writeLock(db::Database& aaa, const QDate& date) {
    // Locking is open to a view-only login as well: the lock row is the one write it makes here.
    WritePass pass(aaa, {QStringLiteral("LockF")});
    db::Transaction t(aaa);
    if (aaa.rowCount(QStringLiteral("LockF")) > 0) return LockResult::AlreadyLocked;
    aaa.exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (?, ?)"),
             {LockKey, date.toString(Qt::ISODate)});
    t.commit();
    return LockResult::Locked;
}

bool decideLock(const QString& dataFolder, bool lock, const QDate& date) {
    // The undecided row refuses every write, this one's too: a connection of its own writes past
    // it, as the repair does.
    db::Database past;
    past.open(dataFolder, db::OpenOptions{.create = false, .pastDataLock = true});
    db::Transaction t(past);
    if (!onlyUndecided(past)) return false;
    past.exec(QStringLiteral("DELETE FROM LockF"));
    if (lock)
        past.exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (?, ?)"), {LockKey, date.toString(Qt::ISODate)});
    t.commit();
    return true;
}

void applyLockGuard(db::Database& aaa, bool locked) {
    nameTables();
    aaa.setLockKnown(locked);
    db::Database* year = &aaa;
    aaa.setLockMet([year] {
        if (lockMetListener()) lockMetListener()(*year);
    });
}

void setLockMetListener(std::function<void(db::Database&)> listener) { lockMetListener() = std::move(listener); }

WritePass::WritePass(db::Database& db, QStringList tables) : db_(db), tables_(std::move(tables)) {
    nameTables();
    db_.passLock(tables_);
    if (!db_.isReadOnly()) return;
    try {
        db_.setReadOnly(false);
        liftedReadOnly_ = true;
        guardPassesOnly(db_);
    } catch (const db::DbError&) {
        // Opened read-only (a past year): nothing can pass, the writes fail as before.
    }
}

WritePass::~WritePass() {
    db_.endLockPass(tables_);
    if (!liftedReadOnly_ || !db_.isOpen()) return;
    db_.setWriteGuard({});
    db_.setReadOnly(true);
}

}  // namespace pel::core

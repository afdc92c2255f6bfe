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

QString lockRefusal(db::Database& conn, const QString& folder, const QString& schema) {
    return db::Database::readLockRow(conn, schema) == db::Database::LockRead::Open ? QString()
                                                                                  : lockedFolderMessage(folder);
}

LockState readLock(db::Database& aaa) {
    nameTables();
    LockState s;
    switch (db::Database::readLockRow(aaa)) {
    case db::Database::LockRead::Open: return s;
    case db::Database::LockRead::Unreadable:
        s.locked = s.unreadable = true;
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

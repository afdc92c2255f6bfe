#include "core/startup/DataLock.h"

#include "platform/db/Database.h"

#include <QHash>
#include <QVariant>
#include <QSet>

namespace pel::core {

namespace {

// What the guard of a database stands on: whether the menu applied the data lock to it, the
// tables of the passes held, and how many passes lifted its read-only state.
struct GuardState {
    bool locked = false;
    QList<QStringList> passes;
    int lifted = 0;
};

QHash<const db::Database*, GuardState>& guardStates() {
    static QHash<const db::Database*, GuardState> states;
    return states;
}

std::function<void(db::Database&)>& lockMetListener() {
    static std::function<void(db::Database&)> listener;
    return listener;
}

bool isLockTable(const QString& table) {
    return table.compare(QLatin1String("LockF"), Qt::CaseInsensitive) == 0;
}

void installGuard(db::Database& d) {
    auto& states = guardStates();
    const GuardState s = states.value(&d);
    if (s.passes.isEmpty() && s.lifted == 0) {
        if (!s.locked) states.remove(&d);
        if (s.locked)
            d.setWriteGuard([](const QString& table) { return isLockTable(table); }, kLockedMessage);
        else
            d.setWriteGuard({});
        return;
    }
    QSet<QString> passed;
    for (const QStringList& p : s.passes)
        for (const QString& t : p) passed.insert(t.toLower());
    const bool locked = s.locked;
    const bool lifted = s.lifted > 0;
    d.setWriteGuard(
        [passed, locked, lifted](const QString& table) {
            if (passed.contains(table.toLower())) return true;
            if (lifted) return false;  // the login is view-only: nothing else is written
            return !locked || isLockTable(table);
        },
        lifted ? QStringLiteral("読み取り専用のため書き込みできません。(%1)") : kLockedMessage);
}

}  // namespace

LockState readLock(db::Database& aaa) {
    LockState s;
    if (!aaa.tableExists(QStringLiteral("LockF"))) return s;
    const auto rows = aaa.rows(QStringLiteral("SELECT Fkey, Fdate FROM LockF ORDER BY Fkey LIMIT 1"));
    if (rows.isEmpty()) return s;
    s.locked = rows[0][0].toLongLong() == LockKey && !rows[0][0].isNull();
    s.date = QDate::fromString(rows[0][1].toString(), Qt::ISODate);
    return s;
}

QString lockLabelText(const LockState& s) {
    return QStringLiteral("このデータはロックされています。\nロック期日：") +
           s.date.toString(QStringLiteral("yyyy/MM/dd"));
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
    guardStates()[&aaa].locked = locked;
    installGuard(aaa);
    // A lock another program takes later is read where the write happens: inside its
    // transaction, under the file's write lock, so no write of this program lands after it.
    db::Database* year = &aaa;
    aaa.setWriteCheck([year](db::Database& via, const QString& schema) {
        if (guardStates().value(year).locked) return;
        QVariant key;
        try {
            key = via.scalar(QStringLiteral("SELECT Fkey FROM %1.LockF ORDER BY Fkey LIMIT 1")
                                 .arg(db::Database::quoteIdent(schema)));
        } catch (const db::DbError&) {
            return;  // no lock table: an unlocked year
        }
        if (key.isNull() || key.toLongLong() != LockKey) return;
        guardStates()[year].locked = true;
        installGuard(*year);
        if (lockMetListener()) lockMetListener()(*year);
    });
}

void setLockMetListener(std::function<void(db::Database&)> listener) { lockMetListener() = std::move(listener); }

WritePass::WritePass(db::Database& db, QStringList tables) : db_(db), tables_(std::move(tables)) {
    GuardState& s = guardStates()[&db_];
    // A database that another one once had at this address is not locked because of it: the
    // lock counts only while the folder's LockF says so.
    if (s.locked && !readLock(db_).locked) s.locked = false;
    s.passes.append(tables_);
    if (db_.isReadOnly()) {
        ++s.lifted;
        liftedReadOnly_ = true;
    }
    installGuard(db_);
    if (!liftedReadOnly_) return;
    try {
        db_.setReadOnly(false);
    } catch (const db::DbError&) {
        // Opened read-only (a past year): nothing can pass, the writes fail as before.
        liftedReadOnly_ = false;
        --guardStates()[&db_].lifted;
        installGuard(db_);
    }
}

WritePass::~WritePass() {
    auto& states = guardStates();
    auto it = states.find(&db_);
    if (it != states.end()) {
        for (qsizetype i = it->passes.size() - 1; i >= 0; --i)
            if (it->passes[i] == tables_) {
                it->passes.removeAt(i);
                break;
            }
        if (liftedReadOnly_) --it->lifted;
    }
    if (liftedReadOnly_ && db_.isOpen()) db_.setReadOnly(true);
    if (db_.isOpen()) installGuard(db_);
}

}  // namespace pel::core

#include "core/startup/DataLock.h"

#include "platform/db/Database.h"

namespace pel::core {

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
    return QStringLiteral("このデータはロックされています。\r\nロック期日：") +
           s.date.toString(QStringLiteral("yyyy/MM/dd"));
}

LockResult writeLock(db::Database& aaa, const QDate& date) {
    db::Transaction t(aaa);
    if (aaa.rowCount(QStringLiteral("LockF")) > 0) return LockResult::AlreadyLocked;
    aaa.exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (?, ?)"),
             {LockKey, date.toString(Qt::ISODate)});
    t.commit();
    return LockResult::Locked;
}

void applyLockGuard(db::Database& aaa, bool locked) {
    if (!locked) {
        aaa.setWriteGuard({});
        return;
    }
    aaa.setWriteGuard(
        [](const QString& table) {
            return table.compare(QLatin1String("LockF"), Qt::CaseInsensitive) == 0;
        },
        QStringLiteral("このデータはロックされていますので、変更できません。（%1）"));
}

}  // namespace pel::core

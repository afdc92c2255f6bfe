#include "core/tools/LockSettle.h"

#include "core/schema/Catalogue.h"
#include "core/startup/DataLock.h"
#include "core/tools/RepairReport.h"
#include "platform/db/Database.h"

#include <QFileInfo>

#include <optional>

namespace pel::core {

namespace {

const QString kLockF = QStringLiteral("LockF");

// A value that names the lock key however it was stored: the integer, a real of the same value
// or its digits as text.
bool namesLockKey(const QVariant& v) {
    if (v.isNull()) return false;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d == double(LockKey);
}

// A lock row made out among the rows of whatever LockF is now (a table of another layout, a view):
// a value that names the lock key, and its date where a field of the row holds one.
struct FoundLock {
    bool found = false;
    QDate date;
};

FoundLock findLockRow(db::Database& d) {
    FoundLock out;
    try {
        db::Query q = d.query(QStringLiteral("SELECT * FROM main.LockF"));
        while (q.next()) {
            bool named = false;
            QDate date;
            for (int i = 0; i < q.columnCount(); ++i) {
                const QVariant v = q.value(i);
                if (namesLockKey(v)) named = true;
                const QDate day = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
                if (day.isValid() && (!date.isValid() || q.columnName(i).compare(QStringLiteral("Fdate"), Qt::CaseInsensitive) == 0))
                    date = day;
            }
            if (named) {
                out.found = true;
                out.date = date;
                return out;
            }
        }
    } catch (const db::DbError&) {
        // Nothing can be read of it: no lock row is made out.
    }
    return out;
}

bool lostRowsOfLockTable(const FileRepair& repaired) {
    for (const TableSalvage& t : repaired.tables)
        if (t.table.compare(kLockF, Qt::CaseInsensitive) == 0 && (!t.lostNothing() || t.lost < 0)) return true;
    return false;
}

// LockF made again as the catalogue declares it, holding the lock row (locked) or the undecided
// row, in one transaction.
void remakeLockTable(db::Database& d, const std::optional<QDate>& locked) {
    db::Transaction t(d);
    const QList<QVariantList> kinds =
        d.rows(QStringLiteral("SELECT type, name FROM main.sqlite_master WHERE name = ? COLLATE NOCASE"), {kLockF});
    for (const QVariantList& k : kinds) {
        const QString type = k.value(0).toString();
        if (type == QLatin1String("view"))
            d.exec(QStringLiteral("DROP VIEW main.%1").arg(db::Database::quoteIdent(k.value(1).toString())));
        else if (type == QLatin1String("table"))
            d.exec(QStringLiteral("DROP TABLE main.%1").arg(db::Database::quoteIdent(k.value(1).toString())));
    }
    d.createTable(schema::table(schema::Folder::Data, kLockF));
    if (locked)
        d.exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (?, ?)"),
               {LockKey, locked->isValid() ? QVariant(locked->toString(Qt::ISODate)) : QVariant()});
    else
        d.exec(QStringLiteral("INSERT INTO LockF (Fkey) VALUES (?)"), {LockUndecidedKey});
    t.commit();
}

}  // namespace

QString lockedKeptNote() {
    return QStringLiteral("ロックの表（LockF）を読み取れる形に直しました。このデータはロックされたままです。");
}

QString undecidedNote() {
    return QStringLiteral(
        "このデータがロックされていたかどうかを、修復で確かめられませんでした。\n"
        "ロックの表（LockF）を読み取れる形に直し、ロックするかどうかが決まるまで、変更できないようにしました。");
}

LockBeforeRepair readLockBeforeRepair(const QString& dbFile) {
    LockBeforeRepair out;
    if (!QFileInfo::exists(dbFile)) return out;
    try {
        db::Database d;
        d.openFile(dbFile, db::OpenOptions{.readOnly = true, .create = false, .verify = false});
        if (db::Database::readLockRow(d) != db::Database::LockRead::Locked) return out;
        out.locked = true;
        out.date = QDate::fromString(
            d.scalar(QStringLiteral("SELECT Fdate FROM LockF WHERE typeof(Fkey) = 'integer' AND Fkey = ? LIMIT 1"),
                     {LockKey})
                .toString(),
            Qt::ISODate);
    } catch (const std::exception&) {
        // A file that cannot be read before the repair tells nothing of its lock.
    }
    return out;
}

LockSettled settleLockTable(const QString& dbFile, const LockBeforeRepair& before, const FileRepair& repaired) {
    if (!QFileInfo::exists(dbFile) || repaired.leftDamaged() || repaired.stopped != RepairStop::None) return {};
    db::Database d;
    d.openFile(dbFile, db::OpenOptions{.create = false, .pastDataLock = true});
    switch (db::Database::readLockRow(d)) {
    case db::Database::LockRead::Locked: return {};
    case db::Database::LockRead::Open: {
        // The lock seen before the repair is kept; a lock table that lost rows may have lost the
        // lock row: the clerk decides.
        if (before.locked) {
            remakeLockTable(d, before.date);
            return {lockedKeptNote(), false};
        }
        if (lostRowsOfLockTable(repaired)) {
            remakeLockTable(d, std::nullopt);
            return {undecidedNote(), true};
        }
        // A lock table the repair could not make is made empty, so that データロック can lock.
        if (!d.tableExists(kLockF)) d.createTable(schema::table(schema::Folder::Data, kLockF));
        return {};
    }
    case db::Database::LockRead::Unreadable: break;
    }
    const LockState now = readLock(d);
    if (now.undecided) return {undecidedNote(), true};
    const FoundLock found = findLockRow(d);
    if (found.found || before.locked) {
        remakeLockTable(d, found.found ? found.date : before.date);
        return {lockedKeptNote(), false};
    }
    remakeLockTable(d, std::nullopt);
    return {undecidedNote(), true};
}

}  // namespace pel::core

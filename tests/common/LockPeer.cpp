// The peer's side of lockInAnotherProgram: skipped in an ordinary run.
#include "common/LockPeer.h"

#include "core/startup/DataLock.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

TEST(YearLockPeer, LeavesTheLockAsTold) {
    const QString year = qEnvironmentVariable(peltest::kLockYearEnv);
    if (year.isEmpty()) GTEST_SKIP() << "only as the other program";
    pel::db::Database aaa;
    aaa.open(year, pel::db::OpenOptions{.create = false});
    const QString how = qEnvironmentVariable(peltest::kLockHowEnv);
    if (how == QLatin1String("unreadable")) {
        // Rewritten whole, as only a damaged or foreign program would leave it.
        pel::db::Database past;
        past.open(year, pel::db::OpenOptions{.create = false, .pastDataLock = true});
        past.exec("BEGIN IMMEDIATE; DROP TABLE IF EXISTS LockF; CREATE TABLE LockF (Fdate DATE); "
                  "INSERT INTO LockF VALUES ('2025-03-31'); COMMIT");
    } else if (how == QLatin1String("key-text") || how == QLatin1String("key-real") ||
               how == QLatin1String("key-renamed") || how == QLatin1String("view")) {
        // As only a foreign tool would leave it: written past the lock.
        pel::db::Database past;
        past.open(year, pel::db::OpenOptions{.create = false, .pastDataLock = true});
        const char* script =
            how == QLatin1String("key-text")
                ? "DROP TABLE LockF; CREATE TABLE LockF (Fkey TEXT, Fdate DATE); "
                  "INSERT INTO LockF VALUES ('1844', '2025-03-31')"
            : how == QLatin1String("key-real")
                ? "DROP TABLE LockF; CREATE TABLE LockF (Fkey REAL, Fdate DATE); "
                  "INSERT INTO LockF VALUES (1844, '2025-03-31')"
            : how == QLatin1String("key-renamed")
                ? "DROP TABLE LockF; CREATE TABLE LockF (Fkey2 INTEGER, Fdate DATE); "
                  "INSERT INTO LockF VALUES (1844, '2025-03-31')"
                : "DROP TABLE LockF; CREATE VIEW LockF AS SELECT 1844 AS Fkey, '2025-03-31' AS Fdate";
        past.exec(QStringLiteral("BEGIN IMMEDIATE; %1; COMMIT").arg(QString::fromLatin1(script)));
    } else if (how == QLatin1String("stray-alone")) {
        aaa.exec("INSERT INTO LockF (Fkey, Fdate) VALUES (1, '2026-01-01')");
    } else if (how == QLatin1String("page-damaged")) {
        // Locked, then the lock table's one page overwritten as a failing disk leaves it.
        ASSERT_EQ(pel::core::writeLock(aaa, QDate(2025, 3, 31)), pel::core::LockResult::Locked);
        const QString file = aaa.filePath();
        const int page = aaa.scalar("SELECT pageno FROM dbstat WHERE name = 'LockF' AND pagetype = 'leaf'").toInt();
        const int size = aaa.scalar("PRAGMA page_size").toInt();
        ASSERT_GT(page, 1);
        aaa.close();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(page - 1) * size));
        ASSERT_EQ(f.write(QByteArray(size, '\xA5')), size);
    } else {
        ASSERT_EQ(pel::core::writeLock(aaa, QDate(2025, 3, 31)), pel::core::LockResult::Locked);
        // A row of a lower key beside it, as a foreign tool may leave it: the lock still holds.
        if (how == QLatin1String("stray-beside"))
            aaa.exec("INSERT INTO LockF (Fkey, Fdate) VALUES (1, '2026-01-01')");
    }
    std::fputs("done\n", stdout);
    std::fflush(stdout);
}

// The peer's side of lockInAnotherProgram: skipped in an ordinary run.
#include "common/LockPeer.h"

#include "core/startup/DataLock.h"
#include "platform/db/Database.h"

#include <QDate>
#include <gtest/gtest.h>

#include <cstdio>

TEST(YearLockPeer, LeavesTheLockAsTold) {
    const QString year = qEnvironmentVariable(peltest::kLockYearEnv);
    if (year.isEmpty()) GTEST_SKIP() << "only as the other program";
    pel::db::Database aaa;
    aaa.open(year, pel::db::OpenOptions{.create = false});
    if (qEnvironmentVariable(peltest::kLockHowEnv) == QLatin1String("unreadable")) {
        // Rewritten whole, as only a damaged or foreign program would leave it.
        pel::db::Database past;
        past.open(year, pel::db::OpenOptions{.create = false, .pastDataLock = true});
        past.exec("BEGIN IMMEDIATE; DROP TABLE IF EXISTS LockF; CREATE TABLE LockF (Fdate DATE); "
                  "INSERT INTO LockF VALUES ('2025-03-31'); COMMIT");
    } else {
        ASSERT_EQ(pel::core::writeLock(aaa, QDate(2025, 3, 31)), pel::core::LockResult::Locked);
    }
    std::fputs("done\n", stdout);
    std::fflush(stdout);
}

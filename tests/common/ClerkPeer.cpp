// The peer's side of ClerkInVoucherEntry: skipped in an ordinary run.
#include "common/ClerkPeer.h"

#include "core/startup/EditLock.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(VoucherEntryPeer, HoldsTheYearUntilEnded) {
    const QString year = qEnvironmentVariable(peltest::kClerkYearEnv);
    if (year.isEmpty()) GTEST_SKIP() << "only as the other clerk's program";
    pel::core::EditLock entry;
    ASSERT_TRUE(entry.tryAcquire(year, pel::core::EditHold::Shared)) << entry.refusal().toStdString();
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    // Held until the test ends this program, or itself ends and its end of the pipe closes:
    // however long the test takes, the hold does not run out under it.
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
    }
}

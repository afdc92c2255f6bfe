// What the menu hands to the screens it opens: typed options that a screen reads as its own struct
// (defaults when none were passed, a loud fault when another screen's were), and flags set for the
// length of a screen that come back however the screen ends.
#include "core/dm/ScopedFlag.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pel::core;

TEST(ScreenOptions, ReadAsTheScreensOwnStruct) {
    PeriodDialogOptions ledger;
    ledger.naitoriVisible = true;
    ledger.runJidouAnbunHandler = true;
    const ScreenOptions given(ledger);
    EXPECT_TRUE(given.get<PeriodDialogOptions>().naitoriVisible);
    EXPECT_TRUE(given.get<PeriodDialogOptions>().runJidouAnbunHandler);
    EXPECT_FALSE(given.get<PeriodDialogOptions>().comparisonVisible);

    // None passed: the screen's defaults.
    const ScreenOptions none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.get<PeriodDialogOptions>().naitoriVisible);
    EXPECT_FALSE(none.get<MonthlyTableOptions>().waitCursorOnCreate);

    // Another screen's struct is a fault of the program.
    EXPECT_THROW(given.get<MonthlyTableOptions>(), std::logic_error);
}

TEST(ScreenOptions, ReachTheScreenThroughTheRegistry) {
    MonthlyTableOptions seen;
    ScreenRegistry::add(QStringLiteral("Ttukibetu"), [&](const ScreenContext& c) {
        seen = c.options.get<MonthlyTableOptions>();
        return 1;
    });
    EXPECT_EQ(ScreenRegistry::open(QStringLiteral("Ttukibetu"), nullptr, MonthlyTableOptions{true}), 1);
    ScreenRegistry::remove(QStringLiteral("Ttukibetu"));
    EXPECT_TRUE(seen.waitCursorOnCreate);
}

TEST(ScopedFlag, RestoresThePreviousValueAlsoWhenTheScreenThrows) {
    struct Case {
        const char* name;
        int before;
        bool screenThrows;
    };
    for (const Case& c : {Case{"normal end", 0, false}, Case{"screen throws", 0, true},
                          Case{"nested in a command that set it", 1, true}}) {
        SCOPED_TRACE(c.name);
        int MotocyoFlg = c.before;
        try {
            ScopedFlag guard(MotocyoFlg, 1);
            EXPECT_EQ(MotocyoFlg, 1);
            if (c.screenThrows) throw std::runtime_error("screen failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(MotocyoFlg, c.before);
    }
}

#pragma once
// The period dialogs the main menu opens by name. Each dialog is made once, at its first use, and
// kept while the program runs, so its controls keep their state between showings: reach them
// through kikan() (Tkikan.h), kikan1B() (Tkikan1B.h), kikan3C() (Tkikan3C.h), kikanD() (TkikanD.h).

namespace pel::engine {

// Releases the instances (tests, and the end of the program).
void releasePeriodDialogs();

// Registers "kikan", "kikan1B", "kikan3C" and "kikanD" for the main menu; each returns 1 when its
// dialog closed with OK. kikan1B takes the menu's PeriodDialogOptions (comparison panel, the
// 自動按分仕訳 handler); a cancelled showing with the panel hides the panel again.
void registerPeriodScreens();

}  // namespace pel::engine

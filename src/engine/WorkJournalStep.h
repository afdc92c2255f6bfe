#pragma once
// The one step every reader of a period's work journal (the general and funds ledgers, the
// description totals, the annex schedules, the monthly summary, their prints) takes before it
// reads work denpyou1. A total's statements run posts its journal without writing it; the
// step writes it then, from the data folder as the run read it, or refuses when that is no longer
// so. Reading the table never writes it.
#include "core/dm/Period.h"
#include "platform/db/DiskFull.h"

#include <QString>

#include <functional>

namespace pel {
class Progress;
}
namespace pel::core {
class TDM;
}

namespace pel::engine {

// The readers' answer when the work tables no longer stand for the data folder.
inline const QString kWorkJournalNotCurrentMessage =
    QStringLiteral("集計後にデータが変更されたか、集計結果が見つかりません。集計期間を設定し直して集計してください。");

// The readers' answer when the disk had no room for the journal the build wrote.
inline const QString kWorkJournalDiskFullMessage = pel::db::diskFullRunAgainMessage(QStringLiteral("集計した仕訳"));

struct WorkJournalReady {
    enum class Outcome {
        Current,     // the journal stands for the run and was there already
        Built,       // the journal was built now, from the data the run read
        Stopped,     // the user stopped the build; the work journal is as it was
        NotCurrent,  // the period must be run again (message)
        DiskFull,    // the disk had no room for the journal; the work journal is as it was (message)
    };
    Outcome outcome = Outcome::NotCurrent;
    QString message;
    bool ready() const { return outcome == Outcome::Current || outcome == Outcome::Built; }
};

// Makes work denpyou1 the journal of `period` (the period a run returned, TDM::period()): it checks
// through the work folder's note of the last run that the work tables were made for this period
// and from the data folder as it is now (its change mark), in the boot that wrote them; when the
// run left the journal to be built, builds it in its own transaction with progress (a stop rolls
// it back, as does a full disk). The build reads the year in pieces and holds it only while it
// reads one, so that another clerk's save goes through; a save that comes during the build ends it
// as NotCurrent.
// Anything else, an unreadable note included, is NotCurrent. The current department is kept.
WorkJournalReady readyWorkJournal(pel::core::TDM& dm, const pel::core::Period& period, pel::Progress* progress);

// Runs `rebuild`, which writes into the data folder figures made from the period's work tables
// (a schedule's amounts, kept there beside what the clerk typed on its rows). The data folder's
// change mark moves with any write; when the last run stood for the year before, its note is
// moved along, since the rebuild changed nothing a run reads: a schedule that was only looked at
// leaves the other readers of the run (the other schedules, the ledgers) as they were. A year the
// program may not write (locked, view-only) is only read by the rebuild.
void rebuildKeepingRun(pel::core::TDM& dm, const std::function<void()>& rebuild);

// Runs `write`, which writes a screen's own scratch tables in the work folder (the ledger's WTBL2,
// the statements' WTBL): tables no period run reads or writes. The work folder's change mark
// moves with any write; when the last run's note stood for the work folder before, it is moved
// along, so that opening the same screen again on an unchanged year takes the run as it is. Any
// other write to the work folder, before or after, still makes the next run a full one. `write`
// must write nothing else. With a progress, the window is served while the writes are committed.
void writeScratchKeepingRun(pel::core::TDM& dm, const std::function<void()>& write, pel::Progress* progress = nullptr);

// How many builds readyWorkJournal made (for tests and benchmarks).
inline int workJournalBuilds = 0;

}  // namespace pel::engine

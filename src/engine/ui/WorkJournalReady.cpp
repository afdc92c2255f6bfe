/*
 * Runs readyWorkJournal on the data module's period behind a progress dialog, closes that dialog
 * before any message, then warns or shows an error by the outcome and returns whether the journal
 * may be read.
 */
#include "engine/ui/WorkJournalReady.h"

#include "core/dm/DM.h"
#include "engine/WorkJournalStep.h"
#include "platform/ui/DialogProgress.h"
#include "platform/ui/Prompt.h"

namespace pel::engine {

bool workJournalReady(QWidget* parent)
{
    pel::core::TDM& dm = pel::core::DM();
    pel::ui::DialogProgress progress(parent);
    const WorkJournalReady r = readyWorkJournal(dm, dm.period(), &progress);
    progress.end();
    if (r.outcome == WorkJournalReady::Outcome::NotCurrent) pel::ui::Prompt::warning(r.message, parent);
    if (r.outcome == WorkJournalReady::Outcome::DiskFull) pel::ui::Prompt::error(r.message, parent);
    return r.ready();
}

}  // namespace pel::engine

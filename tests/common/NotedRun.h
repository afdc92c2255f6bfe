#pragma once
// For screens tested on hand-made work tables: the period set and the work folder's run note
// written as a period run leaves them, so that the readers' step finds the tables current.
#include "core/dm/DM.h"
#include "engine/RunNote.h"
#include "platform/db/Database.h"

namespace peltest {

inline void noteRun(pel::core::TDM& dm, const pel::core::Period& run)
{
    dm.setPeriod(run);
    pel::engine::RunNote note;
    note.data = dm.AAA().stateMark();
    note.work = dm.WWW().changeMark();
    note.boot = pel::engine::bootId();
    note.period = pel::engine::periodText(run);
    note.write(dm);
}

}  // namespace peltest

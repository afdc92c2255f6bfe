#pragma once
// A disk without room for the repair's plain file writes (those the engine does not make): the
// copy of a damaged file kept beside it, and the renames that put a copy or a fresh file under
// its name (a directory that has no room for another entry). The suite's own write() and
// rename() answer ENOSPC for the files named while these are set.
#include <atomic>

namespace peltest {

// While set, a write to a copy of a damaged file in the making (".damaged-…part") fails.
extern std::atomic<bool> fullDiskForCopies;
// While set, a rename whose source path holds this text fails.
extern std::atomic<const char*> noRoomToRename;

}  // namespace peltest

#pragma once
// The shared state as text, every field of it, for keys that must change whenever any setting a
// routine may read changes (the reuse of a period run's work tables).
#include "core/dm/SharedState.h"

#include <QByteArray>

namespace pel::core {

// Every field of st in declaration order, as unambiguous text. A field added to SharedState
// without being added here does not compile. The one field left out is the text typed at the
// login prompt, which must not end up in a file and is read by no routine after the login.
QByteArray stateText(const SharedState& st);

}  // namespace pel::core

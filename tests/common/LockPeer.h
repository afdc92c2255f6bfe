#pragma once
// Another program that locks a year (データロック) while this test's program has it open or is
// about to write it: a peer program that runs the lock as the menu's command does and ends. For
// tests of writes that must find a lock another program took. The executable adds
// tests/common/LockPeer.cpp, which holds the peer's side.
#include "common/PeerProgram.h"

#include <QString>

namespace peltest {

inline constexpr const char* kLockYearEnv = "PEL_PEER_LOCK_YEAR";
inline constexpr const char* kLockHowEnv = "PEL_PEER_LOCK_HOW";

// How the other program leaves the year's lock row.
enum class LockLeft {
    Locked,      // the lock row written as データロック writes it
    Unreadable,  // a lock table this program cannot read (its key field missing)
    LockedBesideAStrayRow,  // the lock row, and beside it a row (1, 2026-01-01) of a lower key
    StrayRowAlone,          // only a row (1, 2026-01-01): nothing this program writes, unreadable
    KeyAsText,              // the lock row with its key stored as the text '1844' (a text key field)
    KeyAsReal,              // the lock row with its key stored as the real 1844.0 (a real key field)
    KeyRenamed,             // the lock table's key field renamed (Fkey2), the lock row in it
    MadeAView,              // LockF a view that shows the lock row
    PageDamaged,            // the lock row written, then the lock table's page overwritten
};

inline QString lockLeftName(LockLeft how)
{
    switch (how) {
    case LockLeft::Locked: return QStringLiteral("locked");
    case LockLeft::Unreadable: return QStringLiteral("unreadable");
    case LockLeft::LockedBesideAStrayRow: return QStringLiteral("stray-beside");
    case LockLeft::StrayRowAlone: return QStringLiteral("stray-alone");
    case LockLeft::KeyAsText: return QStringLiteral("key-text");
    case LockLeft::KeyAsReal: return QStringLiteral("key-real");
    case LockLeft::KeyRenamed: return QStringLiteral("key-renamed");
    case LockLeft::MadeAView: return QStringLiteral("view");
    case LockLeft::PageDamaged: return QStringLiteral("page-damaged");
    }
    return {};
}

// Runs the other program on the data folder `year` and waits for it to end; true when it did
// what it was told.
inline bool lockInAnotherProgram(const QString& year, LockLeft how = LockLeft::Locked)
{
    PeerProgram peer(QStringLiteral("YearLockPeer.LeavesTheLockAsTold"),
                     {{QString::fromLatin1(kLockYearEnv), year},
                      {QString::fromLatin1(kLockHowEnv), lockLeftName(how)}});
    return peer.awaitLine("done").has_value() && peer.finish();
}

}  // namespace peltest

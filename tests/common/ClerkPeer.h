#pragma once
// Another clerk in voucher entry on a year: a peer program that takes the shared hold of the year
// voucher entry takes and keeps it until it is ended. For tests of commands that must wait while
// another clerk enters vouchers. The executable adds tests/common/ClerkPeer.cpp, which holds the
// peer's side.
#include "common/PeerProgram.h"

#include <QString>

namespace peltest {

inline constexpr const char* kClerkYearEnv = "PEL_PEER_CLERK_YEAR";

class ClerkInVoucherEntry {
public:
    // Starts the clerk on the data folder `year`; holding() tells whether it got the hold.
    explicit ClerkInVoucherEntry(const QString& year)
        : peer_(QStringLiteral("VoucherEntryPeer.HoldsTheYearUntilEnded"), {{QString::fromLatin1(kClerkYearEnv), year}})
    {
        held_ = peer_.awaitLine("held").has_value();
    }
    bool holding() const { return held_; }
    // The clerk closes voucher entry: the program ends and its hold goes with it.
    void leave() { peer_.end(); }
    std::string said() { return peer_.said(); }

private:
    PeerProgram peer_;
    bool held_ = false;
};

}  // namespace peltest

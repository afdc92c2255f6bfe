#pragma once
// The one bound of every wait in the tests. A test waits for what it needs (a window, the focus, a
// file, another process) and acts as soon as it is there, however fast or slow the machine is;
// the bound only ends a wait for something that is not coming. It is generous, so that a busy
// machine or a moved clock never fails a test, and well inside CTest's timeout, so that a test
// that waits in vain fails at once instead of running into it.
#include <QTest>

#include <utility>

namespace peltest {

inline constexpr int kWaitMs = 60000;

// Runs the event loop until `ready()` holds; false when it did not within the bound.
template <class Ready>
bool waitUntil(Ready&& ready)
{
    return QTest::qWaitFor(std::forward<Ready>(ready), kWaitMs);
}

}  // namespace peltest

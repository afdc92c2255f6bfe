#pragma once
// A flag of the shared state that a command sets for the length of a screen (MotocyoFlg while the
// general ledger runs, heigouShow around a department check …) goes back to its earlier value when
// the scope ends, also when the screen throws: a flag left set would change what every later
// screen does.
#include <utility>

namespace pel::core {

template <class T>
class ScopedFlag {
public:
    ScopedFlag(T& flag, T value) : flag_(flag), previous_(std::exchange(flag, std::move(value))) {}
    ~ScopedFlag() { flag_ = std::move(previous_); }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    T& flag_;
    T previous_;
};

}  // namespace pel::core

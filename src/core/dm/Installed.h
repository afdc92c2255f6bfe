#pragma once
// The long-lived objects that the program installs once at start (the data module, the engine's
// calculators) and that tests replace with their own: one slot each, reached through a free
// function named after the object (DM(), Calc1() …).
#include <stdexcept>

namespace pel::core {

template <class T>
struct Installed {
    T* current = nullptr;

    // The installed object; none installed is a fault of the program, not of the user.
    T& get(const char* missing) const
    {
        if (!current) throw std::logic_error(missing);
        return *current;
    }
    // Installs `p` (nullptr: none) and returns the object installed before.
    T* install(T* p)
    {
        T* previous = current;
        current = p;
        return previous;
    }
};

}  // namespace pel::core

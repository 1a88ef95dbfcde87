#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace trackmint {

// A test seam: while a FaultPlan is installed on a thread, the run-time layer
// counts its I/O calls there and makes the chosen ones fail, the way storage
// engines prove that an operation loses nothing whichever call breaks.
struct FaultPlan
{
    int64_t failAt = 0;       // the 1-based call that fails; 0 never
    bool fromThereOn = false; // every later call fails too
    int errorNumber = 0;      // the system error the call reports
    int64_t calls = 0;        // calls counted so far
    int64_t failures = 0;     // calls made to fail so far
    // Run before each call, with the call's number, so that a test can
    // change a file between two calls.
    std::function<void(int64_t call)> beforeCall = {};
};

// Installs a plan on the current thread for its lifetime.
class ScopedFaultPlan
{
public:
    explicit ScopedFaultPlan(FaultPlan& plan);
    ~ScopedFaultPlan();
    ScopedFaultPlan(const ScopedFaultPlan&) = delete;
    ScopedFaultPlan& operator=(const ScopedFaultPlan&) = delete;

private:
    FaultPlan* m_previous;
};

// Called by every I/O wrapper before it asks the system: returns the error
// number to report instead, or 0 to go on.
int NextFault();

} // namespace trackmint

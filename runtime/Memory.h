#pragma once

namespace trackmint {

// Hands the memory that the allocator keeps free back to the system. The
// workers read whole packs and their names on threads of their own, and the
// allocator keeps what they free in each thread's own pool: tens of MB for a
// pack of a million tracks, long after the work is done. A few milliseconds;
// for the end of such work, not for a loop.
void ReturnFreeMemory() noexcept;

// Returns the free memory as it goes: the first member of an owner of much
// memory, so that it goes after every other member.
struct FreeMemoryReturned
{
    FreeMemoryReturned() = default;
    FreeMemoryReturned(const FreeMemoryReturned&) = default;
    FreeMemoryReturned& operator=(const FreeMemoryReturned&) = default;
    ~FreeMemoryReturned() { ReturnFreeMemory(); }
};

} // namespace trackmint

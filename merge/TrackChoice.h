#pragma once

#include "format/TrackLevel.h"
#include "merge/Merge.h"
#include "merge/Selection.h"

#include <cstddef>
#include <vector>

namespace trackmint {

// How many tracks a choice left out of a plan.
struct LeftOutCount
{
    size_t Excluded = 0; // refused by the choice's filter
    size_t Repeats = 0;

    size_t Total() const { return Excluded + Repeats; }
};

// Lays plan out as choice.Order says, when it is given (ArrangeTracks).
// Leaves out of plan first the tracks that choice.Keep refuses, then, when
// choice.LeaveOutRepeats, every track whose name and data repeat byte for
// byte a track written before it at the same level, and lays out the rest
// again. Repeats are read from the packs as planned, one open at a time, so
// that what is compared is what will be copied. Then checks what is left
// (CheckPlan): a damaged track or the 2 GiB bound fails only when the choice
// keeps it.
LeftOutCount ChooseTracks(MergePlan& plan, const TrackChoice& choice);

// Per pack of a plan, in list order, how many tracks each level holds: what
// exclusion rules are checked against.
std::vector<PerLevel<size_t>> TrackCounts(const MergePlan& plan);

// The filter that keeps every track the rules do not name; selection must
// outlive it.
TrackFilter KeepUnselected(const TrackSelection& selection);

} // namespace trackmint

#pragma once

#include "format/TrackLevel.h"
#include "merge/Merge.h"
#include "merge/Selection.h"
#include "state/Arrangement.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// Lays plan out as arrangement says: each level of the merged pack holds
// exactly its tracks, in its order, a new name written instead of a track's
// own. plan is as PlanMerge made it. A track its pack does not hold (the pack
// has changed since the arrangement was made) raises "Pack changed while it
// was being merged", naming the pack.
void ArrangeTracks(MergePlan& plan, const Arrangement& arrangement);

// The arrangement that holds what a plan without one writes: every track of
// every pack, per level in list order, less those that selection leaves out.
Arrangement ListArrangement(const std::vector<PerLevel<size_t>>& trackCounts,
                            const TrackSelection& selection = {});

// "N:LEVEL[:RANGES]", such as "2:hard" (every hard track of the second pack)
// or "1:easy:5,1-3" (its easy tracks 5, 1, 2 and 3, in this order).
struct ArrangeRule
{
    ExcludeRule Tracks; // no ranges: every track of the level
    bool Whole = false; // written without ranges
};

// Reads a rule, keeping its ranges in order and as often as written. Raises
// SelectionError as ParseExcludeRule does.
ArrangeRule ParseArrangeRule(std::string_view text);

// Appends to tracks the tracks of rule, in its order, checked against
// trackCounts as TrackSelection checks; raises SelectionError.
void AppendRuleTracks(std::vector<ArrangedTrack>& tracks, const ArrangeRule& rule,
                      const std::vector<PerLevel<size_t>>& trackCounts);

// "N:LEVEL:INDEX=NAME", such as "2:hard:3=Canyon": the third hard track of
// the second pack is written under NAME, everything after the first "=".
struct RenameRule
{
    ExcludeRule Track; // one range of one track
    std::string Name;  // as given
};

// Reads a rename; raises SelectionError.
RenameRule ParseRenameRule(std::string_view text);

// Gives the track of each rule its Name as bytes, wherever arrangement holds
// it. Raises SelectionError when a track does not exist, arrangement does
// not hold it, or two rules rename it.
void RenameTracks(Arrangement& arrangement, const std::vector<RenameRule>& rules,
                  const std::vector<PerLevel<size_t>>& trackCounts);

} // namespace trackmint

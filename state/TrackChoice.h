#pragma once

#include "format/TrackLevel.h"
#include "state/Arrangement.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace trackmint {

// Whether a merge writes the track at index (from 0) of a level of the
// pack-th pack (from 0, in list order).
using TrackFilter = std::function<bool(size_t pack, TrackLevel level, size_t index)>;

// What a merge writes of its packs: every track that Keep accepts (all
// without one) and then, with LeaveOutRepeats, only the first of the tracks
// of a level whose names and data are byte for byte the same. With Order the
// levels hold the tracks it lists, in its order and under its names, instead
// of every track of every pack in list order; Keep and repeats apply to them.
struct TrackChoice
{
    TrackFilter Keep;
    bool LeaveOutRepeats = false;
    std::shared_ptr<const Arrangement> Order = nullptr;
};

} // namespace trackmint

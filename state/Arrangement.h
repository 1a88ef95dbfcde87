#pragma once

#include "format/TrackLevel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {

// A track of the listed packs as a merged pack is to hold it: which pack (its
// place in the list, from 0), its level and place there (from 0), and the
// name bytes it is written under instead of its own.
struct ArrangedTrack
{
    uint32_t Pack = 0;
    TrackLevel Level = TrackLevel::Easy;
    uint32_t Index = 0;
    std::optional<std::string> Name;

    bool operator==(const ArrangedTrack&) const = default;
};

// Per level of the merged pack, the tracks it holds, in the order written.
// Any track may go to any level, and one track may stand more than once.
struct Arrangement
{
    PerLevel<std::vector<ArrangedTrack>> Levels;

    bool operator==(const Arrangement&) const = default;
};

} // namespace trackmint

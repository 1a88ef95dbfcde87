#pragma once

#include "format/TrackLevel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trackmint {

// The three counts of one pack, as its header gives them.
using LevelCounts = PerLevel<int32_t>;

// The number of tracks a count stands for: a count below zero has no entries
// behind it, so it is 0 wherever tracks are counted.
constexpr int32_t TracksOf(int32_t count)
{
    return count < 0 ? 0 : count;
}

// What the main window and the merge share: the running totals over the
// listed packs, and the pack to write. A negative count adds nothing, as it
// holds no tracks; the totals add up with 32-bit wrap-around.
class CollectionState
{
public:
    void AddCounts(const LevelCounts& counts);
    void RemoveCounts(const LevelCounts& counts);

    int32_t Total(TrackLevel level) const { return m_totals[LevelIndex(level)]; }
    int32_t EasyTotal() const { return Total(TrackLevel::Easy); }
    int32_t MediumTotal() const { return Total(TrackLevel::Medium); }
    int32_t HardTotal() const { return Total(TrackLevel::Hard); }
    int32_t TrackTotal() const;

    std::string OutputPath;

private:
    LevelCounts m_totals{};
};

} // namespace trackmint

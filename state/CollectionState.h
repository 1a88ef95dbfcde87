#pragma once

#include "format/TrackLevel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trackmint {

// The three counts of one pack, as its header gives them.
using LevelCounts = PerLevel<int32_t>;

// What the main window and the merge share: the running totals over the
// listed packs, and the pack to write.
// Counts are signed, as packs store them, and add up with 32-bit wrap-around.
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

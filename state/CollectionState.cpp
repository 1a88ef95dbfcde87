#include "state/CollectionState.h"

namespace trackmint {

namespace {
// Signed 32-bit sums that wrap instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
} // namespace

void CollectionState::AddCounts(const LevelCounts& counts)
{
    for (size_t i = 0; i < counts.size(); ++i)
        m_totals[i] = WrappingAdd(m_totals[i], TracksOf(counts[i]));
}

void CollectionState::RemoveCounts(const LevelCounts& counts)
{
    for (size_t i = 0; i < counts.size(); ++i)
        m_totals[i] = WrappingSub(m_totals[i], TracksOf(counts[i]));
}

int32_t CollectionState::TrackTotal() const
{
    int32_t total = 0;
    for (int32_t levelTotal : m_totals)
        total = WrappingAdd(total, levelTotal);
    return total;
}

} // namespace trackmint

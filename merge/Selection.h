#pragma once

#include "format/TrackLevel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// A rule that cannot be applied; what() names the rule, then what is wrong.
class SelectionError : public std::invalid_argument
{
public:
    SelectionError(std::string_view rule, std::string_view text);

    const std::string& Rule() const noexcept { return m_rule; }
    const std::string& Text() const noexcept { return m_text; }

private:
    std::string m_rule;
    std::string m_text;
};

// Indexes within one pack's level, from 1 as `list` shows them, both ends
// included.
struct IndexRange
{
    size_t First = 0;
    size_t Last = 0;

    bool operator==(const IndexRange&) const = default;
};

// "N:LEVEL:RANGES", such as "2:hard:1-3,5": tracks 1 to 3 and 5 of the hard
// level of the second pack.
struct ExcludeRule
{
    std::string Text; // as given
    size_t Pack = 0;  // from 1
    TrackLevel Level = TrackLevel::Easy;
    std::vector<IndexRange> Ranges;
};

// Reads a rule. Raises SelectionError when it is malformed, names no level
// or holds a range that runs backwards; whether its pack and tracks exist is
// for TrackSelection to tell.
ExcludeRule ParseExcludeRule(std::string_view text);

// The tracks that exclusion rules leave out of a merge.
class TrackSelection
{
public:
    TrackSelection() = default; // leaves nothing out

    // trackCounts holds, per pack in list order, how many tracks each level
    // has. Raises SelectionError for a rule whose pack or tracks do not exist.
    TrackSelection(const std::vector<ExcludeRule>& rules,
                   const std::vector<PerLevel<size_t>>& trackCounts);

    // pack and index from 0.
    bool IsLeftOut(size_t pack, TrackLevel level, size_t index) const;
    // Each track once, however many rules name it.
    size_t LeftOutCount() const;

private:
    // Per pack and level, ranges from 0, sorted, apart and not touching.
    std::vector<PerLevel<std::vector<IndexRange>>> m_leftOut;
};

// One track as the repeat finder sees it: its name and a way to read its
// data block.
struct TrackToCompare
{
    std::string_view Name;
    int64_t Size = 0;
    // Fills into with the data from position on; never asked for bytes past
    // Size.
    std::function<void(int64_t position, std::span<std::byte> into)> Read;
};

// For the tracks of one level in merged order: for each, the position of the
// earlier track whose name and data it repeats byte for byte, or nothing.
// Only tracks of the same name and size are hashed, and tracks of the same
// hash are compared byte for byte, so that a collision never makes a repeat.
std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks);

// The hash of a track's data; XXH3 unless a test needs one that collides.
using TrackHash = std::function<uint64_t(const TrackToCompare&)>;
std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks,
                                               const TrackHash& hash);

} // namespace trackmint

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

// Raises SelectionError when the rule's pack or tracks do not exist among
// packs of trackCounts (per pack in list order, how many tracks each level
// has).
void CheckRuleFits(const ExcludeRule& rule, const std::vector<PerLevel<size_t>>& trackCounts);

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

// The tracks of one level, in merged order, as the repeat finder asks for
// them: by position, so that it keeps no copy of a name.
class RepeatSource
{
public:
    virtual ~RepeatSource() = default;
    virtual size_t Count() const = 0;
    virtual std::string_view Name(size_t track) const = 0;
    virtual int64_t Size(size_t track) const = 0;
    // Asked in merged order, only for tracks that share name and size with another.
    virtual uint64_t Hash(size_t track) = 0;
    // Whether the data of two tracks of the same size are byte for byte the same.
    virtual bool SameData(size_t earlier, size_t later) = 0;
};

// Calls repeat(track, earlier) for every track whose name and data repeat an
// earlier track byte for byte, earlier being the first track of that kind.
// Only tracks of the same name and size are hashed, and tracks of the same
// hash are compared byte for byte, so that a collision never makes a repeat.
// Costs 16 bytes per track, in two flat tables.
void FindRepeatsIn(RepeatSource& source,
                   const std::function<void(size_t track, size_t earlier)>& repeat);

// Hashes and compares track data in pieces, through buffers of its own.
class TrackDataReader
{
public:
    TrackDataReader();

    // XXH3 of the track's data.
    uint64_t Hash(const TrackToCompare& track);
    // Both tracks have the same size.
    bool Same(const TrackToCompare& a, const TrackToCompare& b);

private:
    std::vector<std::byte> m_pieceA;
    std::vector<std::byte> m_pieceB;
};

// For the tracks of one level in merged order: for each, the position of the
// earlier track whose name and data it repeats byte for byte, or nothing.
std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks);

// The hash of a track's data; XXH3 unless a test needs one that collides.
using TrackHash = std::function<uint64_t(const TrackToCompare&)>;
std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks,
                                               const TrackHash& hash);

} // namespace trackmint

#pragma once

#include "format/TrackLevel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

class InputFile;
class PackHeader;

namespace CheckText {
inline constexpr std::string_view HeaderCut = "The header ends before this track's name does.";
inline constexpr std::string_view StartsBeforeFile =
    "The track's data start before the beginning of the file.";
inline constexpr std::string_view StartsInHeader = "The track's data start inside the header.";
inline constexpr std::string_view StartsPastEnd =
    "The track's data start past the end of the file.";
inline constexpr std::string_view EndsBeforeStart = "The track's data end before they start.";
inline constexpr std::string_view EndsPastEnd = "The track's data end past the end of the file.";
inline constexpr std::string_view OutOfOrder =
    "The track's data start before those of the track before it in file order.";
inline constexpr std::string_view PastLargestPack =
    "The pack passes 2 GiB, the most a pack can hold, with this track's data.";
} // namespace CheckText

// One thing wrong with a pack, at the entry it concerns.
struct PackProblem
{
    TrackLevel Level = TrackLevel::Easy;
    size_t Index = 0; // within the level, from 1, as `list` shows it
    int32_t Offset = 0;
    std::string_view Text; // one of CheckText

    bool operator==(const PackProblem&) const = default;
};

using ProblemFound = std::function<void(const PackProblem&)>;

// What a check read of a pack besides its problems: the counts as the header
// gives them (a count cut short reads 0), whether the header is cut short,
// and the length of the header and of the file.
struct PackOutline
{
    PerLevel<int32_t> Counts{};
    bool HeaderCut = false;
    int64_t HeaderLength = 0;
    int64_t FileSize = 0;
};

// Checks the structure of an open pack from its first byte: a header cut
// short, and every data block that does not lie between the header and the
// end of the file or is out of file order, and the track with which the pack
// merged alone would pass 2 GiB. A sound pack has no problems;
// gaps between blocks, empty levels and empty blocks are sound. Each problem
// goes to found as it is found, in entry order; a cut header has that one
// problem only. The header is read twice, once to find its end and once for
// the check, and nothing of it is kept, so that a check needs the same small
// memory for any pack. Raises IoError only when the file cannot be read.
PackOutline CheckPack(InputFile& file, const ProblemFound& found);
// The same, every problem in a list.
std::vector<PackProblem> CheckPack(InputFile& file);
std::vector<PackProblem> CheckPack(const std::string& path);
// The same check of a header already read whole, against the length of its
// file: what CheckPack finds in a pack whose header is not cut short.
void CheckPack(const PackHeader& header, int64_t fileSize, const ProblemFound& found);
std::vector<PackProblem> CheckPack(const PackHeader& header, int64_t fileSize);

} // namespace trackmint

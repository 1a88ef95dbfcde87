#pragma once

#include "format/TrackLevel.h"

#include <cstddef>
#include <cstdint>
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

// Checks the structure of an open pack from its first byte: a header cut
// short, and every data block that does not lie between the header and the
// end of the file or is out of file order. A sound pack has no problems;
// gaps between blocks, empty levels and empty blocks are sound. Raises
// IoError only when the file cannot be read.
std::vector<PackProblem> CheckPack(InputFile& file);
std::vector<PackProblem> CheckPack(const std::string& path);
// The same check of a header already read whole, against the length of its
// file: what CheckPack finds in a pack whose header is not cut short.
std::vector<PackProblem> CheckPack(const PackHeader& header, int64_t fileSize);

} // namespace trackmint

#pragma once

#include "format/TrackLevel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trackmint {

class InputFile;
class OutputFile;

// One header entry: where the track's data begin, and its name as raw bytes.
struct TrackEntry
{
    int32_t Offset = 0;
    std::string Name;

    bool operator==(const TrackEntry&) const = default;
};

// The header of one pack: the three counts as read, and the entries read for
// each level. A count of zero or less has no entries.
struct PackHeader
{
    PerLevel<int32_t> Counts{};
    PerLevel<std::vector<TrackEntry>> Entries;

    int32_t Count(TrackLevel level) const { return Counts[LevelIndex(level)]; }
    const std::vector<TrackEntry>& EntriesOf(TrackLevel level) const
    {
        return Entries[LevelIndex(level)];
    }
};

// A big-endian signed 32-bit value from the current position, or 0 when the
// file ends first (the bytes read before stay consumed).
int32_t ReadInt32BE(InputFile& file);

// The bytes up to the next 0 byte, which is consumed. Raises "Read beyond end
// of file" when the file ends first.
std::string ReadName(InputFile& file);

// Reads a header from the current position of an open pack.
PackHeader ReadPackHeader(InputFile& file);
// Opens the pack at path for reading and reads its header.
PackHeader ReadPackHeader(const std::string& path);

void WriteInt32BE(OutputFile& file, int32_t value);

// Where a track's data block lies in its pack: from its own offset up to the
// offset of the next entry in file order, the last entry up to the end of the
// file. A block that starts below 0, ends before it starts or ends past the
// end of the file is invalid.
struct BlockExtent
{
    int64_t Begin = 0;
    int64_t End = 0;

    bool IsValid(int64_t fileSize) const { return Begin >= 0 && Begin <= End && End <= fileSize; }
    int64_t Size() const { return End - Begin; }
};

// The extent of every entry of header, per level and in entry order.
PerLevel<std::vector<BlockExtent>> DataExtents(const PackHeader& header, int64_t fileSize);

} // namespace trackmint

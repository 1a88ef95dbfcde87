#pragma once

#include "format/TrackLevel.h"
#include "runtime/ByteFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

class OutputFile;

// One header entry: where the track's data begin, and its name as raw bytes.
struct TrackEntry
{
    int32_t Offset = 0;
    std::string Name;

    bool operator==(const TrackEntry&) const = default;
};

// An entry as the header keeps it: its name is a view into the header.
struct TrackEntryView
{
    int32_t Offset = 0;
    std::string_view Name;

    bool operator==(const TrackEntryView&) const = default;
};

struct BlockExtent;

// The header of one pack: the three counts as read, and the entries read for
// each level. A count of zero or less has no entries. The entries are kept
// compactly, whatever their number: every name in one byte buffer, and per
// entry its offset and the end of its name (12 bytes).
class PackHeader
{
public:
    PerLevel<int32_t> Counts{};

    int32_t Count(TrackLevel level) const { return Counts[LevelIndex(level)]; }
    size_t EntryCount(TrackLevel level) const { return End(level) - Begin(level); }
    TrackEntryView Entry(TrackLevel level, size_t index) const;
    // Where the entry's block lies: up to the next entry in file order, the
    // last one up to the end of the file.
    BlockExtent Extent(TrackLevel level, size_t index, int64_t fileSize) const;

    // Adds an entry after the last one. Levels are filled in order: once an
    // entry of a level is added, none of an earlier level may follow.
    void AddEntry(TrackLevel level, int32_t offset, std::string_view name);
    // Gives back what growing left unused.
    void ShrinkToFit();

private:
    size_t Begin(TrackLevel level) const
    {
        return level == TrackLevel::Easy ? 0 : m_levelEnds[LevelIndex(level) - 1];
    }
    size_t End(TrackLevel level) const { return m_levelEnds[LevelIndex(level)]; }

    std::string m_names;
    std::vector<int32_t> m_offsets;
    std::vector<uint64_t> m_nameEnds;
    PerLevel<size_t> m_levelEnds{};
};

// A header is 12 bytes of counts and, per entry, a 4-byte offset, the name
// and its closing 0 byte.
inline constexpr int64_t EmptyPackHeaderLength = 12;
constexpr int64_t HeaderEntryLength(size_t nameLength)
{
    return 5 + static_cast<int64_t>(nameLength);
}

// The largest offset, and so the largest pack, that the format can hold.
inline constexpr int64_t LargestPackLength = INT32_MAX;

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

// A pack's header, the length of its file and its stamp, read through one
// open: the stamp tells later whether the pack has changed since.
struct PackSummary
{
    PackHeader Header;
    int64_t FileSize = 0;
    FileStamp Stamp;
};

// Opens the pack at path, reads its header, size and stamp, and closes it.
PackSummary ReadPackSummary(const std::string& path);

void WriteInt32BE(OutputFile& file, int32_t value);

// Writes a header at the current position: per level its count, then each
// of its entries, entry(level, index) for index from 0 up to the count.
void WritePackHeader(OutputFile& file, const PerLevel<size_t>& counts,
                     const std::function<TrackEntryView(TrackLevel, size_t)>& entry);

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

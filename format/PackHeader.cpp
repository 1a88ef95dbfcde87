#include "format/PackHeader.h"

#include "runtime/ByteFile.h"
#include "runtime/IoError.h"

namespace trackmint {

int32_t ReadInt32BE(InputFile& file)
{
    uint32_t value = 0;
    try {
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | file.ReadByte();
    } catch (const IoError& error) {
        // Only the end of the file reads as 0: a failing disk must not pass
        // for a pack without tracks.
        if (error.Code() != IoCode::ReadBeyondEnd)
            throw;
        return 0;
    }
    return static_cast<int32_t>(value);
}

std::string ReadName(InputFile& file)
{
    std::string name;
    for (uint8_t byte = file.ReadByte(); byte != 0; byte = file.ReadByte())
        name.push_back(static_cast<char>(byte));
    return name;
}

PackHeader ReadPackHeader(InputFile& file)
{
    PackHeader header;
    for (TrackLevel level : TrackLevels) {
        const int32_t count = ReadInt32BE(file);
        header.Counts[LevelIndex(level)] = count;
        // The list grows as entries are read: a count from the file never
        // sizes memory, so a short file that claims billions fails at its end.
        std::vector<TrackEntry>& entries = header.Entries[LevelIndex(level)];
        for (int32_t i = 0; i < count; ++i) {
            TrackEntry entry;
            entry.Offset = ReadInt32BE(file);
            entry.Name = ReadName(file);
            entries.push_back(std::move(entry));
        }
    }
    return header;
}

PackHeader ReadPackHeader(const std::string& path)
{
    InputFile file(path);
    PackHeader header = ReadPackHeader(file);
    file.Close();
    return header;
}

void WriteInt32BE(OutputFile& file, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    const std::byte bytes[4] = {static_cast<std::byte>(bits >> 24),
                                static_cast<std::byte>(bits >> 16),
                                static_cast<std::byte>(bits >> 8), static_cast<std::byte>(bits)};
    file.Write(bytes, sizeof bytes);
}

PerLevel<std::vector<BlockExtent>> DataExtents(const PackHeader& header, int64_t fileSize)
{
    PerLevel<std::vector<BlockExtent>> extents;
    // Walk the entries backwards in file order, so each block ends where the
    // entry after it begins; the last one runs to the end of the file.
    int64_t next = fileSize;
    for (size_t level = TrackLevels.size(); level-- > 0;) {
        const std::vector<TrackEntry>& entries = header.Entries[level];
        std::vector<BlockExtent>& out = extents[level];
        out.resize(entries.size());
        for (size_t i = entries.size(); i-- > 0;) {
            out[i] = BlockExtent{entries[i].Offset, next};
            next = entries[i].Offset;
        }
    }
    return extents;
}

} // namespace trackmint

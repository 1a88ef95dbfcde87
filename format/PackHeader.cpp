/*
 * Reads and writes a pack header: per level, a big-endian count followed by that many entries,
 * each a big-endian offset and a name closed by a 0 byte. ReadPackHeader builds a PackHeader one
 * entry at a time through AddEntry, which keeps every name in one string with its end position and
 * records where each level's entries end. Entry and Extent index those flat arrays by the level's
 * start plus the index. WritePackHeader writes the same layout from a callback, and DataExtents
 * turns a header into block ranges.
 */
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

TrackEntryView PackHeader::Entry(TrackLevel level, size_t index) const
{
    const size_t i = Begin(level) + index;
    // A name runs from the previous entry's name end to its own; for names "ab" and "c", m_names
    // is "abc" and m_nameEnds is {2, 3}, so the second entry is substr(2, 1).
    const size_t nameBegin = i == 0 ? 0 : static_cast<size_t>(m_nameEnds[i - 1]);
    return TrackEntryView{m_offsets[i],
                          std::string_view(m_names).substr(
                              nameBegin, static_cast<size_t>(m_nameEnds[i]) - nameBegin)};
}

BlockExtent PackHeader::Extent(TrackLevel level, size_t index, int64_t fileSize) const
{
    const size_t i = Begin(level) + index;
    // The next slot in the flat arrays is the next entry in file order, across levels: offsets
    // {20, 50} in a file of 80 bytes give {20, 50} and {50, 80}.
    return BlockExtent{m_offsets[i], i + 1 < m_offsets.size() ? m_offsets[i + 1] : fileSize};
}

void PackHeader::AddEntry(TrackLevel level, int32_t offset, std::string_view name)
{
    m_names.append(name);
    m_offsets.push_back(offset);
    m_nameEnds.push_back(m_names.size());
    // The end of this level and of every later one moves to the new total, so a later level stays
    // empty until its own entries arrive.
    for (size_t l = LevelIndex(level); l < m_levelEnds.size(); ++l)
        m_levelEnds[l] = m_offsets.size();
}

void PackHeader::ShrinkToFit()
{
    m_names.shrink_to_fit();
    m_offsets.shrink_to_fit();
    m_nameEnds.shrink_to_fit();
}

PackHeader ReadPackHeader(InputFile& file)
{
    PackHeader header;
    std::string name; // one buffer for every name
    for (TrackLevel level : TrackLevels) {
        const int32_t count = ReadInt32BE(file);
        // Counts keeps the raw value, even a negative one, while the loop adds no entry for a
        // count of 0 or less.
        header.Counts[LevelIndex(level)] = count;
        // The entries grow as they are read: a count from the file never
        // sizes memory, so a short file that claims billions fails at its end.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t offset = ReadInt32BE(file);
            name.clear();
            // A file that ends inside a name makes ReadByte raise, and the whole read fails.
            for (uint8_t byte = file.ReadByte(); byte != 0; byte = file.ReadByte())
                name.push_back(static_cast<char>(byte));
            header.AddEntry(level, offset, name);
        }
    }
    header.ShrinkToFit();
    return header;
}

PackHeader ReadPackHeader(const std::string& path)
{
    InputFile file(path);
    PackHeader header = ReadPackHeader(file);
    file.Close();
    return header;
}

PackSummary ReadPackSummary(const std::string& path)
{
    InputFile file(path);
    PackSummary summary;
    summary.Header = ReadPackHeader(file);
    // Size and stamp come from the same open file as the header.
    summary.FileSize = file.Size();
    summary.Stamp = file.Stamp();
    file.Close();
    return summary;
}

void WriteInt32BE(OutputFile& file, int32_t value)
{
    // Converting to unsigned first keeps the right shifts defined for negative values; the bytes
    // go out most significant first, as ReadInt32BE reads them.
    const auto bits = static_cast<uint32_t>(value);
    const std::byte bytes[4] = {static_cast<std::byte>(bits >> 24),
                                static_cast<std::byte>(bits >> 16),
                                static_cast<std::byte>(bits >> 8), static_cast<std::byte>(bits)};
    file.Write(bytes, sizeof bytes);
}

void WritePackHeader(OutputFile& file, const PerLevel<size_t>& counts,
                     const std::function<TrackEntryView(TrackLevel, size_t)>& entry)
{
    for (TrackLevel level : TrackLevels) {
        const size_t count = counts[LevelIndex(level)];
        WriteInt32BE(file, static_cast<int32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            const TrackEntryView view = entry(level, i);
            WriteInt32BE(file, view.Offset);
            file.Write(reinterpret_cast<const std::byte*>(view.Name.data()), view.Name.size());
            file.WriteByte(0);
        }
    }
}

PerLevel<std::vector<BlockExtent>> DataExtents(const PackHeader& header, int64_t fileSize)
{
    PerLevel<std::vector<BlockExtent>> extents;
    for (TrackLevel level : TrackLevels) {
        std::vector<BlockExtent>& out = extents[LevelIndex(level)];
        out.reserve(header.EntryCount(level));
        for (size_t i = 0; i < header.EntryCount(level); ++i)
            out.push_back(header.Extent(level, i, fileSize));
    }
    return extents;
}

} // namespace trackmint

#include "format/PackCheck.h"

#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"

#include <algorithm>
#include <optional>

namespace trackmint {

namespace {

struct EntryAt
{
    TrackLevel Level;
    size_t Index;
    int32_t Offset;
};

// The blocks of entries given one at a time in file order. Each block runs
// up to the next entry's offset, the last one up to the end of the file, so
// an entry is checked when the next one comes: only two are held.
class BlockCheck
{
public:
    BlockCheck(int64_t headerLength, int64_t fileSize, const ProblemFound& found)
        : m_headerLength(headerLength), m_fileSize(fileSize), m_found(found)
    {
    }

    void Add(const EntryAt& entry)
    {
        if (m_entries > 0)
            Check(m_waiting, entry.Offset);
        m_waiting = entry;
        ++m_entries;
    }

    void Finish()
    {
        if (m_entries > 0)
            Check(m_waiting, m_fileSize);
    }

private:
    void Check(const EntryAt& entry, int64_t end)
    {
        const auto report = [&](std::string_view text) {
            m_found(PackProblem{entry.Level, entry.Index, entry.Offset, text});
        };
        const int64_t begin = entry.Offset;
        if (begin < 0)
            report(CheckText::StartsBeforeFile);
        else if (begin < m_headerLength)
            report(CheckText::StartsInHeader);
        if (begin > m_fileSize)
            report(CheckText::StartsPastEnd);
        else if (end < begin)
            report(CheckText::EndsBeforeStart);
        else if (end > m_fileSize)
            report(CheckText::EndsPastEnd);
        if (m_checked > 0 && begin < m_before)
            report(CheckText::OutOfOrder);
        if (begin >= m_headerLength && begin <= end && end <= m_fileSize) {
            m_merged += end - begin;
            if (!m_tooLarge && m_merged > LargestPackLength) {
                report(CheckText::PastLargestPack);
                m_tooLarge = true;
            }
        }
        m_before = entry.Offset;
        ++m_checked;
    }

    int64_t m_headerLength;
    int64_t m_fileSize;
    const ProblemFound& m_found;
    EntryAt m_waiting{TrackLevel::Easy, 0, 0}; // added, not checked yet
    size_t m_entries = 0;
    int32_t m_before = 0; // the offset of the entry checked last
    size_t m_checked = 0;
    // What a merge of this pack alone writes: its header and its sound blocks.
    int64_t m_merged = m_headerLength;
    bool m_tooLarge = false;
};

// Passes the bytes of a name and its 0 byte; raises "Read beyond end of
// file" when the file ends first.
void SkipName(InputFile& file)
{
    while (file.ReadByte() != 0) {
    }
}

// Reads the header from the start, calling entry(level, index from 1,
// offset) after each whole entry. At a cut the outline says so and cut
// holds the entry whose name the file ends in.
PackOutline ReadOutline(InputFile& file, std::optional<EntryAt>& cut,
                        const std::function<void(const EntryAt&)>& entry)
{
    file.Seek(0);
    PackOutline outline;
    for (TrackLevel level : TrackLevels) {
        const int32_t count = ReadInt32BE(file);
        outline.Counts[LevelIndex(level)] = count;
        for (int32_t i = 0; i < count; ++i) {
            const EntryAt at{level, static_cast<size_t>(i) + 1, ReadInt32BE(file)};
            try {
                SkipName(file);
            } catch (const IoError& error) {
                if (error.Code() != IoCode::ReadBeyondEnd)
                    throw;
                outline.HeaderCut = true;
                cut = at;
                outline.HeaderLength = file.Position();
                outline.FileSize = file.Size();
                return outline;
            }
            if (entry)
                entry(at);
        }
    }
    outline.HeaderLength = file.Position();
    outline.FileSize = file.Size();
    return outline;
}

} // namespace

PackOutline CheckPack(InputFile& file, const ProblemFound& found)
{
    std::optional<EntryAt> cut;
    const PackOutline outline = ReadOutline(file, cut, {});
    if (outline.HeaderCut) {
        // Nothing after the cut can be told apart from track data.
        found(PackProblem{cut->Level, cut->Index, cut->Offset, CheckText::HeaderCut});
        return outline;
    }
    BlockCheck check(outline.HeaderLength, outline.FileSize, found);
    const PackOutline again =
        ReadOutline(file, cut, [&check](const EntryAt& at) { check.Add(at); });
    // A header that changed between the two readings reads as its last one.
    if (again.HeaderCut)
        throw IoError(IoCode::ReadBeyondEnd, file.Path());
    check.Finish();
    return outline;
}

std::vector<PackProblem> CheckPack(InputFile& file)
{
    std::vector<PackProblem> problems;
    CheckPack(file, [&problems](const PackProblem& problem) { problems.push_back(problem); });
    return problems;
}

std::vector<PackProblem> CheckPack(const std::string& path)
{
    InputFile file(path);
    std::vector<PackProblem> problems = CheckPack(file);
    file.Close();
    return problems;
}

void CheckPack(const PackHeader& header, int64_t fileSize, const ProblemFound& found)
{
    int64_t headerLength = EmptyPackHeaderLength;
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < header.EntryCount(level); ++i)
            headerLength += HeaderEntryLength(header.Entry(level, i).Name.size());
    // Counts cut short read as 0 and end the header with the file.
    BlockCheck check(std::min(headerLength, fileSize), fileSize, found);
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < header.EntryCount(level); ++i)
            check.Add({level, i + 1, header.Entry(level, i).Offset});
    check.Finish();
}

std::vector<PackProblem> CheckPack(const PackHeader& header, int64_t fileSize)
{
    std::vector<PackProblem> problems;
    CheckPack(header, fileSize,
              [&problems](const PackProblem& problem) { problems.push_back(problem); });
    return problems;
}

} // namespace trackmint

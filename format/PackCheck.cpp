#include "format/PackCheck.h"

#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"

#include <algorithm>

namespace trackmint {

namespace {

struct EntryAt
{
    TrackLevel Level;
    size_t Index;
    int32_t Offset;
};

// The problems of the data blocks of entries, given in file order.
std::vector<PackProblem> CheckExtents(const std::vector<EntryAt>& entries, int64_t headerLength,
                                      int64_t fileSize)
{
    std::vector<PackProblem> problems;
    for (size_t n = 0; n < entries.size(); ++n) {
        const EntryAt& entry = entries[n];
        const auto report = [&](std::string_view text) {
            problems.push_back(PackProblem{entry.Level, entry.Index, entry.Offset, text});
        };
        // Each block runs up to the next entry in file order, the last one up
        // to the end of the file.
        const int64_t begin = entry.Offset;
        const int64_t end = n + 1 < entries.size() ? entries[n + 1].Offset : fileSize;
        if (begin < 0)
            report(CheckText::StartsBeforeFile);
        else if (begin < headerLength)
            report(CheckText::StartsInHeader);
        if (begin > fileSize)
            report(CheckText::StartsPastEnd);
        else if (end < begin)
            report(CheckText::EndsBeforeStart);
        else if (end > fileSize)
            report(CheckText::EndsPastEnd);
        if (n > 0 && begin < entries[n - 1].Offset)
            report(CheckText::OutOfOrder);
    }
    return problems;
}

} // namespace

std::vector<PackProblem> CheckPack(InputFile& file)
{
    file.Seek(0);
    // The entries in file order, as many as the header really holds: a count
    // read from the file never sizes this list.
    std::vector<EntryAt> entries;
    for (TrackLevel level : TrackLevels) {
        const int32_t count = ReadInt32BE(file);
        for (int32_t i = 0; i < count; ++i) {
            const EntryAt entry{level, static_cast<size_t>(i) + 1, ReadInt32BE(file)};
            try {
                ReadName(file);
            } catch (const IoError& error) {
                if (error.Text() != IoText::ReadBeyondEnd)
                    throw;
                // Nothing after the cut can be told apart from track data.
                return {PackProblem{entry.Level, entry.Index, entry.Offset, CheckText::HeaderCut}};
            }
            entries.push_back(entry);
        }
    }

    return CheckExtents(entries, file.Position(), file.Size());
}

std::vector<PackProblem> CheckPack(const std::string& path)
{
    InputFile file(path);
    std::vector<PackProblem> problems = CheckPack(file);
    file.Close();
    return problems;
}

std::vector<PackProblem> CheckPack(const PackHeader& header, int64_t fileSize)
{
    std::vector<EntryAt> entries;
    int64_t headerLength = EmptyPackHeaderLength;
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < header.EntryCount(level); ++i) {
            const TrackEntryView entry = header.Entry(level, i);
            entries.push_back({level, i + 1, entry.Offset});
            headerLength += HeaderEntryLength(entry.Name.size());
        }
    // Counts cut short read as 0 and end the header with the file.
    return CheckExtents(entries, std::min(headerLength, fileSize), fileSize);
}

} // namespace trackmint

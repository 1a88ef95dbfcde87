#include "merge/TrackChoice.h"

#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"

namespace trackmint {

bool LeftOutTracks::IsLeftOut(size_t pack, TrackLevel level, size_t index) const
{
    if (pack >= m_leftOut.size())
        return false;
    const std::vector<bool>& tracks = m_leftOut[pack][LevelIndex(level)];
    return index < tracks.size() && tracks[index];
}

TrackFilter LeftOutTracks::Filter() const
{
    return [this](size_t pack, TrackLevel level, size_t index) {
        return !IsLeftOut(pack, level, index);
    };
}

LeftOutTracks ChooseTracks(const std::vector<std::string>& packs,
                           const std::vector<ExcludeRule>& rules, bool leaveOutRepeats)
{
    struct OpenPack
    {
        InputFile File;
        PerLevel<std::vector<BlockExtent>> Extents;
        PerLevel<std::vector<std::string>> Names;
    };
    std::vector<OpenPack> opened;
    std::vector<PerLevel<size_t>> counts;
    for (const std::string& path : packs) {
        InputFile file(path);
        const PackHeader header = ReadPackHeader(file);
        const int64_t size = file.Size();
        OpenPack& pack =
            opened.emplace_back(OpenPack{std::move(file), DataExtents(header, size), {}});
        PerLevel<size_t>& count = counts.emplace_back();
        for (TrackLevel level : TrackLevels) {
            for (const BlockExtent& extent : pack.Extents[LevelIndex(level)])
                if (!extent.IsValid(size))
                    throw IoError(IoText::ReadBeyondEnd, path);
            for (const TrackEntry& entry : header.EntriesOf(level))
                pack.Names[LevelIndex(level)].push_back(entry.Name);
            count[LevelIndex(level)] = pack.Names[LevelIndex(level)].size();
        }
        if (!leaveOutRepeats)
            pack.File.Close(); // only its counts are needed
    }

    const TrackSelection excluded(rules, counts);
    LeftOutTracks choice;
    choice.m_excluded = excluded.LeftOutCount();
    choice.m_leftOut.resize(packs.size());
    for (size_t p = 0; p < packs.size(); ++p)
        for (TrackLevel level : TrackLevels) {
            std::vector<bool>& leftOut = choice.m_leftOut[p][LevelIndex(level)];
            leftOut.resize(counts[p][LevelIndex(level)]);
            for (size_t i = 0; i < leftOut.size(); ++i)
                leftOut[i] = excluded.IsLeftOut(p, level, i);
        }
    if (!leaveOutRepeats)
        return choice;

    // Among the tracks still written, level by level in merged order.
    for (TrackLevel level : TrackLevels) {
        std::vector<TrackToCompare> tracks;
        std::vector<std::pair<size_t, size_t>> places; // pack and index of each
        for (size_t p = 0; p < opened.size(); ++p) {
            OpenPack& pack = opened[p];
            for (size_t i = 0; i < pack.Names[LevelIndex(level)].size(); ++i) {
                if (choice.m_leftOut[p][LevelIndex(level)][i])
                    continue;
                const BlockExtent extent = pack.Extents[LevelIndex(level)][i];
                tracks.push_back({pack.Names[LevelIndex(level)][i], extent.Size(),
                                  [&file = pack.File, begin = extent.Begin](
                                      int64_t position, std::span<std::byte> into) {
                                      file.Seek(begin + position);
                                      file.Read(into.data(), into.size());
                                  }});
                places.emplace_back(p, i);
            }
        }
        const std::vector<std::optional<size_t>> repeats = FindRepeats(tracks);
        for (size_t n = 0; n < repeats.size(); ++n)
            if (repeats[n]) {
                choice.m_leftOut[places[n].first][LevelIndex(level)][places[n].second] = true;
                ++choice.m_repeats;
            }
    }
    for (OpenPack& pack : opened)
        pack.File.Close();
    return choice;
}

} // namespace trackmint

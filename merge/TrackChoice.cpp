#include "merge/TrackChoice.h"

#include "format/PackHeader.h"
#include "runtime/ByteFile.h"

#include <span>

namespace trackmint {

std::vector<PerLevel<size_t>> TrackCounts(const MergePlan& plan)
{
    std::vector<PerLevel<size_t>> counts;
    counts.reserve(plan.Packs.size());
    for (const PlannedPack& pack : plan.Packs) {
        PerLevel<size_t>& count = counts.emplace_back();
        for (TrackLevel level : TrackLevels)
            count[LevelIndex(level)] = pack.Header.EntryCount(level);
    }
    return counts;
}

TrackFilter KeepUnselected(const TrackSelection& selection)
{
    return [&selection](size_t pack, TrackLevel level, size_t index) {
        return !selection.IsLeftOut(pack, level, index);
    };
}

LeftOutCount ChooseTracks(MergePlan& plan, const TrackChoice& choice)
{
    LeftOutCount count;
    if (choice.Keep) {
        const int64_t before = plan.TrackCount();
        KeepTracks(plan, [&](const PlannedTrack& track) {
            return choice.Keep(track.Pack, track.Level, track.Index);
        });
        count.Excluded = static_cast<size_t>(before - plan.TrackCount());
    }
    if (!choice.LeaveOutRepeats)
        return count;

    // Among the tracks still written, level by level in merged order; marked
    // per pack and entry, as the plan's tracks name them.
    std::vector<PerLevel<std::vector<bool>>> repeated(plan.Packs.size());
    for (size_t p = 0; p < plan.Packs.size(); ++p)
        for (TrackLevel level : TrackLevels)
            repeated[p][LevelIndex(level)].resize(plan.Packs[p].Header.EntryCount(level));
    for (TrackLevel level : TrackLevels) {
        const std::vector<PlannedTrack>& planned = plan.Tracks[LevelIndex(level)];
        std::vector<TrackToCompare> tracks;
        tracks.reserve(planned.size());
        for (const PlannedTrack& track : planned)
            tracks.push_back({plan.Name(track), track.Size,
                              [&file = plan.Packs[track.Pack].File, begin = track.SourceBegin](
                                  int64_t position, std::span<std::byte> into) {
                                  file.Seek(begin + position);
                                  file.Read(into.data(), into.size());
                              }});
        const std::vector<std::optional<size_t>> repeats = FindRepeats(tracks);
        for (size_t n = 0; n < repeats.size(); ++n)
            if (repeats[n]) {
                repeated[planned[n].Pack][LevelIndex(level)][planned[n].Index] = true;
                ++count.Repeats;
            }
    }
    if (count.Repeats > 0)
        KeepTracks(plan, [&](const PlannedTrack& track) {
            return !repeated[track.Pack][LevelIndex(track.Level)][track.Index];
        });
    return count;
}

} // namespace trackmint

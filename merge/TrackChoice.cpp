#include "merge/TrackChoice.h"

#include "format/PackHeader.h"
#include "merge/Arrangement.h"
#include "runtime/ByteFile.h"

#include <optional>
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

namespace {

// One pack of a plan held open at a time, opened again for another; a merge
// reads its repeats pack by pack, so that this seldom happens.
class OpenPack
{
public:
    explicit OpenPack(const MergePlan& plan) : m_plan(plan) {}

    InputFile& Of(uint32_t pack)
    {
        if (!m_file || m_pack != pack) {
            m_file.reset();
            m_file.emplace(m_plan.Packs[pack].Open());
            m_pack = pack;
        }
        return *m_file;
    }

private:
    const MergePlan& m_plan;
    std::optional<InputFile> m_file;
    uint32_t m_pack = 0;
};

// The tracks of one level of a plan, read through the packs as planned, so
// that what is compared is what will be copied.
class PlannedTracks : public RepeatSource
{
public:
    PlannedTracks(const MergePlan& plan, TrackLevel level)
        : m_plan(plan), m_tracks(plan.Tracks[LevelIndex(level)]), m_a(plan), m_b(plan)
    {
    }

    size_t Count() const override { return m_tracks.size(); }
    std::string_view Name(size_t track) const override { return m_plan.Name(m_tracks[track]); }
    int64_t Size(size_t track) const override { return m_tracks[track].Size; }
    uint64_t Hash(size_t track) override { return m_reader.Hash(Data(track, m_a)); }
    bool SameData(size_t earlier, size_t later) override
    {
        return m_reader.Same(Data(earlier, m_a), Data(later, m_b));
    }

private:
    TrackToCompare Data(size_t track, OpenPack& pack)
    {
        const PlannedTrack& planned = m_tracks[track];
        return {m_plan.Name(planned), planned.Size,
                [&pack, &planned](int64_t position, std::span<std::byte> into) {
                    InputFile& file = pack.Of(planned.Pack);
                    file.Seek(planned.SourceBegin + position);
                    file.Read(into.data(), into.size());
                }};
    }

    const MergePlan& m_plan;
    const std::vector<PlannedTrack>& m_tracks;
    OpenPack m_a; // for the earlier track of a comparison, and for hashes
    OpenPack m_b;
    TrackDataReader m_reader;
};

} // namespace

LeftOutCount ChooseTracks(MergePlan& plan, const TrackChoice& choice)
{
    LeftOutCount count;
    if (choice.Order)
        ArrangeTracks(plan, *choice.Order);
    if (choice.Keep) {
        const int64_t before = plan.TrackCount();
        KeepTracks(plan, [&](const PlannedTrack& track) {
            return choice.Keep(track.Pack, track.Level, track.Index);
        });
        count.Excluded = static_cast<size_t>(before - plan.TrackCount());
    }
    if (choice.LeaveOutRepeats) {
        // A damaged track kept cannot be read to compare: it fails here,
        // as it would when copied.
        CheckFlaws(plan);
        // Marked by place in the level's tracks, one bit each.
        PerLevel<std::vector<bool>> repeated;
        for (TrackLevel level : TrackLevels) {
            std::vector<bool>& marks = repeated[LevelIndex(level)];
            marks.resize(plan.Tracks[LevelIndex(level)].size());
            PlannedTracks tracks(plan, level);
            FindRepeatsIn(tracks, [&](size_t track, size_t) {
                marks[track] = true;
                ++count.Repeats;
            });
        }
        if (count.Repeats > 0)
            for (TrackLevel level : TrackLevels) {
                std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
                const std::vector<bool>& marks = repeated[LevelIndex(level)];
                size_t kept = 0;
                for (size_t n = 0; n < tracks.size(); ++n)
                    if (!marks[n])
                        tracks[kept++] = tracks[n];
                tracks.resize(kept);
            }
        KeepTracks(plan, [](const PlannedTrack&) { return true; });
    }
    // Only what is written is checked: a damaged track or a list over 2 GiB
    // left out by the choice fails nothing.
    CheckPlan(plan);
    return count;
}

} // namespace trackmint

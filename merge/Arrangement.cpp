/*
 * Builds arrangements of the merged pack's tracks and applies one to a merge plan. An arrangement
 * starts either as ListArrangement's list-order default or from rules read by ParseArrangeRule and
 * expanded by AppendRuleTracks, and RenameTracks then gives tracks new names from rename rules.
 * ArrangeTracks takes a plan straight from PlanMerge, finds each arranged track in it by where its
 * pack's tracks begin within the level, and rebuilds every level in arrangement order. The new
 * names are collected into the plan, and KeepTracks then lays the plan out again. Rules are
 * checked against per-pack track counts, and a bad one raises SelectionError naming the text as
 * written.
 */
#include "merge/Arrangement.h"

#include "runtime/IoError.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace trackmint {

void ArrangeTracks(MergePlan& plan, const Arrangement& arrangement)
{
    // Where each pack's tracks of a level begin in the plan as PlanMerge laid
    // it out: every track of every pack, per level in list order.
    std::vector<PerLevel<size_t>> starts(plan.Packs.size());
    // Example: packs with 3 and 2 easy tracks start at 0 and 3, and next ends at 5, which must
    // equal the plan's easy count. A plan that was already filtered or arranged fails this check
    // and raises logic_error.
    PerLevel<size_t> next{};
    for (size_t pack = 0; pack < plan.Packs.size(); ++pack)
        for (TrackLevel level : TrackLevels) {
            starts[pack][LevelIndex(level)] = next[LevelIndex(level)];
            next[LevelIndex(level)] += plan.Packs[pack].Header.EntryCount(level);
        }
    for (TrackLevel level : TrackLevels)
        if (next[LevelIndex(level)] != plan.Tracks[LevelIndex(level)].size())
            throw std::logic_error("an arrangement is made from a whole plan");

    PerLevel<std::vector<PlannedTrack>> tracks;
    std::vector<std::string> names;
    for (TrackLevel level : TrackLevels) {
        const std::vector<ArrangedTrack>& wanted = arrangement.Levels[LevelIndex(level)];
        std::vector<PlannedTrack>& planned = tracks[LevelIndex(level)];
        planned.reserve(wanted.size());
        for (const ArrangedTrack& track : wanted) {
            // A pack outside the plan is a caller's error. An index past the pack's count instead
            // means the pack now holds fewer tracks than when the arrangement was made.
            if (track.Pack >= plan.Packs.size())
                throw std::out_of_range("an arranged track of a pack not in the plan");
            const PlannedPack& pack = plan.Packs[track.Pack];
            if (track.Index >= pack.Header.EntryCount(track.Level))
                throw IoError(IoCode::PackChanged, pack.Path);
            // track.Level is the level the track comes from, which may differ from the level it is
            // placed in. Each placement is a copy, so one source track may fill several places.
            PlannedTrack& added = planned.emplace_back(plan.Tracks[LevelIndex(
                track.Level)][starts[track.Pack][LevelIndex(track.Level)] + track.Index]);
            if (track.Name) {
                names.push_back(*track.Name);
                // Indexes into NewNames count from 1, so the first renamed track gets 1.
                added.NewName = static_cast<uint32_t>(names.size());
            }
        }
    }
    // plan is replaced only after every track has been found, so a throw above leaves it as it
    // was.
    plan.Tracks = std::move(tracks);
    plan.NewNames = std::move(names);
    KeepTracks(plan, [](const PlannedTrack&) { return true; }); // lays it out again
}

Arrangement ListArrangement(const std::vector<PerLevel<size_t>>& trackCounts,
                            const TrackSelection& selection)
{
    Arrangement arrangement;
    // The level loop is outside and the pack loop inside, so each level lists the first pack's
    // tracks before the second's. A left-out track is skipped, and no track gets a name.
    for (TrackLevel level : TrackLevels)
        for (size_t pack = 0; pack < trackCounts.size(); ++pack)
            for (size_t i = 0; i < trackCounts[pack][LevelIndex(level)]; ++i)
                if (!selection.IsLeftOut(pack, level, i))
                    arrangement.Levels[LevelIndex(level)].push_back(
                        {static_cast<uint32_t>(pack), level, static_cast<uint32_t>(i), {}});
    return arrangement;
}

ArrangeRule ParseArrangeRule(std::string_view text)
{
    const size_t colons = static_cast<size_t>(std::count(text.begin(), text.end(), ':'));
    // One colon means a whole level and two mean a level with ranges. For example, 1:easy:5:6 has
    // three colons and is refused.
    if (colons < 1 || colons > 2)
        throw SelectionError(
            text, "Not a rule of the form N:LEVEL[:RANGES], such as 2:hard or 1:easy:5,1-3");
    ArrangeRule rule;
    rule.Whole = colons == 1;
    try {
        // A whole level reads as one track of it, for the pack and the level.
        rule.Tracks = ParseExcludeRule(rule.Whole ? std::string(text) + ":1" : text);
    } catch (const SelectionError& error) {
        // The error is raised again with the rule as written, not the text with :1 added.
        throw SelectionError(text, error.Text());
    }
    rule.Tracks.Text = text;
    // The placeholder range is dropped, so Whole alone stands for the level.
    if (rule.Whole)
        rule.Tracks.Ranges.clear();
    return rule;
}

void AppendRuleTracks(std::vector<ArrangedTrack>& tracks, const ArrangeRule& rule,
                      const std::vector<PerLevel<size_t>>& trackCounts)
{
    // This check comes first, so pack - 1 and the level's count below are in range. Ranges count
    // from 1, so 1-3 appends indexes 0, 1 and 2.
    CheckRuleFits(rule.Tracks, trackCounts);
    const auto pack = static_cast<uint32_t>(rule.Tracks.Pack - 1);
    const TrackLevel level = rule.Tracks.Level;
    const auto append = [&](size_t first, size_t last) {
        for (size_t i = first; i <= last; ++i)
            tracks.push_back({pack, level, static_cast<uint32_t>(i - 1), {}});
    };
    if (rule.Whole) {
        const size_t count = trackCounts[pack][LevelIndex(level)];
        if (count > 0)
            append(1, count);
        return;
    }
    for (const IndexRange& range : rule.Tracks.Ranges)
        append(range.First, range.Last);
}

RenameRule ParseRenameRule(std::string_view text)
{
    // Only the first = splits the text, so 2:hard:3=a=b renames the track to a=b, and an empty
    // name after = is accepted.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        throw SelectionError(text, "Not a rename of the form N:LEVEL:INDEX=NAME, such as "
                                   "2:hard:3=Canyon");
    RenameRule rule;
    try {
        rule.Track = ParseExcludeRule(text.substr(0, equals));
    } catch (const SelectionError& error) {
        throw SelectionError(text, error.Text());
    }
    rule.Track.Text = text;
    // Rules such as 2:hard:1-2 or 2:hard:3,4 are refused here.
    if (rule.Track.Ranges.size() != 1 || rule.Track.Ranges[0].First != rule.Track.Ranges[0].Last)
        throw SelectionError(text, "A rename names one track, such as 2:hard:3=Canyon");
    rule.Name = text.substr(equals + 1);
    return rule;
}

void RenameTracks(Arrangement& arrangement, const std::vector<RenameRule>& rules,
                  const std::vector<PerLevel<size_t>>& trackCounts)
{
    // The rules by the track they name, so that one pass gives every name.
    using Key = std::tuple<uint32_t, TrackLevel, uint32_t>;
    // Keys count from 0, like ArrangedTrack, so the rule 2:hard:3 keys pack 1, hard, index 2.
    std::map<Key, size_t> byTrack;
    for (size_t r = 0; r < rules.size(); ++r) {
        const ExcludeRule& track = rules[r].Track;
        CheckRuleFits(track, trackCounts);
        const Key key{static_cast<uint32_t>(track.Pack - 1), track.Level,
                      static_cast<uint32_t>(track.Ranges[0].First - 1)};
        if (!byTrack.emplace(key, r).second)
            throw SelectionError(track.Text, "The track is renamed twice");
    }
    std::vector<bool> used(rules.size());
    for (std::vector<ArrangedTrack>& tracks : arrangement.Levels)
        for (ArrangedTrack& track : tracks) {
            const auto found = byTrack.find(Key{track.Pack, track.Level, track.Index});
            if (found == byTrack.end())
                continue;
            track.Name = rules[found->second].Name;
            used[found->second] = true;
        }
    // Rules are checked in order, so the first rule that matched nothing is the one reported.
    for (size_t r = 0; r < rules.size(); ++r)
        if (!used[r])
            throw SelectionError(rules[r].Track.Text, "The merged pack does not hold this track");
}

} // namespace trackmint

/*
 * Reads a pack's header into PackTracks and derives from it which tracks to keep, which are
 * damaged and which repeat. ReadPackTracks takes only the header and the file's size, records each
 * block's length and runs the structural check. HashBlocks reads the block data later, checked
 * against the stamp taken then, and its hashes go with the sizes and names to RepeatsWithin.
 * TrackKeep holds one flag per entry and level: KeepAll makes it, LeaveOutDamaged clears the flags
 * of tracks with a problem that BlocksMerge counts, and the counting functions read it.
 */
#include "state/PackTracks.h"

#include "runtime/IoError.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <xxhash.h>

namespace trackmint {

PackTracks ReadPackTracks(const std::string& path)
{
    PackSummary summary = ReadPackSummary(path);
    PackTracks tracks;
    tracks.Path = path;
    tracks.Header = std::move(summary.Header);
    tracks.FileSize = summary.FileSize;
    tracks.Stamp = summary.Stamp;
    // Each extent yields one size even when it lies outside the file, so Sizes stays in step with
    // the header's entries.
    const PerLevel<std::vector<BlockExtent>> extents = DataExtents(tracks.Header, tracks.FileSize);
    for (TrackLevel level : TrackLevels)
        for (const BlockExtent& extent : extents[LevelIndex(level)])
            tracks.Sizes[LevelIndex(level)].push_back(
                extent.IsValid(tracks.FileSize) ? extent.Size() : 0);
    tracks.Problems = CheckPack(tracks.Header, tracks.FileSize);
    return tracks;
}

namespace {

// Lets unique_ptr release the XXH3 state on every return path, the early stop and exceptions among
// them.
struct HashStateFree
{
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

} // namespace

std::optional<BlockHashes> HashBlocks(const std::string& path, const PackHeader& header,
                                      FileStamp stamp, const std::stop_token& stop)
{
    InputFile file(path);
    // The stamp is compared before any block is read, so a file changed since its header was read
    // raises PackChanged instead of being hashed.
    if (file.Stamp() != stamp)
        throw IoError(IoCode::PackChanged, path);
    const int64_t fileSize = file.Size();
    // The extents come from the same header in the same level and entry order as in
    // ReadPackTracks, so each hash lines up with its entry in Sizes.
    const PerLevel<std::vector<BlockExtent>> extents = DataExtents(header, fileSize);
    const std::unique_ptr<XXH3_state_t, HashStateFree> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    // Blocks are read in pieces of 64 KiB, so no block needs a buffer of its own size.
    std::vector<std::byte> piece(64 * 1024);
    BlockHashes hashes;
    for (TrackLevel level : TrackLevels)
        for (const BlockExtent& extent : extents[LevelIndex(level)]) {
            // The state is reset for each block; a block outside the file is hashed as empty
            // input, which still gives one hash per entry.
            XXH3_64bits_reset(state.get());
            if (extent.IsValid(fileSize)) {
                file.Seek(extent.Begin);
                for (int64_t left = extent.Size(); left > 0;) {
                    // Stop is checked before each piece, so a request is seen after at most 64 KiB
                    // more of reading.
                    if (stop.stop_requested())
                        return std::nullopt;
                    // Example: a block of 150 KiB is read as 64, 64 and 22 KiB.
                    const size_t size = static_cast<size_t>(
                        std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
                    file.Read(piece.data(), size);
                    XXH3_64bits_update(state.get(), piece.data(), size);
                    left -= static_cast<int64_t>(size);
                }
            }
            hashes[LevelIndex(level)].push_back(XXH3_64bits_digest(state.get()));
        }
    return hashes;
}

TrackKeep KeepAll(const PackHeader& header)
{
    TrackKeep keep;
    for (TrackLevel level : TrackLevels)
        keep[LevelIndex(level)].assign(header.EntryCount(level), true);
    return keep;
}

bool KeepFits(const TrackKeep& keep, const PackHeader& header)
{
    return std::all_of(TrackLevels.begin(), TrackLevels.end(), [&](TrackLevel level) {
        // Only the number of entries per level is compared, not the tracks themselves.
        return keep[LevelIndex(level)].size() == header.EntryCount(level);
    });
}

size_t LeftOutOf(const TrackKeep& keep, TrackLevel level)
{
    const std::vector<bool>& kept = keep[LevelIndex(level)];
    return static_cast<size_t>(std::count(kept.begin(), kept.end(), false));
}

size_t KeptOf(const TrackKeep& keep)
{
    size_t kept = 0;
    for (const std::vector<bool>& level : keep)
        kept += static_cast<size_t>(std::count(level.begin(), level.end(), true));
    return kept;
}

size_t TracksIn(const TrackKeep& keep)
{
    size_t tracks = 0;
    for (const std::vector<bool>& level : keep)
        tracks += level.size();
    return tracks;
}

bool BlocksMerge(const PackProblem& problem)
{
    // These kinds say that a block's data do not lie between the header and the end of the file;
    // every other problem kind lets the track be merged.
    return problem.Text == CheckText::StartsBeforeFile ||
           problem.Text == CheckText::StartsInHeader || problem.Text == CheckText::StartsPastEnd ||
           problem.Text == CheckText::EndsBeforeStart || problem.Text == CheckText::EndsPastEnd;
}

std::vector<TrackAt> DamagedTracks(const PackTracks& tracks)
{
    std::vector<TrackAt> damaged;
    for (const PackProblem& problem : tracks.Problems) {
        // A problem of the header names the entry from 1; one past the
        // header's entries (a header cut short) has no track to leave out.
        if (!BlocksMerge(problem) || problem.Index == 0 ||
            problem.Index > tracks.Header.EntryCount(problem.Level))
            continue;
        // The 1-based index turns into TrackAt's 0-based one: a problem at entry 3 names index 2.
        damaged.push_back(TrackAt{problem.Level, problem.Index - 1});
    }
    const auto key = [](const TrackAt& track) {
        return std::pair(LevelIndex(track.Level), track.Index);
    };
    // Sorting by level and then index brings together the tracks named by several problems, so
    // unique keeps each of them once.
    std::sort(damaged.begin(), damaged.end(),
              [&](const TrackAt& a, const TrackAt& b) { return key(a) < key(b); });
    damaged.erase(std::unique(damaged.begin(), damaged.end()), damaged.end());
    return damaged;
}

size_t LeaveOutDamaged(TrackKeep& keep, const PackTracks& tracks)
{
    size_t unticked = 0;
    for (const TrackAt& track : DamagedTracks(tracks)) {
        std::vector<bool>& kept = keep[LevelIndex(track.Level)];
        // An index past keep's flags is skipped, and a track already left out is not counted
        // again.
        if (track.Index < kept.size() && kept[track.Index]) {
            kept[track.Index] = false;
            ++unticked;
        }
    }
    return unticked;
}

TrackRepeats RepeatsWithin(const PackTracks& tracks, const BlockHashes& hashes)
{
    TrackRepeats repeats;
    for (TrackLevel level : TrackLevels) {
        const size_t l = LevelIndex(level);
        // Keyed by name, size and hash; try_emplace keeps the first index for a key, so each later
        // match points to the earliest one: three equal entries 0, 3 and 5 give nothing, 0 and 0.
        std::map<std::tuple<std::string_view, int64_t, uint64_t>, size_t> firsts;
        for (size_t i = 0; i < tracks.Header.EntryCount(level); ++i) {
            const auto [first, added] = firsts.try_emplace(
                {tracks.Header.Entry(level, i).Name, tracks.Sizes[l][i], hashes[l][i]}, i);
            repeats[l].push_back(added ? std::nullopt : std::optional<size_t>(first->second));
        }
    }
    return repeats;
}

} // namespace trackmint

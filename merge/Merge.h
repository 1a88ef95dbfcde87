#pragma once

#include "merge/WorkFolder.h"
#include "runtime/IoError.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

class CollectionState;

namespace MergeText {
inline constexpr std::string_view Busy = IoText::MergeBusy;
inline constexpr std::string_view TooLarge = IoText::PackTooLarge;
} // namespace MergeText

// The largest offset, and so the largest pack, that the format can hold.
inline constexpr int64_t LargestPackLength = INT32_MAX;

// Called as the merge goes on: tracks done so far, tracks in all. Every track
// is copied twice, out of its pack and then into the merged one; it counts as
// half done after the first copy.
using MergeProgress = std::function<void(int64_t done, int64_t total)>;

// Raised by a merge that stopped because it was asked to. It leaves behind
// what a failed merge leaves: the output as it was.
class MergeStopped : public std::exception
{
public:
    const char* what() const noexcept override { return "merge stopped"; }
};

// Called once for every track copied, in either phase.
using TrackCopied = std::function<void()>;

// What the splitting of the packs produced: per level, the size of each work
// file 1..n, in the order of the merged pack. The names are in the state.
struct ExtractedTracks
{
    PerLevel<std::vector<int64_t>> Sizes;

    int64_t Count() const;
};

// Splits the packs, in list order, into one work file per track, numbered
// per level over the whole merge from 1, and fills state.Names(level) in the
// same order. A pack with an invalid block fails before any of its blocks is
// copied.
ExtractedTracks ExtractTracks(const std::vector<std::string>& packs, const WorkFolders& folders,
                              CollectionState& state, const TrackCopied& copied = {});

// Where everything lands in the merged pack: the header, then the blocks in
// order without gaps. Raises IoError when the pack would be too large.
class MergedLayout
{
public:
    MergedLayout(const CollectionState& state, const ExtractedTracks& tracks);

    int64_t HeaderLength() const { return m_headerLength; }
    int64_t Length() const { return m_length; }
    // The offset written for the level's number-th track, from 1.
    int32_t TrackDataOffset(TrackLevel level, size_t number) const;

private:
    int64_t m_headerLength = 0;
    int64_t m_length = 0;
    PerLevel<std::vector<int32_t>> m_offsets;
};

// Writes the merged pack to state.OutputPath from the names and work files
// of an extraction: into a new file beside it, which replaces OutputPath only
// once complete. Then deletes the work files. On failure OutputPath is left
// as it was and nothing is left beside it.
void WriteMergedPack(const ExtractedTracks& tracks, const WorkFolders& folders,
                     const CollectionState& state, const TrackCopied& copied = {});

// Merges packs, in list order, into state.OutputPath: every easy track, then
// every medium, then every hard one. Prepares the work folders and holds
// their lock throughout, so a second merge fails at once. Raises IoError on
// any failure, and MergeStopped once stop is requested; an existing output is
// then left as it was.
void BuildMergedPack(const std::vector<std::string>& packs, const WorkFolders& folders,
                     CollectionState& state, const MergeProgress& progress = {},
                     std::stop_token stop = {});

} // namespace trackmint

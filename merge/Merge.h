#pragma once

#include "format/PackHeader.h"
#include "merge/WorkFolder.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"
#include "state/TrackChoice.h"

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

// One track of a merge. Every extent and offset fits in 32 bits, since the
// merged pack is at most 2 GiB.
struct PlannedTrack
{
    uint32_t Pack;       // the pack's place in the list, from 0
    uint32_t Index;      // the entry's place in its level of that pack, from 0
    int32_t SourceBegin; // where the block starts in its pack
    int32_t Size;        // the block's length
    int32_t Offset;      // where the block lands in the merged pack
    TrackLevel Level;
};

// A listed pack, opened once: read for its header, then for its blocks, and
// closed by the extraction once they are copied.
struct PlannedPack
{
    // Copying moves its read position, which is no part of the plan.
    mutable InputFile File;
    PackHeader Header;
    FileStamp Stamp; // as planned; a pack that differs later has changed
};

// Everything a merge will do, worked out before anything is written: the
// packs held open, and per level the tracks in the order of the merged pack
// with the offsets they land at.
struct MergePlan
{
    std::vector<PlannedPack> Packs;
    PerLevel<std::vector<PlannedTrack>> Tracks;
    int64_t HeaderLength = EmptyPackHeaderLength;
    int64_t Length = EmptyPackHeaderLength;
    std::string OutputPath;

    std::string_view Name(const PlannedTrack& track) const;
    int64_t TrackCount() const;
};

// Opens and reads every pack, in list order, and lays out the merged pack
// for outputPath: every easy track, then every medium, then every hard one.
// A pack that cannot be read, a block outside its pack, or a merged pack
// larger than 2 GiB fails here, before anything is written.
MergePlan PlanMerge(const std::vector<std::string>& packs, const std::string& outputPath);

// Leaves out of the plan the tracks that keep refuses, and lays out the rest
// again: the merged pack then holds only the tracks kept, in the same order.
void KeepTracks(MergePlan& plan, const std::function<bool(const PlannedTrack&)>& keep);

// Copies every planned track out of its pack into the next work file of its
// level, and closes each pack once its tracks are copied. Fails with "Pack
// changed while it was being merged" when a pack is no longer as planned.
void ExtractTracks(const MergePlan& plan, WorkFiles& work, const TrackCopied& copied = {},
                   const std::function<void()>& betweenPieces = {});

// Writes the merged pack of a plan to pack: the header, then every work file
// in order, each deleted once it is copied.
void WriteMergedPack(const MergePlan& plan, WorkFiles& work, OutputFile& pack,
                     const TrackCopied& copied = {},
                     const std::function<void()>& betweenPieces = {});

// Carries out a plan into plan.OutputPath. Opens the work folders and holds
// their lock throughout, so a second merge fails at once; deletes what a
// killed merge left in them; refuses an output that is no regular file; and
// writes into a new file beside the output that replaces it only once
// complete. Raises IoError on any failure, and MergeStopped once stop is
// requested; the output is then left as it was, and neither a work file nor
// the new file is left behind. A plan is carried out once: its packs are
// closed as they are copied.
void RunMergePlan(const MergePlan& plan, const WorkFolders& folders,
                  const MergeProgress& progress = {}, std::stop_token stop = {});

// Plans and runs the merge of packs, in list order, into state.OutputPath,
// writing what choice keeps of them.
void BuildMergedPack(const std::vector<std::string>& packs, const WorkFolders& folders,
                     CollectionState& state, const MergeProgress& progress = {},
                     std::stop_token stop = {}, const TrackChoice& choice = {});

} // namespace trackmint

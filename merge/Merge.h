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

// Called as the merge goes on: tracks done so far, tracks in all. A track is
// done once its block is in the merged pack; the merge through work files
// copies every track twice and counts it as half done after the first copy.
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

// What keeps a track from being merged; checked only for the tracks a merge
// keeps, so that leaving a damaged track out rescues the rest of its pack.
enum class TrackFlaw : uint8_t {
    None,
    LeavesFile, // its block starts before the file or ends past it or before it starts
    InHeader,   // its block starts inside its pack's header
    TooLarge,   // its block alone is larger than 2 GiB
};

// One track of a merge. Every extent and offset fits in 32 bits, since the
// merged pack is at most 2 GiB; a flawed track's extent is 0 bytes.
struct PlannedTrack
{
    uint32_t Pack;       // the pack's place in the list, from 0
    uint32_t Index;      // the entry's place in its level of that pack, from 0
    int32_t SourceBegin; // where the block starts in its pack
    int32_t Size;        // the block's length
    int32_t Offset;      // where the block lands in the merged pack
    TrackLevel Level;    // in its pack; its level in the merged pack is the list that holds it
    TrackFlaw Flaw = TrackFlaw::None;
    uint32_t NewName = 0; // 1 + its place in MergePlan::NewNames, or 0 for its own name
};

// A listed pack as planned: read for its header and closed again, and
// opened once more for its blocks, so that a merge of any number of packs
// holds one open at a time.
struct PlannedPack
{
    std::string Path;
    PackHeader Header;
    FileStamp Stamp; // taken before the header was read

    // Opens the pack again; "Pack changed while it was being merged" when
    // it is no longer as planned.
    InputFile Open() const;
    // Raises "Pack changed while it was being merged" when file, this pack
    // open, is no longer as planned.
    void CheckUnchanged(const InputFile& file) const;
};

// Everything a merge will do, worked out before anything is written: per
// pack its header and stamp, and per level the tracks in the order of the
// merged pack with the offsets they land at, and the names given to some.
struct MergePlan
{
    std::vector<PlannedPack> Packs;
    PerLevel<std::vector<PlannedTrack>> Tracks;
    std::vector<std::string> NewNames;
    int64_t HeaderLength = EmptyPackHeaderLength;
    int64_t Length = EmptyPackHeaderLength; // may pass 2 GiB until checked
    std::string OutputPath;

    // The name the track is written under.
    std::string_view Name(const PlannedTrack& track) const;
    int64_t TrackCount() const;
};

// Reads every pack's header, in list order, and lays out the merged pack
// for outputPath: every easy track, then every medium, then every hard one.
// A pack that cannot be read fails here, naming it, and so does a pack whose
// header the memory cannot hold. Damaged blocks and the 2 GiB bound are left
// to CheckPlan, once the tracks to write are chosen.
MergePlan PlanMerge(const std::vector<std::string>& packs, const std::string& outputPath);

// Leaves out of the plan the tracks that keep refuses, and lays out the rest
// again: the merged pack then holds only the tracks kept, in the same order.
void KeepTracks(MergePlan& plan, const std::function<bool(const PlannedTrack&)>& keep);

// Raises for the first flawed track the plan still holds, naming its pack
// and the track ("Read beyond end of file (hard track 3)"), and then "Merged
// pack would be larger than 2 GiB" when the plan passes the bound.
void CheckFlaws(const MergePlan& plan);
void CheckPlan(const MergePlan& plan);

// Writes the merged pack of a plan to pack in one pass, from its current
// position: the header, then every block straight out of its pack, in the
// order of the merged pack. Blocks that follow each other in their pack go in
// one copy. Each pack is opened for its run of tracks of a level and closed
// again, so one is open at a time. Fails with "Pack changed while it was
// being merged" when a pack is no longer as planned, before or after its
// blocks are copied; raises MergeStopped once stop is requested, checked
// between copies and at least every MiB within one. The plan must have
// passed CheckPlan. pack is left open and unsynced: a file to be renamed
// and standard output end differently.
void CopyMergedPack(const MergePlan& plan, OutputFile& pack, const MergeProgress& progress = {},
                    const std::stop_token& stop = {});

// Carries out a plan into plan.OutputPath, once CheckPlan passes it:
// refuses an output that is no regular file, and writes the merged pack
// (CopyMergedPack) into a new file beside the output that replaces it only
// once complete and synced. No work folder and no lock: merges into other
// outputs, or the same one, run side by side. Raises IoError on any failure,
// and MergeStopped once stop is requested, up to the moment the new file is
// synced and about to replace the output; the output is then left as it was,
// and the new file is not left behind. The new file is readable by its owner
// only until just before that moment.
void RunMergePlan(const MergePlan& plan, const MergeProgress& progress = {},
                  std::stop_token stop = {});

// Copies every planned track out of its pack into the next work file of its
// level, opening one pack at a time, and each pack once while the tracks of
// every level come in list order. Fails with "Pack changed while it was
// being merged" when a pack is no longer as planned, before or after its
// tracks are copied.
void ExtractTracks(const MergePlan& plan, WorkFiles& work, const TrackCopied& copied = {},
                   const std::function<void()>& betweenPieces = {});

// Writes the merged pack of a plan to pack: the header, then every work file
// in order, each deleted once it is copied.
void WriteMergedPack(const MergePlan& plan, WorkFiles& work, OutputFile& pack,
                     const TrackCopied& copied = {},
                     const std::function<void()>& betweenPieces = {});

// What a merge through work files does when another one holds the work
// folders: fail at once with "Another merge is using the work folder", or
// with Wait, wait until that one ends or a stop is requested, calling Waiting
// once as it begins.
struct LockWait
{
    bool Wait = false;
    std::function<void()> Waiting;
};

// The merge in two phases, through one work file per track: the same bytes
// as RunMergePlan, for those who want the tracks apart on the disk on the
// way. Opens the work folders and holds their lock throughout, so a second
// such merge fails at once (or waits, as wait says); deletes what a killed
// merge left in them; then does what RunMergePlan does, every work file
// deleted however it ends.
void RunWorkFileMerge(const MergePlan& plan, const WorkFolders& folders,
                      const MergeProgress& progress = {}, std::stop_token stop = {},
                      const LockWait& wait = {});

// The direct merge, RunMergePlan, in the form of the work-file merge's
// callers: folders and wait are not used, and it never waits.
void RunMergePlan(const MergePlan& plan, const WorkFolders& folders,
                  const MergeProgress& progress = {}, std::stop_token stop = {},
                  const LockWait& wait = {});

// Writes a pack that is not a merge's into output the way a merge writes its
// own: refuses an output that is no regular file, has write fill a new
// hidden file beside it (checkStop raises MergeStopped once stop is
// requested), syncs it and renames it over output with the mode a merge
// gives. On any failure or stop output is left as it was and the hidden file
// is gone.
using PackWriter = std::function<void(OutputFile& pack, const std::function<void()>& checkStop)>;
void WritePackFile(const std::string& output, const PackWriter& write, std::stop_token stop = {});

// Plans and runs the direct merge of packs, in list order, into
// state.OutputPath, writing what choice keeps of them. folders and wait are
// not used: the direct merge has no work folder and never waits.
void BuildMergedPack(const std::vector<std::string>& packs, const WorkFolders& folders,
                     CollectionState& state, const MergeProgress& progress = {},
                     std::stop_token stop = {}, const TrackChoice& choice = {},
                     const LockWait& wait = {});

} // namespace trackmint

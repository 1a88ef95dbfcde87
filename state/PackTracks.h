#pragma once

#include "format/PackCheck.h"
#include "format/PackHeader.h"
#include "runtime/ByteFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace trackmint {

// A pack's tracks as read when it was listed: the header, the length of
// every data block, per level in entry order, and what the structural check
// finds in them.
struct PackTracks
{
    std::string Path;
    FileStamp Stamp;
    PackHeader Header;
    PerLevel<std::vector<int64_t>> Sizes; // a block outside its pack counts 0
    int64_t FileSize = 0;
    std::vector<PackProblem> Problems;
};

// Reads the header of the pack at path and checks it against the file's
// length; cheap, as it reads no data block.
PackTracks ReadPackTracks(const std::string& path);

// Per level and entry, the XXH3 hash of each data block.
using BlockHashes = PerLevel<std::vector<uint64_t>>;

// Reads every block of the pack through a file of its own, so that it can
// run away from the window thread; nothing once stop is requested. Raises
// IoError, PackChanged among them when the file is no longer as stamp says.
std::optional<BlockHashes> HashBlocks(const std::string& path, const PackHeader& header,
                                      FileStamp stamp, const std::stop_token& stop = {});

// Per level and entry, whether the track goes into the merge.
using TrackKeep = PerLevel<std::vector<bool>>;

// Keeps every track of header.
TrackKeep KeepAll(const PackHeader& header);
// Whether keep was made for a header of the same shape.
bool KeepFits(const TrackKeep& keep, const PackHeader& header);
size_t LeftOutOf(const TrackKeep& keep, TrackLevel level);
// The tracks keep keeps, over every level, and the tracks it was made for.
size_t KeptOf(const TrackKeep& keep);
size_t TracksIn(const TrackKeep& keep);

// A track of one pack: its level and its place in it, from 0.
struct TrackAt
{
    TrackLevel Level = TrackLevel::Easy;
    size_t Index = 0;

    bool operator==(const TrackAt&) const = default;
};

// Whether a problem keeps its track out of a merge: its data do not lie
// between the header and the end of the file. A block out of file order is
// merged all the same, and the 2 GiB bound is the whole merge's.
bool BlocksMerge(const PackProblem& problem);

// The tracks that cannot be merged, each once, by level and then index.
std::vector<TrackAt> DamagedTracks(const PackTracks& tracks);
// Leaves out of keep every damaged track of tracks; the number it unticked.
size_t LeaveOutDamaged(TrackKeep& keep, const PackTracks& tracks);

// Per level and entry, the earlier entry of the same level whose name, size
// and hash it shares, or nothing. For display only: the merge compares the
// data byte for byte.
using TrackRepeats = PerLevel<std::vector<std::optional<size_t>>>;
TrackRepeats RepeatsWithin(const PackTracks& tracks, const BlockHashes& hashes);

} // namespace trackmint

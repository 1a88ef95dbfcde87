#pragma once

#include "runtime/ByteFile.h"
#include "state/Arrangement.h"
#include "state/PackTracks.h"

#include <memory>
#include <string>
#include <vector>

namespace trackmint {

// A merge as a plain value: the packs in list order, each with the stamp it
// had when its tracks were counted and the tracks chosen of it, whether
// repeats are left out, and the pack to write. A pack whose file no longer
// has its stamp fails the merge, so that what is written is what was shown.
struct MergeRequest
{
    struct Pack
    {
        std::string Path; // as the system opens it
        std::string ShownPath;
        FileStamp Stamp;
        TrackKeep Keep; // empty: every track
    };
    std::vector<Pack> Packs;
    bool LeaveOutRepeats = false;
    std::string Output;
    // The tracks of each level in order, when not the list's own.
    std::shared_ptr<const Arrangement> Order = nullptr;
};

} // namespace trackmint

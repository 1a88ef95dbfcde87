#pragma once

#include "format/TrackLevel.h"
#include "merge/Merge.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace trackmint {

// A folder of tracks holds a pack taken apart: each track's block as a file
// in easy/, medium/ or hard/, and pack.json (merge/Manifest.h) with the order
// and the exact names. Its texts have no IoCode of their own and so are shown
// as they stand.
namespace TrackFolderText {
inline constexpr std::string_view NoTracks =
    "Holds no pack.json and no easy, medium or hard folder";
inline constexpr std::string_view TrackChanged =
    "Track file changed while the pack was being written";
inline constexpr std::string_view NulInName =
    "The name holds a 0 byte, which would end it in the pack";
} // namespace TrackFolderText

inline constexpr std::string_view TrackFileExtension = ".track";

// The file of a track: its number (from 1) zero-padded to the width of its
// level's count, a space and its name as text made safe for a file name on
// Linux and Windows alike, then ".track": "07 Forest.track", "07.track" for
// an empty name. The number alone makes it unique within its level and keeps
// it clear of every name Windows reserves; '/', '\', control characters and
// ': * ? " < > |' become '_' and a long name is cut short.
std::string TrackFileName(size_t number, size_t count, std::string_view name);

// The name that a track file gives without a manifest: the file's name less
// its extension, and less its leading number and one space, '-' or '_' after it.
std::string TrackNameOfFile(std::string_view fileName);

// Where extract writes by default: beside the pack, named after it ("a.lvk"
// gives "a"; a pack of another name gives NAME.tracks).
std::string DefaultTrackFolder(const std::string& pack);

struct ExtractOptions
{
    // The code page of the names as the file names and the manifest show
    // them: "auto" finds it from all the pack's names, as list does.
    std::string Encoding = "auto";
    // The tracks to write, by level and index (from 0); every one when empty.
    std::function<bool(TrackLevel level, size_t index)> Keep;
    // Given the manifest as it is written, piece by piece.
    std::function<void(std::string_view)> ManifestCopy;
    MergeProgress Progress; // tracks written, of all to write
    std::stop_token Stop;
};

// Writes the tracks of pack into folder, which must not exist or must be
// empty: each block as a file of its level's folder, then pack.json. The
// blocks are those a merge of the pack alone would write, and a damaged one
// kept fails as the merge fails, before anything is written. Every path
// written stays inside folder and no link is followed. On any failure, and
// on a stop (MergeStopped), what was written is removed again, and folder
// too when it was made here. This is what "Export..." of the Tracks window
// does with the tracks chosen.
void ExtractPack(const std::string& pack, const std::string& folder,
                 const ExtractOptions& options = {});

// Writes the pack that folder holds into output, as a merge writes its own
// (durably, within 2 GiB, output as it was on failure or stop). With a
// pack.json its order, levels and names are followed exactly; else the files
// of easy/, medium/ and hard/ are taken in natural order, named by
// TrackNameOfFile in encoding. The blocks are what the files hold now. A file
// that changes while it is copied fails it with "Track file changed while the
// pack was being written".
void CreatePack(const std::string& folder, const std::string& output,
                const std::string& encoding = "utf-8", const MergeProgress& progress = {},
                std::stop_token stop = {});

} // namespace trackmint

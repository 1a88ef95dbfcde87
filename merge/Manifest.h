#pragma once

#include "format/TrackLevel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

class CodePage;
class InputFile;

// pack.json, the manifest of a folder of tracks: per level, in order, each
// track's file (a path relative to the folder, parts joined by '/'), its name
// as text and its name's bytes in hexadecimal:
//
//   {
//     "easy": [
//       {"file": "easy/1 Forest.track", "name": "Forest", "name_hex": "466F72657374"}
//     ],
//     "medium": [],
//     "hard": []
//   }
inline constexpr std::string_view ManifestFileName = "pack.json";

struct ManifestTrack
{
    std::string File;
    std::string Name; // the name's bytes

    bool operator==(const ManifestTrack&) const = default;
};

using Manifest = PerLevel<std::vector<ManifestTrack>>;

// Writes a manifest piece by piece, one track a line, so that a manifest of
// any length costs no memory.
class ManifestWriter
{
public:
    using Sink = std::function<void(std::string_view)>;

    explicit ManifestWriter(Sink sink) : m_sink(std::move(sink)) {}

    // Levels come in order, each once; tracks within the level last begun.
    void BeginLevel(TrackLevel level);
    void Track(std::string_view file, std::string_view text, std::string_view bytes);
    void End();

private:
    Sink m_sink;
    int m_level = -1;
    bool m_firstTrack = true;
};

// Reads a manifest, strictly: any other JSON, a member it does not know, a
// missing or mistyped field or a file that is no plain relative path is
// refused with "Not a valid manifest: WHERE: WHAT", naming the manifest. A
// track's name is its "name_hex"; without one, its "name" written in page
// (called pageName in messages).
Manifest ReadManifest(InputFile& file, const CodePage& page, std::string_view pageName);

// Why file is no path that stays inside the folder, or empty when it is one:
// parts joined by '/', none empty, "." or "..", with no '\', ':', control
// character, trailing dot or space, and no name that Windows reserves.
std::string ManifestPathProblem(std::string_view file);

} // namespace trackmint

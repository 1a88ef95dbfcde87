// The manifest reader on arbitrary bytes: no crash, no hang, and a manifest
// that reads holds only files that stay inside their folder and names
// without a 0 byte, and reads back the same once written again.

#include "fuzz/FuzzSupport.h"
#include "merge/Manifest.h"
#include "runtime/ByteFile.h"
#include "runtime/CodePage.h"
#include "runtime/IoError.h"
#include "tests/support/PackBuilder.h"

namespace {

using namespace trackmint;

Manifest Read(const std::string& path, const CodePage& page)
{
    InputFile file(path);
    return ReadManifest(file, page, "windows-1251");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFolder scratch;
    static const std::optional<CodePage> page = CodePage::Find("windows-1251");
    const std::string path = scratch.File("pack.json");
    testing::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));

    Manifest manifest;
    try {
        manifest = Read(path, *page);
    } catch (const IoError&) {
        return 0; // refused, naming the manifest
    }
    std::string again;
    ManifestWriter writer([&again](std::string_view piece) { again.append(piece); });
    for (TrackLevel level : TrackLevels) {
        writer.BeginLevel(level);
        for (const ManifestTrack& track : manifest[LevelIndex(level)]) {
            if (!ManifestPathProblem(track.File).empty())
                fuzz::Fail("a file that leaves the folder was taken");
            if (track.Name.find('\0') != std::string::npos)
                fuzz::Fail("a name with a 0 byte was taken");
            writer.Track(track.File, page->Decode(track.Name), track.Name);
        }
    }
    writer.End();
    testing::WriteFileBytes(path, again);
    try {
        if (Read(path, *page) != manifest)
            fuzz::Fail("the manifest written again reads otherwise");
    } catch (const IoError&) {
        fuzz::Fail("the manifest written again is refused");
    }
    return 0;
}

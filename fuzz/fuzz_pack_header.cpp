// The header reader and the extent rule on arbitrary bytes: no crash, no
// hang, no allocation sized by a count from the file, and a header that
// reads stops exactly where its last entry ends. The check that keeps
// nothing of the header finds what the check of the header read finds, and
// of a cut header its cut alone.

#include "format/PackCheck.h"
#include "format/PackHeader.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"
#include "tests/support/PackBuilder.h"

namespace {

using namespace trackmint;

void Check(const std::string& path, int64_t fileSize)
{
    const std::vector<PackProblem> found = CheckPack(path);
    InputFile file(path);
    PackHeader header;
    try {
        header = ReadPackHeader(file);
    } catch (const IoError&) {
        // A name cut off by the end of the file.
        if (found.size() != 1 || found[0].Text != CheckText::HeaderCut)
            fuzz::Fail("a cut header is checked as something else");
        return;
    }
    if (found != CheckPack(header, fileSize))
        fuzz::Fail("the two checks differ");

    int64_t headerLength = 12;
    for (TrackLevel level : TrackLevels) {
        const int32_t count = header.Count(level);
        const size_t entries = header.EntryCount(level);
        if (entries != static_cast<size_t>(count > 0 ? count : 0))
            fuzz::Fail("the entries read differ from the count");
        for (size_t i = 0; i < entries; ++i)
            headerLength += 5 + static_cast<int64_t>(header.Entry(level, i).Name.size());
    }
    // A count cut off by the end of the file reads as 0, which leaves the
    // reader at the end; otherwise it stops right after the header.
    if (file.Position() != std::min(headerLength, fileSize))
        fuzz::Fail("the reader stopped elsewhere than at the end of the header");

    const PerLevel<std::vector<BlockExtent>> extents = DataExtents(header, file.Size());
    int64_t next = fileSize;
    for (size_t level = TrackLevels.size(); level-- > 0;) {
        if (extents[level].size() != header.EntryCount(TrackLevels[level]))
            fuzz::Fail("an entry has no extent");
        for (size_t i = extents[level].size(); i-- > 0;) {
            const BlockExtent& extent = extents[level][i];
            if (extent.Begin != header.Entry(TrackLevels[level], i).Offset || extent.End != next)
                fuzz::Fail("a block does not run up to the next entry in file order");
            next = extent.Begin;
            if (extent.IsValid(fileSize) && (extent.Size() < 0 || extent.End > fileSize))
                fuzz::Fail("a valid block lies outside the file");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFolder scratch;
    static const std::string path = scratch.File("input.lvk");
    testing::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    Check(path, static_cast<int64_t>(size));
    return 0;
}

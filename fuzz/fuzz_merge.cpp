// A merge of one to three arbitrary packs into a work folder and an output of
// the fuzzer's own. It must succeed exactly when every listed pack reads
// with all its blocks inside the file and after its header, and then hold exactly those packs'
// tracks in merge order; when it fails, an older output is left as it was
// and nothing is left beside it.

#include "format/PackHeader.h"
#include "fuzz/FuzzSupport.h"
#include "merge/Merge.h"
#include "merge/WorkFolder.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

using namespace trackmint;

const std::string OldOutput = "an older output, to be kept when a merge fails";

// The tracks that a merge of the packs must produce, read independently of
// the engine; empty when some pack cannot be merged.
std::optional<testing::PackContent> ExpectedTracks(const std::vector<std::string>& paths,
                                                   const std::vector<std::string>& contents)
{
    testing::PackContent expected;
    for (size_t p = 0; p < paths.size(); ++p) {
        const std::string& bytes = contents[p];
        PackHeader header;
        try {
            header = ReadPackHeader(paths[p]);
        } catch (const IoError&) {
            return std::nullopt;
        }
        const auto extents = DataExtents(header, static_cast<int64_t>(bytes.size()));
        // A block that starts inside the header would copy header bytes as
        // data: the merge refuses it. A header whose last counts are cut off
        // ends with the file.
        int64_t headerLength = EmptyPackHeaderLength;
        for (TrackLevel level : TrackLevels)
            for (size_t i = 0; i < header.EntryCount(level); ++i)
                headerLength += HeaderEntryLength(header.Entry(level, i).Name.size());
        headerLength = std::min(headerLength, static_cast<int64_t>(bytes.size()));
        for (TrackLevel level : TrackLevels) {
            const size_t l = LevelIndex(level);
            for (size_t i = 0; i < extents[l].size(); ++i) {
                const BlockExtent& extent = extents[l][i];
                if (!extent.IsValid(static_cast<int64_t>(bytes.size())) ||
                    extent.Begin < headerLength)
                    return std::nullopt;
                expected[l].push_back({std::string(header.Entry(level, i).Name),
                                       bytes.substr(static_cast<size_t>(extent.Begin),
                                                    static_cast<size_t>(extent.Size()))});
            }
        }
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFolder scratch;
    static const WorkFolders folders = WorkFoldersUnder(scratch.File("work"));
    static const std::filesystem::path packFolder = scratch.File("packs");

    const fuzz::MergeInput input = fuzz::SplitMergeInput(data, size);
    if (input.Packs.empty())
        return 0;
    std::filesystem::remove_all(packFolder);
    std::filesystem::create_directory(packFolder);

    std::vector<std::string> paths;
    std::vector<std::string> contents;
    for (size_t i = 0; i < input.Packs.size(); ++i) {
        paths.push_back((packFolder / ("pack" + std::to_string(i) + ".lvk")).string());
        contents.push_back(input.Packs[i]);
        testing::WriteFileBytes(paths.back(), input.Packs[i]);
    }
    const std::vector<std::string> files = paths; // each once
    if (input.FirstTwice) {
        paths.push_back(paths.front());
        contents.push_back(contents.front());
    }
    // Either a new file, an older one, or one of the listed packs.
    std::string output = (packFolder / "merged.lvk").string();
    std::string outputBefore;
    if (input.OutputIsFirst) {
        output = files.front();
        outputBefore = input.Packs.front();
    } else if (input.OutputExists) {
        outputBefore = OldOutput;
        testing::WriteFileBytes(output, OldOutput);
    }
    const bool outputExisted = input.OutputIsFirst || input.OutputExists;

    const std::optional<testing::PackContent> expected = ExpectedTracks(paths, contents);

    CollectionState state;
    state.OutputPath = output;
    bool merged = false;
    try {
        BuildMergedPack(paths, folders, state);
        merged = true;
    } catch (const IoError& error) {
        if (error.Text().empty() || error.Path().empty())
            fuzz::Fail("an error that names no cause");
    }

    if (merged != expected.has_value())
        fuzz::Fail(merged ? "a pack that cannot be merged was merged"
                          : "a merge of readable packs failed");
    if (merged) {
        if (testing::ReadFileBytes(output) != testing::BuildPack(*expected))
            fuzz::Fail("the merged pack does not hold exactly the tracks of the packs in order");
        for (TrackLevel level : TrackLevels)
            for (size_t n = 1; n <= (*expected)[LevelIndex(level)].size(); ++n)
                if (std::filesystem::exists(folders.WorkFile(level, static_cast<int64_t>(n))))
                    fuzz::Fail("a work file was left after a merge");
    } else if (outputExisted ? testing::ReadFileBytes(output) != outputBefore
                             : std::filesystem::exists(output)) {
        fuzz::Fail("a failed merge changed the output");
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] != output && testing::ReadFileBytes(files[i]) != input.Packs[i])
            fuzz::Fail("a merge changed one of its packs");

    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(packFolder)) {
        (void)entry;
        ++left;
    }
    const bool outputApart = !input.OutputIsFirst && std::filesystem::exists(output);
    if (left != files.size() + (outputApart ? 1 : 0))
        fuzz::Fail("a merge left a file beside its output");
    return 0;
}

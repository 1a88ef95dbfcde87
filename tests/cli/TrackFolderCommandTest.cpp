/*
 * Runs the command-line tool through RunWith and checks the exit status, standard output and
 * standard error of the extract and create commands. The fixture writes one pack before each test:
 * two easy tracks, no medium ones and one hard track. Extract turns that pack into a folder
 * holding a pack.json manifest and one .track file per track, and create must rebuild exactly the
 * same bytes from that folder. The other tests pin the exact error lines for files that cannot be
 * used and for misused arguments, and check the help texts.
 */
#include "cli/Cli.h"
#include "runtime/Folders.h"
#include "tests/cli/CliRun.h"
#include "tests/support/PackBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::CliRun;
using testing::ReadFileBytes;
using testing::RunWith;
using testing::TempFolder;
using testing::WriteFileBytes;

class TrackFolderCommands : public ::testing::Test
{
protected:
    // The pack is on disk before any test body runs; temp, pack and packBytes are all initialised
    // before this body because members are built first.
    TrackFolderCommands() { WriteFileBytes(pack, packBytes); }

    TempFolder temp;
    // Declared after temp because the path comes from temp.File, and members are initialised in
    // declaration order.
    const std::string pack = temp.File("a.lvk");
    // "Трасса" in Windows-1251, and a name that is a device on Windows.
    const std::string packBytes =
        BuildPack({{{{"\xD2\xF0\xE0\xF1\xF1\xE0", "road"}, {"CON", "con"}}, {}, {{"C", "fghi"}}}});
};

TEST_F(TrackFolderCommands, ExtractThenCreateGivesThePackBack)
{
    // The encoding is given explicitly, so the high bytes of the first easy name are read in that
    // page.
    const CliRun extract = RunWith({"extract", "--json", "--encoding", "windows-1251", pack});
    EXPECT_EQ(extract.status, ExitSuccess) << extract.err;
    EXPECT_EQ(extract.err, "");
    // Beside the pack, named after it; --json prints the manifest.
    const std::string folder = temp.File("a");
    // With --json, standard output must be exactly the manifest file written into the folder.
    EXPECT_EQ(extract.out, ReadFileBytes(JoinPath(folder, "pack.json")));
    const nlohmann::json manifest = nlohmann::json::parse(extract.out);
    // The manifest keeps the name in the page it was converted to and also keeps the pack's raw
    // name bytes as hex in name_hex, so create can write the original bytes back.
    EXPECT_EQ(
        manifest["easy"][0],
        (nlohmann::json{{"file", "easy/1 \xD0\xA2\xD1\x80\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0.track"},
                        {"name", "\xD0\xA2\xD1\x80\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0"},
                        {"name_hex", "D2F0E0F1F1E0"}}));
    // The file name starts with the track's 1-based position, so the device-like name becomes "2
    // CON.track" rather than a bare "CON".
    EXPECT_EQ(manifest["easy"][1]["file"], "easy/2 CON.track");
    // A level without tracks still appears, as an empty array.
    EXPECT_EQ(manifest["medium"], nlohmann::json::array());

    const std::string output = temp.File("b.lvk");
    const CliRun create = RunWith({"create", "-o", output, folder});
    EXPECT_EQ(create.status, ExitSuccess) << create.err;
    // A successful create prints nothing on either stream.
    EXPECT_EQ(create.out + create.err, "");
    // The round trip must be byte for byte, the non-ASCII name included.
    EXPECT_EQ(ReadFileBytes(output), packBytes);

    // Another folder with -C, names in the page found for them, whichever it is.
    const std::string other = temp.File("other");
    // No --encoding is given here, so extract has to work the page out for itself.
    EXPECT_EQ(RunWith({"extract", "-C", other, pack}).status, ExitSuccess);
    // Tracks go into one subfolder per level, and the hard track is number 1 of its level.
    EXPECT_TRUE(std::filesystem::exists(JoinPath(JoinPath(other, "hard"), "1 C.track")));
    // The long form --output is accepted in place of -o; it overwrites the b.lvk written above.
    EXPECT_EQ(RunWith({"create", "--output", output, other}).status, ExitSuccess);
    EXPECT_EQ(ReadFileBytes(output), packBytes);
}

// Each failure is reported as ExitPackError with a single line naming the path it concerns: the
// folder, the pack, or the manifest.
TEST_F(TrackFolderCommands, FailuresAreErrorsOfTheirFile)
{
    const std::string folder = temp.File("full");
    std::filesystem::create_directory(folder);
    WriteFileBytes(JoinPath(folder, "x"), "x");
    // Extract refuses any target folder that already holds a file.
    const CliRun full = RunWith({"extract", "-C", folder, pack});
    EXPECT_EQ(full.status, ExitPackError);
    EXPECT_EQ(full.err, "trackmint-cli: " + folder + ": Folder is not empty\n");

    const CliRun missing = RunWith({"extract", temp.File("missing.lvk")});
    EXPECT_EQ(missing.status, ExitPackError);
    EXPECT_EQ(missing.err, "trackmint-cli: " + temp.File("missing.lvk") + ": File not found\n");

    // The "full" folder is reused as a create source; its manifest is not JSON, so the error names
    // pack.json together with the parser's line and column.
    WriteFileBytes(JoinPath(folder, "pack.json"), "not json");
    const std::string output = temp.File("out.lvk");
    const CliRun bad = RunWith({"create", "-o", output, folder});
    EXPECT_EQ(bad.status, ExitPackError);
    EXPECT_EQ(bad.err, "trackmint-cli: " + JoinPath(folder, "pack.json") +
                           ": Not a valid manifest: line 1, column 1: expected '{'\n");
    // A create that fails leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(TrackFolderUsage, ErrorsNameTheWordThatDidNotFit)
{
    struct Row
    {
        std::vector<std::string> args;
        std::string err;
    };
    // Each row is one misuse and the exact message it must give. The message names the argument at
    // fault, such as the extra pack, the empty -C value or the option create does not take.
    const std::vector<Row> rows = {
        {{"extract"}, "extract needs a pack: extract PACK"},
        {{"extract", "a.lvk", "b.lvk"}, "extract takes one pack; 'b.lvk' is one too many"},
        {{"extract", "-C", "", "a.lvk"}, "--directory: the FOLDER is empty"},
        {{"create", "tracks"}, "create needs an output: -o OUTPUT"},
        {{"create", "-o", "x.lvk"}, "create needs a folder: create FOLDER"},
        {{"create", "-o", "x.lvk", "a", "b"}, "create takes one folder; 'b' is one too many"},
        {{"create", "-o", "x.lvk", "--encoding", "AUTO", "a"},
         "--encoding: 'auto' finds the page of names already written; create needs the page to "
         "write them in, such as utf-8 or windows-1251"},
        {{"create", "-o", "x.lvk", "--json", "a"}, "unknown option '--json'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const CliRun run = RunWith(row.args);
        EXPECT_EQ(run.status, ExitUsage);
        // Every usage error adds a hint pointing to the help of the command in args[0].
        EXPECT_EQ(run.err, "trackmint-cli: " + row.err + "\nTry 'trackmint-cli " + row.args[0] +
                               " --help' for more information.\n");
    }
    // For each command, its own help starts with its usage line and leaves out the sentence
    // checked below, and the top-level --help lists the command on an indented line.
    for (const char* command : {"extract", "create"}) {
        const CliRun help = RunWith({"help", command});
        EXPECT_EQ(help.status, ExitSuccess);
        EXPECT_TRUE(help.out.starts_with(std::string("Usage: trackmint-cli ") + command))
            << help.out;
        EXPECT_EQ(help.out.find("A folder stands for the packs"), std::string::npos);
        EXPECT_NE(RunWith({"--help"}).out.find(std::string("\n  ") + command + "  "),
                  std::string::npos);
    }
}

} // namespace
} // namespace trackmint

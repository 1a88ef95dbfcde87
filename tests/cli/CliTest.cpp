#include "cli/Cli.h"

#include "cli/Output.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::Int32BE;
using testing::TempFolder;
using testing::WriteFileBytes;

struct CliRun
{
    int status;
    std::string out;
    std::string err;
};

CliRun RunWith(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Three small packs: the worked example, one without medium tracks, and one
// whose last name is cut by the end of the file.
class CliPacks : public ::testing::Test
{
protected:
    CliPacks()
    {
        WriteFileBytes(a, BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "fghi"}}}}));
        WriteFileBytes(b, BuildPack({{{{"x", "1"}, {"y", "22"}}, {}, {{"z", ""}}}}));
        WriteFileBytes(cut, Int32BE(1) + Int32BE(10) + "ab");
    }

    TempFolder folder;
    const std::string a = folder.File("a.lvk");
    const std::string b = folder.File("b.lvk");
    const std::string cut = folder.File("cut.lvk");
    const std::string missing = folder.File("missing.lvk");
};

TEST_F(CliPacks, InfoShowsEachPackAndTheTotals)
{
    const CliRun run = RunWith({"info", a, b});
    EXPECT_EQ(run.status, ExitSuccess);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Easy  Medium  Hard  Pack\n"
                       "   1       1     1  " +
                           a +
                           "\n"
                           "   2       0     1  " +
                           b +
                           "\n"
                           "\n"
                           "Easy:   3\n"
                           "Medium: 1\n"
                           "Hard:   2\n"
                           "Tracks: 6\n"
                           "Files:  2\n");
}

TEST_F(CliPacks, InfoJson)
{
    const CliRun run = RunWith({"info", "--json", a, b, a});
    EXPECT_EQ(run.status, ExitSuccess);
    const auto counts = [](const std::string& path, int easy, int medium, int hard) {
        return nlohmann::json{{"path", path}, {"easy", easy}, {"medium", medium}, {"hard", hard}};
    };
    const nlohmann::json expected = {
        {"packs", {counts(a, 1, 1, 1), counts(b, 2, 0, 1), counts(a, 1, 1, 1)}},
        {"easy", 4},
        {"medium", 2},
        {"hard", 3},
        {"tracks", 9},
        {"files", 3}};
    EXPECT_EQ(nlohmann::json::parse(run.out), expected);
    // Keys come in the documented order.
    EXPECT_EQ(run.out.substr(0, 18), R"({"packs":[{"path":)");
}

TEST_F(CliPacks, InfoLeavesUnreadablePacksOutAndFails)
{
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        std::vector<std::string> args = {"info", missing, a, cut};
        if (json)
            args.insert(args.begin() + 1, "--json");
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, ExitPackError);
        EXPECT_EQ(run.err, "trackmint-cli: " + missing + ": File not found\n" +
                               "trackmint-cli: " + cut + ": Read beyond end of file\n");
        if (json) {
            const auto report = nlohmann::json::parse(run.out);
            EXPECT_EQ(report["packs"].size(), 1u);
            EXPECT_EQ(report["tracks"], 3);
            EXPECT_EQ(report["files"], 1);
        } else {
            EXPECT_NE(run.out.find("Tracks: 3\nFiles:  1\n"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("missing.lvk"), std::string::npos);
        }
    }
}

TEST_F(CliPacks, InfoAddsNegativeCountsAsTheWindowDoes)
{
    WriteFileBytes(a, Int32BE(-2) + Int32BE(0) + Int32BE(1) + Int32BE(17) + "C" + '\0');
    const auto report = nlohmann::json::parse(RunWith({"info", "--json", a, b}).out);
    EXPECT_EQ(report["easy"], 0);
    EXPECT_EQ(report["hard"], 2);
    EXPECT_EQ(report["tracks"], 2);
}

TEST_F(CliPacks, ListShowsEveryEntryInFileOrder)
{
    const CliRun run = RunWith({"list", b});
    EXPECT_EQ(run.status, ExitSuccess);
    EXPECT_EQ(run.out, "Level  Index  Offset  Size  Name\n"
                       "easy       1      30     1  x\n"
                       "easy       2      31     2  y\n"
                       "hard       1      33     0  z\n");
}

TEST_F(CliPacks, ListEscapesNamesAndMarksInvalidBlocks)
{
    // Offsets: a block past the end of the file, and one that ends before it begins.
    WriteFileBytes(a, Int32BE(2) + Int32BE(40) + "caf\xE9\\1" + '\0' + Int32BE(30) + '\0' +
                          Int32BE(0) + Int32BE(0) + std::string(10, 'd'));
    const CliRun text = RunWith({"list", a});
    EXPECT_EQ(text.status, ExitSuccess);
    EXPECT_EQ(text.out, "Level  Index  Offset     Size  Name\n"
                        "easy       1      40  invalid  caf\\xE9\\\\1\n"
                        "easy       2      30        8\n");

    const CliRun json = RunWith({"list", "--json", a});
    EXPECT_EQ(json.status, ExitSuccess);
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["path"], a);
    ASSERT_EQ(report["entries"].size(), 2u);
    const auto& first = report["entries"][0];
    EXPECT_EQ(first["level"], "easy");
    EXPECT_EQ(first["index"], 1);
    EXPECT_EQ(first["offset"], 40);
    EXPECT_TRUE(first["size"].is_null());
    EXPECT_EQ(first["name_hex"], "636166E95C31");
    EXPECT_EQ(first["name"], "caf\xEF\xBF\xBD\\1"); // the bad byte replaced, not thrown
    EXPECT_EQ(report["entries"][1]["size"], 8);
    EXPECT_EQ(report["entries"][1]["name"], "");
}

TEST_F(CliPacks, ListJsonShape)
{
    const CliRun run = RunWith({"list", "--json", a});
    EXPECT_EQ(
        run.out,
        R"({"path":)" + nlohmann::json(a).dump() + R"(,"entries":[)" +
            R"({"level":"easy","index":1,"offset":30,"size":3,"name":"A","name_hex":"41"},)" +
            R"({"level":"medium","index":1,"offset":33,"size":2,"name":"B","name_hex":"42"},)" +
            R"({"level":"hard","index":1,"offset":35,"size":4,"name":"C","name_hex":"43"}]})" +
            "\n");
}

TEST_F(CliPacks, ListDecodesNamesFromTheCodePageGiven)
{
    const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // "Привет"
    struct Row
    {
        const char* encoding;
        std::string name;
        std::string odd; // 0x98, undefined in Windows-1251 and "≤" in KOI8-R
    };
    for (const Row& row : {Row{"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\\x98"},
                           Row{"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "\xE2\x89\xA4"}}) {
        SCOPED_TRACE(row.encoding);
        WriteFileBytes(a, BuildPack({{{{row.name, "ab"}, {row.name + "\x98", "c"}}, {}, {}}}));
        const CliRun text = RunWith({"list", "--encoding", row.encoding, a});
        EXPECT_EQ(text.status, ExitSuccess);
        EXPECT_EQ(text.out, "Level  Index  Offset  Size  Name\n"
                            "easy       1      35     2  " +
                                privet +
                                "\n"
                                "easy       2      37     1  " +
                                privet + row.odd + "\n");

        const auto report =
            nlohmann::json::parse(RunWith({"list", "--json", "--encoding", row.encoding, a}).out);
        EXPECT_EQ(report["entries"][0]["name"], privet);
        EXPECT_EQ(report["entries"][1]["name"], privet + row.odd);
        EXPECT_EQ(report["entries"][0]["name_hex"], HexBytes(row.name));
    }

    const CliRun unknown = RunWith({"list", "--encoding", "klingon", a});
    EXPECT_EQ(unknown.status, ExitUsage);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("Unknown encoding klingon"), std::string::npos) << unknown.err;
}

TEST_F(CliPacks, NonUtf8PathsAreReportedNotThrown)
{
#ifdef _WIN32
    GTEST_SKIP() << "paths reach Windows as UTF-16, so every readable pack has a UTF-8 name";
#endif
    const std::string odd = folder.File("pack\xE9.lvk");
    WriteFileBytes(odd, BuildPack({{{{"A", "a"}}, {}, {}}}));
    for (const char* command : {"info", "list"}) {
        const CliRun run = RunWith({command, "--json", odd});
        EXPECT_EQ(run.status, ExitSuccess) << command;
        EXPECT_NE(run.out.find("pack\xEF\xBF\xBD.lvk"), std::string::npos) << run.out;
    }
}

TEST_F(CliPacks, ListFailsOnAnUnreadablePack)
{
    for (const std::string& path : {missing, cut, folder.Path()}) {
        const CliRun run = RunWith({"list", path});
        EXPECT_EQ(run.status, ExitPackError) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("trackmint-cli: " + path + ": ", 0), 0u) << run.err;
    }
}

TEST_F(CliPacks, CheckSaysOkOnlyWhenEveryPackIsSound)
{
    const CliRun sound = RunWith({"check", a, b});
    EXPECT_EQ(sound.status, ExitSuccess);
    EXPECT_EQ(sound.out, a + ": ok\n" + b + ": ok\n");
    EXPECT_EQ(sound.err, "");

    // The easy block runs up to the hard one, which starts before it.
    const std::string swapped = folder.File("swapped.lvk");
    WriteFileBytes(swapped, Int32BE(1) + Int32BE(40) + "A" + '\0' + Int32BE(0) + Int32BE(1) +
                                Int32BE(30) + "B" + '\0' + std::string(26, 'd'));
    const CliRun damaged = RunWith({"check", a, swapped, missing, cut});
    EXPECT_EQ(damaged.status, ExitPackError);
    EXPECT_EQ(damaged.out, a + ": ok\n" + swapped +
                               ": easy 1: The track's data end before they start.\n" + swapped +
                               ": hard 1: The track's data start before those of the " +
                               "track before it in file order.\n" + cut +
                               ": easy 1: The header ends before this track's name does.\n");
    EXPECT_EQ(damaged.err, "trackmint-cli: " + missing + ": File not found\n");
}

TEST_F(CliPacks, CheckJson)
{
    const CliRun run = RunWith({"check", "--json", a, cut, missing});
    EXPECT_EQ(run.status, ExitPackError);
    EXPECT_EQ(run.out, R"({"packs":[{"path":)" + nlohmann::json(a).dump() +
                           R"(,"ok":true,"problems":[]},)" + R"({"path":)" +
                           nlohmann::json(cut).dump() +
                           R"(,"ok":false,"problems":[{"level":"easy","index":1,"offset":10,)" +
                           R"("text":"The header ends before this track's name does."}]},)" +
                           R"({"path":)" + nlohmann::json(missing).dump() +
                           R"(,"ok":false,"error":"File not found","problems":[]}]})" + "\n");
    EXPECT_EQ(RunWith({"check", "--json", b}).status, ExitSuccess);
}

TEST(CliUsage, ExitStatuses)
{
    struct Row
    {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Row> rows = {
        {{}, ExitUsage},
        {{"bogus"}, ExitUsage},
        {{"info"}, ExitUsage},
        {{"list"}, ExitUsage},
        {{"list", "a.lvk", "b.lvk"}, ExitUsage},
        {{"check"}, ExitUsage},
        {{"info", "--frobnicate", "a.lvk"}, ExitUsage},
        {{"--help"}, ExitSuccess},
        {{"info", "--help"}, ExitSuccess},
        {{"list", "--help"}, ExitSuccess},
    };
    for (const Row& row : rows) {
        const CliRun run = RunWith(row.args);
        EXPECT_EQ(run.status, row.status) << ::testing::PrintToString(row.args);
        if (row.status == ExitUsage) {
            EXPECT_NE(run.err, "") << ::testing::PrintToString(row.args);
        }
    }
}

TEST(CliUsage, HelpAndVersion)
{
    const CliRun help = RunWith({"--help"});
    EXPECT_NE(help.out.find("info"), std::string::npos);
    EXPECT_NE(help.out.find("list"), std::string::npos);
    const CliRun version = RunWith({"--version"});
    EXPECT_EQ(version.status, ExitSuccess);
    EXPECT_EQ(version.out, "1.0.0\n");
}

TEST(NameText, EscapesEveryByteThatIsNotPrintableAscii)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"Track 1 ~!", "Track 1 ~!"},
        {"caf\xE9", "caf\\xE9"},
        {"a\\xE9", "a\\\\xE9"}, // a real backslash never reads as an escape
        {std::string("\x00\x01\x1F\x7F\x80\xFF", 6), "\\x00\\x01\\x1F\\x7F\\x80\\xFF"},
        {"\t\n\"", "\\x09\\x0A\""},
    };
    for (const auto& [name, text] : rows)
        EXPECT_EQ(EscapeName(name), text);
    EXPECT_EQ(HexBytes(std::string("A\x00\xE9\xFF", 4)), "4100E9FF");
}

} // namespace
} // namespace trackmint

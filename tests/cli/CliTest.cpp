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

TEST_F(CliPacks, InfoJsonNamesTheProblemsOfADamagedPack)
{
    // Its second easy block starts past the end of the file, so the first,
    // which runs up to it, ends past the end too.
    const std::string damaged = folder.File("damaged.lvk");
    std::string bytes = BuildPack({{{{"e", "ee"}, {"f", "ff"}}, {}, {}}});
    bytes.replace(10, 4, Int32BE(1000));
    WriteFileBytes(damaged, bytes);

    const CliRun run = RunWith({"info", "--json", a, damaged});
    EXPECT_EQ(run.status, ExitSuccess);
    const auto info = nlohmann::json::parse(run.out);
    EXPECT_FALSE(info["packs"][0].contains("problems"));
    const auto check = nlohmann::json::parse(RunWith({"check", "--json", damaged}).out);
    ASSERT_EQ(info["packs"][1]["problems"].size(), 2U);
    EXPECT_EQ(info["packs"][1]["problems"], check["packs"][0]["problems"]);
    EXPECT_EQ(info["easy"], 3);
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
            EXPECT_EQ(report["errors"],
                      (nlohmann::json{{{"path", missing}, {"error", "File not found"}},
                                      {{"path", cut}, {"error", "Read beyond end of file"}}}));
        } else {
            EXPECT_NE(run.out.find("Tracks: 3\nFiles:  1\n"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("missing.lvk"), std::string::npos);
        }
    }
}

TEST_F(CliPacks, InfoCountsANegativeCountAsNoTracks)
{
    WriteFileBytes(a, Int32BE(-2) + Int32BE(0) + Int32BE(1) + Int32BE(17) + "C" + '\0');
    const CliRun text = RunWith({"info", a, b});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n', 25) + 1),
              "Easy  Medium  Hard  Pack\n   0       0     1  " + a + "\n");
    EXPECT_NE(text.out.find("Easy:   2\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Tracks: 4\n"), std::string::npos) << text.out;

    const auto report = nlohmann::json::parse(RunWith({"info", "--json", a, b}).out);
    EXPECT_EQ(report["packs"][0]["easy"], 0);
    EXPECT_EQ(report["easy"], 2);
    EXPECT_EQ(report["hard"], 2);
    EXPECT_EQ(report["tracks"], 4);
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

TEST_F(CliPacks, NonUtf8PathsKeepTheirBytesInJson)
{
#ifdef _WIN32
    GTEST_SKIP() << "paths reach Windows as UTF-16, so every readable pack has a UTF-8 name";
#endif
    const std::string odd = folder.File("pack\xE9.lvk");
    WriteFileBytes(odd, BuildPack({{{{"A", "a"}}, {}, {}}}));
    const auto info = nlohmann::json::parse(RunWith({"info", "--json", odd}).out);
    const auto list = nlohmann::json::parse(RunWith({"list", "--json", odd}).out);
    for (const nlohmann::json& object : {info["packs"][0], list}) {
        EXPECT_EQ(object["path"], folder.File("pack\xEF\xBF\xBD.lvk"));
        EXPECT_EQ(object["path_hex"], HexBytes(odd));
    }
    EXPECT_NE(RunWith({"info", odd}).out.find("pack\\xE9.lvk\n"), std::string::npos);
    // A UTF-8 path needs no second spelling.
    EXPECT_FALSE(nlohmann::json::parse(RunWith({"list", "--json", a}).out).contains("path_hex"));
}

TEST_F(CliPacks, ControlCharactersInPathsAreEscaped)
{
    const std::string escape = folder.File("red\x1B[31m\n.lvk");
    const std::string shown = folder.File("red\\x1B[31m\\x0A.lvk");
    const CliRun failed = RunWith({"list", escape});
    EXPECT_EQ(failed.status, ExitPackError);
    EXPECT_EQ(failed.err.find('\x1B'), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.rfind("trackmint-cli: " + shown + ": ", 0), 0u) << failed.err;
    EXPECT_EQ(RunWith({"frobnicate\x1B"}).err.find('\x1B'), std::string::npos);
#ifndef _WIN32
    // Windows allows no control characters in file names.
    WriteFileBytes(escape, BuildPack({{{{"A", "a"}}, {}, {}}}));
    const CliRun listed = RunWith({"info", escape});
    EXPECT_EQ(listed.status, ExitSuccess);
    EXPECT_NE(listed.out.find("  " + shown + "\n"), std::string::npos) << listed.out;
#endif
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

TEST(CliUsage, ErrorsNameTheWordThatDidNotFit)
{
    struct Row
    {
        std::vector<std::string> args;
        std::string err; // the whole message, less the "trackmint-cli: " before each line
        std::string help = "--help"; // the help that the last line points to
    };
    const std::string dashHint =
        "to name a pack that begins with '-', write './-dash.lvk' or put '--' before it";
    const std::vector<Row> rows = {
        {{}, "a command is required: info, list, merge or check"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"frobnicate", "a.lvk"}, "unknown command 'frobnicate'"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"info"}, "PACK is required", "info --help"},
        {{"list"}, "PACK is required", "list --help"},
        {{"check"}, "PACK is required", "check --help"},
        {{"list", "a.lvk", "b.lvk"}, "unexpected argument 'b.lvk'", "list --help"},
        {{"info", "--frobnicate", "a.lvk"}, "unknown option '--frobnicate'", "info --help"},
        {{"list", "-dash.lvk"},
         "unknown option '-dash.lvk'\ntrackmint-cli: " + dashHint,
         "list --help"},
        {{"info", "a.lvk", "-dash.lvk"},
         "unknown option '-dash.lvk'\ntrackmint-cli: " + dashHint,
         "info --help"},
        {{"merge", "a.lvk"}, "--output is required", "merge --help"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const CliRun run = RunWith(row.args);
        EXPECT_EQ(run.status, ExitUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "trackmint-cli: " + row.err + "\nTry 'trackmint-cli " + row.help +
                               "' for more information.\n");
    }
}

TEST(CliUsage, HelpAndVersion)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", "--help"}, {"list", "--help"}, {"merge", "--help"}}) {
        const CliRun help = RunWith(args);
        EXPECT_EQ(help.status, ExitSuccess);
        EXPECT_NE(help.out.find("PACK"), std::string::npos) << help.out;
    }
    // The exit statuses and some examples come last.
    const std::string help = RunWith({"--help"}).out;
    EXPECT_NE(help.find("info"), std::string::npos);
    EXPECT_NE(help.find("list"), std::string::npos);
    EXPECT_NE(help.find("Exit status:\n  0    success\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  130  a merge was interrupted"), std::string::npos) << help;
    EXPECT_TRUE(help.ends_with("  trackmint-cli merge -o all.lvk a.lvk b.lvk\n")) << help;
    EXPECT_LT(help.find("Exit status:"), help.find("Examples:"));

    const CliRun version = RunWith({"--version"});
    EXPECT_EQ(version.status, ExitSuccess);
    EXPECT_EQ(version.out, "trackmint-cli 1.0.0\n");
}

// A word that begins with "/" is a pack on Windows too, never an option: it is
// looked for, and missed, as a pack.
TEST(CliUsage, PathsThatBeginWithASlashArePacks)
{
    const std::string path = "/no-such-folder/a.lvk";
    for (const char* command : {"info", "list"}) {
        const CliRun run = RunWith({command, path});
        EXPECT_EQ(run.status, ExitPackError) << run.err;
        EXPECT_EQ(run.err.rfind("trackmint-cli: " + path + ": ", 0), 0u) << run.err;
    }
}

TEST(PathText, EscapesControlCharactersAndBytesThatAreNoUtf8)
{
    struct Row
    {
        std::string path;
        std::string text;
        bool utf8;
    };
    const std::vector<Row> rows = {
        {"", "", true},
        {"packs/a b.lvk", "packs/a b.lvk", true},
        {"C:\\packs\\a.lvk", "C:\\packs\\a.lvk", true}, // backslashes stay as typed
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         true},
        {"a\x1B[2Jb\nc\x7F", "a\\x1B[2Jb\\x0Ac\\x7F", true},
        {std::string("\x00\x01", 2), "\\x00\\x01", true},
        {"\xC2\x9B"
         "1m \xC2\xA0",
         "\\xC2\\x9B1m \xC2\xA0", true},                     // C1 CSI escaped, NBSP kept
        {"caf\xE9", "caf\\xE9", false},                      // Latin-1
        {"\xC0\xAF", "\\xC0\\xAF", false},                   // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", false},          // a surrogate
        {"\xE2\x82", "\\xE2\\x82", false},                   // cut short
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", false}, // past U+10FFFF
    };
    for (const Row& row : rows) {
        EXPECT_EQ(EscapePath(row.path), row.text) << HexBytes(row.path);
        EXPECT_EQ(IsUtf8(row.path), row.utf8) << HexBytes(row.path);
    }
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

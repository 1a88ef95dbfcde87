/*
 * Runs the command line in-process: RunWith hands the words to RunCli with two string streams and
 * returns the status with all that went to standard output and standard error, so each test
 * compares exact text or parsed JSON. The CliPacks fixture writes two sound packs and one
 * truncated pack into a temporary folder before every test, and names a fourth path that is never
 * written. The tests cover info, list and check over packs and folders, the arrangement options
 * that merge shares with info and list, usage errors with their help hints, and the help and
 * version texts. They also cover the escaping helpers EscapePath, EscapeName, HexBytes and IsUtf8,
 * which shape how paths and names appear in all output.
 */
#include "cli/Cli.h"

#include "cli/Output.h"
#include "runtime/CodePage.h"
#include "runtime/Folders.h"
#include "tests/cli/CliRun.h"
#include "tests/support/PackBuilder.h"

#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::CliRun;
using testing::Int32BE;
using testing::RunWith;
using testing::TempFolder;
using testing::WriteFileBytes;

// Three small packs: the worked example, one without medium tracks, and one
// whose last name is cut by the end of the file.
class CliPacks : public ::testing::Test
{
protected:
    // Runs before each test, as Google Test builds a fresh fixture for every test, so a test may
    // overwrite a pack without affecting others. As the hand-built packs below show, a header
    // holds, per level, a 32-bit big-endian count and then, for each track, a 32-bit offset and a
    // NUL-ended name; the data follow.
    CliPacks()
    {
        // Three levels of one track each: three counts and three entries of 4 + 2 bytes make a
        // 30-byte header, so the data of A, B and C start at 30, 33 and 35, as ListJsonShape
        // expects.
        WriteFileBytes(a, BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "fghi"}}}}));
        // Two easy tracks, no medium and an empty hard one: easy takes 4 + 6 + 6 bytes, medium 4
        // and hard 4 + 6, a 30-byte header, so x, y and z sit at 30, 31 and 33, and z has size 0
        // at the end of the file.
        WriteFileBytes(b, BuildPack({{{{"x", "1"}, {"y", "22"}}, {}, {{"z", ""}}}}));
        // A count of 1 and an offset of 10, then a name that the file ends in before its NUL:
        // check reports it as easy 1 at offset 10, whose name the header cuts off.
        WriteFileBytes(cut, Int32BE(1) + Int32BE(10) + "ab");
    }

    // Declared before the paths, so it already exists when their initialisers call File; members
    // are built in declaration order.
    TempFolder folder;
    const std::string a = folder.File("a.lvk");
    const std::string b = folder.File("b.lvk");
    const std::string cut = folder.File("cut.lvk");
    // Never written: every command reports it as File not found.
    const std::string missing = folder.File("missing.lvk");
};

// The text form right-aligns the three counts under their headings, one row per readable pack in
// argument order, then the totals, where Tracks is the sum of the three levels.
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
    // Naming a twice counts it twice: three packs, 1+2+1 easy, 1+0+1 medium and 1+1+1 hard, 9
    // tracks in all.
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
    // The header is a 4-byte count, entry e at bytes 4 to 9 (offset, then "e" and NUL), entry f's
    // offset at bytes 10 to 13 and its name, then two empty counts: 24 bytes, with the data ending
    // the file at 28.
    std::string bytes = BuildPack({{{{"e", "ee"}, {"f", "ff"}}, {}, {}}});
    // Sets f's offset to 1000, far past the 28-byte end, so e, which runs up to it, is damaged as
    // well: two problems.
    bytes.replace(10, 4, Int32BE(1000));
    WriteFileBytes(damaged, bytes);

    const CliRun run = RunWith({"info", "--json", a, damaged});
    EXPECT_EQ(run.status, ExitSuccess);
    const auto info = nlohmann::json::parse(run.out);
    // A sound pack has no problems key at all, rather than an empty list.
    EXPECT_FALSE(info["packs"][0].contains("problems"));
    const auto check = nlohmann::json::parse(RunWith({"check", "--json", damaged}).out);
    ASSERT_EQ(info["packs"][1]["problems"].size(), 2U);
    // info embeds the same problem objects that check reports, so the two reports stay in step.
    EXPECT_EQ(info["packs"][1]["problems"], check["packs"][0]["problems"]);
    // Damaged tracks are still counted: 1 easy track from a and 2 from the damaged pack.
    EXPECT_EQ(info["easy"], 3);
    // The text says so too, below the totals.
    const std::string text = RunWith({"info", a, damaged}).out;
    // The note follows the totals after a blank line and names only the pack that has damage.
    EXPECT_NE(text.find("Files:  2\n\n" + damaged +
                        ": 2 damaged tracks cannot be merged (trackmint-cli check lists them)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(a + ":"), std::string::npos) << text;
}

// A file that is no pack at all, such as text, says so beside the error;
// a pack merely cut short does not.
TEST_F(CliPacks, AFileThatIsNoPackSaysSo)
{
    // 24 bytes of text whose first four, "Hell", read as a big-endian count give 1214606444, far
    // more entries than 24 bytes could hold; the hint reports both numbers.
    const std::string text = folder.File("notes.txt");
    WriteFileBytes(text, "Hello, these are notes.\n");
    for (const std::string command : {"info", "list"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(RunWith({command, text}).err,
                  "trackmint-cli: " + text +
                      ": Read beyond end of file (this does not look like a track pack: its "
                      "header claims 1214606444 easy tracks in 24 bytes)\n");
        // The cut pack, which claims a single easy track, gets the bare error with no hint.
        EXPECT_EQ(RunWith({command, cut}).err,
                  "trackmint-cli: " + cut + ": Read beyond end of file\n");
    }
}

TEST_F(CliPacks, InfoLeavesUnreadablePacksOutAndFails)
{
    // Text and JSON must agree on which packs are left out and on the status.
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        std::vector<std::string> args = {"info", missing, a, cut};
        if (json)
            args.insert(args.begin() + 1, "--json");
        const CliRun run = RunWith(args);
        // A readable pack does not save the run: any unreadable one makes it end with
        // ExitPackError, and stderr names each failure in argument order.
        EXPECT_EQ(run.status, ExitPackError);
        EXPECT_EQ(run.err, "trackmint-cli: " + missing + ": File not found\n" +
                               "trackmint-cli: " + cut + ": Read beyond end of file\n");
        if (json) {
            // JSON counts only the readable pack and lists the failures under errors, each with
            // the bare error text and no program prefix.
            const auto report = nlohmann::json::parse(run.out);
            EXPECT_EQ(report["packs"].size(), 1u);
            EXPECT_EQ(report["tracks"], 3);
            EXPECT_EQ(report["files"], 1);
            EXPECT_EQ(report["errors"],
                      (nlohmann::json{{{"path", missing}, {"error", "File not found"}},
                                      {{"path", cut}, {"error", "Read beyond end of file"}}}));
        } else {
            EXPECT_NE(run.out.find("Tracks: 3\nFiles:  1\n"), std::string::npos) << run.out;
            // The missing pack gets no row in the table.
            EXPECT_EQ(run.out.find("missing.lvk"), std::string::npos);
        }
    }
}

TEST_F(CliPacks, InfoCountsANegativeCountAsNoTracks)
{
    // An easy count of -2, a medium count of 0 and one hard entry: the negative count reads as no
    // easy tracks, and the hard entry is still found after it.
    WriteFileBytes(a, Int32BE(-2) + Int32BE(0) + Int32BE(1) + Int32BE(17) + "C" + '\0');
    const CliRun text = RunWith({"info", a, b});
    // The heading line is 25 characters long with its newline, so searching from 25 finds the end
    // of a's row: 0 easy, 0 medium, 1 hard.
    EXPECT_EQ(text.out.substr(0, text.out.find('\n', 25) + 1),
              "Easy  Medium  Hard  Pack\n   0       0     1  " + a + "\n");
    // Totals with b: 0+2 easy and 1+1 hard, 4 tracks.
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
    // A single pack gets no Pack column. Here each size is the gap to the next block or to the end
    // of the file: 31-30, 33-31 and 33-33.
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
    // The hand-built header is 28 bytes, and the ten d bytes end the file at 38: the first entry's
    // offset 40 lies past the end, so its size shows as invalid (null in JSON), and the second, at
    // 30, holds the 8 bytes up to the end. The Size column widens to fit the word invalid.
    const CliRun text = RunWith({"list", a});
    EXPECT_EQ(text.status, ExitSuccess);
    // The name keeps its printable ASCII, shows 0xE9 as \xE9 and doubles the real backslash, so
    // the backslash cannot be read as an escape.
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
    // name_hex spells the raw name bytes in uppercase hex, whatever the decoding made of them.
    EXPECT_EQ(first["name_hex"], "636166E95C31");
    EXPECT_EQ(first["name"], "caf\xEF\xBF\xBD\\1"); // the bad byte replaced, not thrown
    EXPECT_EQ(report["entries"][1]["size"], 8);
    EXPECT_EQ(report["entries"][1]["name"], "");
}

TEST_F(CliPacks, ListJsonShape)
{
    const CliRun run = RunWith({"list", "--json", a});
    // Exact bytes: keys in a fixed order, the path given once at the top for a single pack, every
    // entry repeating its pack, and one newline at the end.
    EXPECT_EQ(
        run.out,
        R"({"path":)" + nlohmann::json(a).dump() + R"(,"entries":[)" + R"({"pack":)" +
            nlohmann::json(a).dump() +
            R"(,"level":"easy","index":1,"offset":30,"size":3,"name":"A","name_hex":"41"},)" +
            R"({"pack":)" + nlohmann::json(a).dump() +
            R"(,"level":"medium","index":1,"offset":33,"size":2,"name":"B","name_hex":"42"},)" +
            R"({"pack":)" + nlohmann::json(a).dump() +
            R"(,"level":"hard","index":1,"offset":35,"size":4,"name":"C","name_hex":"43"}]})" +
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
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    // The names and their aliases, in any case.
    for (const Row& row :
         {Row{"windows-1251", cp1251, "\\x98"}, Row{"CP1251", cp1251, "\\x98"},
          Row{"win1251", cp1251, "\\x98"}, Row{"Windows1251", cp1251, "\\x98"},
          Row{"koi8-r", koi8, "\xE2\x89\xA4"}, Row{"KOI8R", koi8, "\xE2\x89\xA4"}}) {
        SCOPED_TRACE(row.encoding);
        // Two easy names, the second with 0x98 appended: the header takes 4 + 11 + 12 + 4 + 4 = 35
        // bytes, so the data sit at 35 (2 bytes) and 37 (1 byte).
        WriteFileBytes(a, BuildPack({{{{row.name, "ab"}, {row.name + "\x98", "c"}}, {}, {}}}));
        // Every alias of a page gives the same decoded text; a byte that the page leaves undefined
        // is escaped as \x98 rather than dropped.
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
        // name_hex still holds the bytes as they stand in the pack, before decoding.
        EXPECT_EQ(report["entries"][0]["name_hex"], HexBytes(row.name));
    }

    const CliRun unknown = RunWith({"list", "--encoding", "klingon", a});
    // An unknown encoding is a usage error: nothing is listed, and the message lists the known
    // names, starting with auto.
    EXPECT_EQ(unknown.status, ExitUsage);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("'klingon' is no known encoding; known: auto, utf-8,"),
              std::string::npos)
        << unknown.err;
}

TEST_F(CliPacks, NonUtf8PathsKeepTheirBytesInJson)
{
#ifdef _WIN32
    GTEST_SKIP() << "paths reach Windows as UTF-16, so every readable pack has a UTF-8 name";
#endif
    // The byte 0xE9 alone is no valid UTF-8, so this path cannot go into JSON as it is.
    const std::string odd = folder.File("pack\xE9.lvk");
    WriteFileBytes(odd, BuildPack({{{{"A", "a"}}, {}, {}}}));
    const auto info = nlohmann::json::parse(RunWith({"info", "--json", odd}).out);
    const auto list = nlohmann::json::parse(RunWith({"list", "--json", odd}).out);
    for (const nlohmann::json& object : {info["packs"][0], list}) {
        // path replaces the bad byte with U+FFFD, while path_hex keeps the exact bytes, so a
        // reader can still open the file.
        EXPECT_EQ(object["path"], folder.File("pack\xEF\xBF\xBD.lvk"));
        EXPECT_EQ(object["path_hex"], HexBytes(odd));
    }
    // The text output escapes the byte instead.
    EXPECT_NE(RunWith({"info", odd}).out.find("pack\\xE9.lvk\n"), std::string::npos);
    // Two packs whose names differ only in bytes that are no UTF-8: every
    // entry tells them apart by its pack_hex.
    const std::string other = folder.File("pack\xFF.lvk");
    // 0xFF and 0xE9 both become U+FFFD in the path, so only pack_hex keeps the two packs apart.
    WriteFileBytes(other, BuildPack({{{{"B", "b"}}, {}, {}}}));
    const auto both = nlohmann::json::parse(RunWith({"list", "--json", odd, other}).out);
    EXPECT_EQ(both["entries"][0]["pack_hex"], HexBytes(odd));
    EXPECT_EQ(both["entries"][1]["pack_hex"], HexBytes(other));
    const auto plain = nlohmann::json::parse(RunWith({"list", "--json", a, b}).out);
    // Entries of packs whose paths are valid UTF-8 carry no pack_hex.
    EXPECT_FALSE(plain["entries"][0].contains("pack_hex"));
    // A UTF-8 path needs no second spelling.
    EXPECT_FALSE(nlohmann::json::parse(RunWith({"list", "--json", a}).out).contains("path_hex"));
}

TEST_F(CliPacks, ControlCharactersInPathsAreEscaped)
{
    // ESC begins a terminal control sequence, and the newline would split a line; shown is how
    // both appear once escaped as \x1B and \x0A.
    const std::string escape = folder.File("red\x1B[31m\n.lvk");
    const std::string shown = folder.File("red\\x1B[31m\\x0A.lvk");
    const CliRun failed = RunWith({"list", escape});
    EXPECT_EQ(failed.status, ExitPackError);
    EXPECT_EQ(failed.err.find('\x1B'), std::string::npos) << failed.err;
    // rfind from position 0 is a starts-with test: the error must begin with the escaped path.
    EXPECT_EQ(failed.err.rfind("trackmint-cli: " + shown + ": ", 0), 0u) << failed.err;
    // The escaping reaches usage errors too, where the unknown command is echoed back.
    EXPECT_EQ(RunWith({"frobnicate\x1B"}).err.find('\x1B'), std::string::npos);
#ifndef _WIN32
    // Windows allows no control characters in file names.
    WriteFileBytes(escape, BuildPack({{{{"A", "a"}}, {}, {}}}));
    // Once the file exists, its table row shows the same escaped form.
    const CliRun listed = RunWith({"info", escape});
    EXPECT_EQ(listed.status, ExitSuccess);
    EXPECT_NE(listed.out.find("  " + shown + "\n"), std::string::npos) << listed.out;
#endif
}

// Characters that reorder or hide text never reach the output raw: in text
// as \u{202E}, in paths and in decoded names alike; in JSON as \u sequences,
// with DEL and the C1 controls.
TEST_F(CliPacks, HiddenCharactersAreEscapedInTextAndJson)
{
    struct Row
    {
        const char* character;
        const char* text;
        const char* json;
    };
    const Row rows[] = {
        {"\u202E", "\\u{202E}", "\\u202e"}, {"\u2066", "\\u{2066}", "\\u2066"},
        {"\u2069", "\\u{2069}", "\\u2069"}, {"\u200B", "\\u{200B}", "\\u200b"},
        {"\u200F", "\\u{200F}", "\\u200f"}, {"\u2028", "\\u{2028}", "\\u2028"},
        {"\u2029", "\\u{2029}", "\\u2029"}, {"\uFEFF", "\\u{FEFF}", "\\ufeff"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string hidden = std::string(row.character) + "evil";
        // A path, in an error and in JSON; joined here, as it is UTF-8 on
        // every system.
        const std::string path = JoinPath(folder.Path(), hidden + ".lvk");
        // The file does not exist, so the JSON report carries the path only under errors.
        const CliRun failed = RunWith({"info", "--json", path});
        EXPECT_EQ(failed.err,
                  "trackmint-cli: " + JoinPath(folder.Path(), std::string(row.text) + "evil.lvk") +
                      ": File not found\n");
        EXPECT_NE(failed.out.find(std::string(row.json) + "evil.lvk"), std::string::npos)
            << failed.out;
        // The raw character must appear nowhere in the output, yet parsing the JSON gives the
        // original path back.
        EXPECT_EQ(failed.out.find(row.character), std::string::npos) << failed.out;
        EXPECT_EQ(nlohmann::json::parse(failed.out)["errors"][0]["path"], path);
        // A name decoded from UTF-8, in the table and in JSON.
        const std::string names = folder.File("names.lvk");
        // A pack whose only track is named with the hidden character, decoded explicitly as UTF-8.
        WriteFileBytes(names, BuildPack({{{{hidden, "d"}}, {}, {}}}));
        const CliRun listed = RunWith({"list", "--encoding", "utf-8", names});
        EXPECT_NE(listed.out.find(std::string(row.text) + "evil\n"), std::string::npos)
            << listed.out;
        const CliRun json = RunWith({"list", "--json", "--encoding", "utf-8", names});
        EXPECT_EQ(json.out.find(row.character), std::string::npos) << json.out;
        EXPECT_EQ(nlohmann::json::parse(json.out)["entries"][0]["name"], hidden);
    }
    // DEL and CSI (U+009B) in a name decoded from Latin-1.
    WriteFileBytes(a, BuildPack({{{{"a\x7F\x9B", "d"}}, {}, {}}}));
    // Latin-1 maps 0x7F to DEL and 0x9B to the C1 control U+009B, whose UTF-8 form is C2 9B;
    // neither may appear raw in the JSON.
    const CliRun json = RunWith({"list", "--json", "--encoding", "iso-8859-1", a});
    EXPECT_EQ(json.out.find('\x7F'), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("\xC2\x9B"), std::string::npos) << json.out;
    // Without --encoding, the same bytes come out with DEL escaped and 0x9B as a replacement
    // character.
    const CliRun raw = RunWith({"list", "--json", a});
    EXPECT_NE(raw.out.find("\"name\":\"a\\u007f\xEF\xBF\xBD\""), std::string::npos) << raw.out;
}

#ifndef _WIN32
// A folder stands for its regular packs and links to packs beside them;
// every other entry named as a pack is skipped and named on stderr.
TEST_F(CliPacks, FoldersSkipWhatIsNoPackOfTheirOwnAndSayWhat)
{
    namespace fs = std::filesystem;
    // The entries: a regular pack, a link to it inside the folder, a link to a outside the folder,
    // a dangling link, a link to itself, a folder and a FIFO, all named *.lvk, plus a text file
    // that is not named as a pack.
    const std::string packs = folder.File("packs");
    fs::create_directory(packs);
    WriteFileBytes(packs + "/1.lvk", BuildPack({{{{"A", "a"}}, {}, {}}}));
    fs::create_symlink("1.lvk", packs + "/2.lvk");
    fs::create_symlink(a, packs + "/3.lvk");
    fs::create_symlink("missing.lvk", packs + "/4.lvk");
    fs::create_symlink("5.lvk", packs + "/5.lvk");
    fs::create_directory(packs + "/6.lvk");
    ASSERT_EQ(::mkfifo((packs + "/7.lvk").c_str(), 0600), 0);
    WriteFileBytes(packs + "/notes.txt", "not named as a pack: passed over");

    const CliRun run = RunWith({"info", "--json", packs});
    // Skipped entries do not fail the run: only 1.lvk and the link 2.lvk are counted, in that
    // order.
    EXPECT_EQ(run.status, ExitSuccess);
    const auto report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["packs"].size(), 2u);
    EXPECT_EQ(report["packs"][0]["path"], packs + "/1.lvk");
    EXPECT_EQ(report["packs"][1]["path"], packs + "/2.lvk");
    // One line on stderr names the folder and each skipped entry with its reason; notes.txt is not
    // mentioned, as it was never taken for a pack.
    EXPECT_EQ(run.err, "trackmint-cli: " + packs +
                           ": skipped 5 entries: 3.lvk (a link that leads out of the folder), "
                           "4.lvk (a link to nothing), 5.lvk (a link that leads back to itself), "
                           "6.lvk (not a regular file), 7.lvk (not a regular file)\n");
}

// A folder its reader may list but not enter (mode 0600) cannot be read,
// rather than hold no packs. Seen by another user, as root enters anything.
TEST_F(CliPacks, AFolderThatCannotBeEnteredIsAccessDenied)
{
    namespace fs = std::filesystem;
    // Root passes every permission check, so the folder is read as another user, in a child
    // process.
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // The temporary folder gets execute permission for others, so the other user can reach packs
    // inside it.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
    const std::string packs = folder.File("packs");
    fs::create_directory(packs);
    WriteFileBytes(packs + "/1.lvk", BuildPack({{{{"A", "a"}}, {}, {}}}));
    constexpr uid_t other = 54321;
    ASSERT_EQ(::chown(packs.c_str(), other, other), 0);
    // Mode 0600 lets the owner list the names but not enter the folder, so 1.lvk cannot be opened.
    fs::permissions(packs, fs::perms::owner_read | fs::perms::owner_write);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set first, because after setuid the process no longer has the right to
        // change its group; exit status 125 marks a failed switch.
        if (::setgid(other) != 0 || ::setuid(other) != 0)
            ::_exit(125);
        // The child reports through its exit status, since expectations checked in a forked child
        // would not reach the parent's results.
        const CliRun run = RunWith({"info", packs});
        ::_exit(run.err == "trackmint-cli: " + packs + ": File access denied\n" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST_F(CliPacks, ListFailsOnAnUnreadablePack)
{
    const std::string empty = folder.File("empty");
    std::filesystem::create_directory(empty);
    // A missing file, a truncated pack and an empty folder each fail on their own, with nothing on
    // stdout and an error that starts with their path.
    for (const std::string& path : {missing, cut, empty}) {
        const CliRun run = RunWith({"list", path});
        EXPECT_EQ(run.status, ExitPackError) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("trackmint-cli: " + path + ": ", 0), 0u) << run.err;
    }
}

TEST_F(CliPacks, ListAutoFindsEachPacksCodePage)
{
    const std::string russian = folder.File("russian.lvk");
    // "Привет, мир", "Дорога домой", "Тихая река" in Windows-1251.
    WriteFileBytes(russian, BuildPack({{{{"\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0", "a"},
                                         {"\xC4\xEE\xF0\xEE\xE3\xE0 \xE4\xEE\xEC\xEE\xE9", "b"},
                                         {"\xD2\xE8\xF5\xE0\xFF \xF0\xE5\xEA\xE0", "c"}},
                                        {},
                                        {}}}));
#ifdef _WIN32
    // Windows detects through MLang, which wine answers nothing from: the
    // page is then the system's, as for any text the detector is unsure of.
    if (CodePage::Detect({"\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"}) == CodePage::SystemName() &&
        CodePage::SystemName() != "windows-1251")
        GTEST_SKIP() << "the system's detector is not sure of Windows-1251 here";
#endif
    // A UTF-8 name in a second pack: auto decides for each pack, so the Windows-1251 pack does not
    // set how this one is read.
    const std::string utf8 = folder.File("utf8.lvk");
    WriteFileBytes(utf8, BuildPack({{{{"\xD0\x9C\xD0\xB8\xD1\x80", "a"}}, {}, {}}}));
    // auto is accepted in any case.
    for (const char* automatic : {"auto", "AUTO", "Auto"}) {
        SCOPED_TRACE(automatic);
        const auto report = nlohmann::json::parse(
            RunWith({"list", "--json", "--encoding", automatic, russian, utf8}).out);
        ASSERT_EQ(report["entries"].size(), 4u);
        EXPECT_EQ(report["entries"][0]["name"], "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                                                "\xD0\xBC\xD0\xB8\xD1\x80");
        EXPECT_EQ(report["entries"][3]["name"], "\xD0\x9C\xD0\xB8\xD1\x80"); // "Мир", as it is
    }
}

// A folder stands for the packs directly in it, in natural order, for every
// command: not its subfolders, hidden files or other files.
// With the options of merge, info counts and list shows the merged pack as
// it will be: list's rows of the merged pack, each with the track it comes
// from.
TEST_F(CliPacks, InfoAndListShowTheArrangementBeforeMergeWritesIt)
{
    // --easy 2:easy:2 takes b's y; --easy 1:hard takes a's hard track, here just C; --hard
    // 2:easy:1,1 takes b's x twice; --rename names that track Q.
    const std::vector<std::string> options = {
        "--easy",     "2:easy:2", "--easy",     "1:hard", "--hard",
        "2:easy:1,1", "--rename", "2:easy:1=Q", a,        b};
    const auto with = [&options](std::vector<std::string> args) {
        args.insert(args.end(), options.begin(), options.end());
        return RunWith(args);
    };
    const CliRun info = with({"info"});
    // The counts follow where the arranged tracks come from: a gives one easy track (C), b one
    // easy and two hard, and the medium level is empty.
    EXPECT_EQ(info.status, ExitSuccess);
    EXPECT_EQ(info.out, "Easy  Medium  Hard  Pack\n"
                        "   1       0     0  " +
                            a +
                            "\n"
                            "   1       0     2  " +
                            b +
                            "\n"
                            "\n"
                            "Easy:   2\n"
                            "Medium: 0\n"
                            "Hard:   2\n"
                            "Tracks: 4\n"
                            "Files:  2\n");
    // The merged header takes 4 + 6 + 6 bytes for easy, 4 for medium and 4 + 6 + 6 for hard, 36 in
    // all, so y (2 bytes) sits at 36, C (4 bytes) at 38 and the two Q (1 byte each) at 42 and 43.
    // The From column names each source as N:LEVEL:INDEX.
    EXPECT_EQ(with({"list"}).out, "Level  Index  Offset  Size  From      Name\n"
                                  "easy       1      36     2  2:easy:2  y\n"
                                  "easy       2      38     4  1:hard:1  C\n"
                                  "hard       1      42     1  2:easy:1  Q\n"
                                  "hard       2      43     1  2:easy:1  Q\n");

    const std::string output = folder.File("out.lvk");
    // merge then writes the pack for real, so the preview can be compared with it.
    ASSERT_EQ(with({"merge", "--work-base", folder.File("work"), "-o", output}).status,
              ExitSuccess);
    const nlohmann::json merged = nlohmann::json::parse(RunWith({"list", "--json", output}).out);
    const nlohmann::json shown = nlohmann::json::parse(with({"list", "--json"}).out);
    ASSERT_EQ(shown["entries"].size(), merged["entries"].size());
    // Only entry 1 (C) comes from a. With from removed and the output set as its pack, each
    // previewed entry must equal the written one, offsets and sizes included.
    for (size_t i = 0; i < merged["entries"].size(); ++i) {
        nlohmann::json entry = shown["entries"][i];
        EXPECT_EQ(entry["from"]["path"], i == 1 ? a : b);
        entry.erase("from");
        entry["pack"] = output;
        EXPECT_EQ(entry, merged["entries"][i]);
    }
}

TEST_F(CliPacks, FoldersStandForTheirPacksInNaturalOrder)
{
    const std::string packs = folder.File("packs");
    // A subfolder named like a pack, to show that folders are not descended into.
    std::filesystem::create_directories(packs + "/sub.lvk");
    WriteFileBytes(packs + "/10.lvk", BuildPack({{{{"ten", "1"}}, {}, {}}}));
    // An upper-case extension still counts as a pack.
    WriteFileBytes(packs + "/2.LVK", BuildPack({{{{"two", "22"}}, {}, {}}}));
    WriteFileBytes(packs + "/notes.txt", "not a pack");
    WriteFileBytes(packs + "/sub.lvk/3.lvk", BuildPack({{{{"three", "3"}}, {}, {}}}));
#ifndef _WIN32
    // A dot file named as a pack, which must be left out.
    WriteFileBytes(packs + "/.hidden.lvk", "hidden");
#endif
    // The expected paths are joined as the program joins a folder and its entry.
    const std::string two = JoinPath(packs, "2.LVK");
    const std::string ten = JoinPath(packs, "10.lvk");

    const CliRun info = RunWith({"info", packs});
    EXPECT_EQ(info.status, ExitSuccess) << info.err;
    // Natural order puts 2 before 10, though "10" sorts first byte by byte.
    EXPECT_LT(info.out.find(two), info.out.find(ten)) << info.out;
    EXPECT_NE(info.out.find("Files:  2\n"), std::string::npos) << info.out;

    const auto listed = nlohmann::json::parse(RunWith({"list", "--json", packs}).out);
    ASSERT_EQ(listed["entries"].size(), 2u);
    EXPECT_EQ(listed["entries"][0]["pack"], two);
    EXPECT_EQ(listed["entries"][1]["pack"], ten);

    EXPECT_EQ(RunWith({"check", packs}).out, two + ": ok\n" + ten + ": ok\n");

    const std::string output = folder.File("all.lvk");
    const CliRun merged =
        RunWith({"merge", "--work-base", folder.File("work"), "-o", output, packs});
    EXPECT_EQ(merged.status, ExitSuccess) << merged.err;
    // merge takes the same order: two's track before ten's.
    EXPECT_EQ(testing::ReadFileBytes(output), BuildPack({{{{"two", "22"}, {"ten", "1"}}, {}, {}}}));

    // A folder without packs is an error that names it; the other packs go on.
    const std::string empty = folder.File("empty");
    std::filesystem::create_directory(empty);
    // The empty folder is an error that names it, yet a is still counted.
    const CliRun none = RunWith({"info", empty, a});
    EXPECT_EQ(none.status, ExitPackError);
    EXPECT_EQ(none.err, "trackmint-cli: " + empty + ": The folder holds no packs (*.lvk)\n");
    EXPECT_NE(none.out.find("Files:  1\n"), std::string::npos) << none.out;
}

TEST_F(CliPacks, ListTakesSeveralPacks)
{
    const CliRun text = RunWith({"list", a, b});
    EXPECT_EQ(text.status, ExitSuccess);
    // The Pack column is as wide as the longest path, and its heading is 4 characters long, so pad
    // fills the rest; a and b have paths of the same length.
    const std::string pad(b.size() - 4, ' ');
    EXPECT_EQ(text.out,
              "Pack" + pad + "  Level   Index  Offset  Size  Name\n" + a +
                  "  easy        1      30     3  A\n" + a + "  medium      1      33     2  B\n" +
                  a + "  hard        1      35     4  C\n" + b +
                  "  easy        1      30     1  x\n" + b + "  easy        2      31     2  y\n" +
                  b + "  hard        1      33     0  z\n");

    // One unreadable pack among them: the others are listed, and it fails.
    const CliRun json = RunWith({"list", "--json", a, missing, b});
    // The missing pack's failure leaves a's three entries at 0 to 2 and b's at 3 to 5; with
    // several packs no top-level path is given.
    EXPECT_EQ(json.status, ExitPackError);
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_FALSE(report.contains("path"));
    ASSERT_EQ(report["entries"].size(), 6u);
    EXPECT_EQ(report["entries"][2]["pack"], a);
    EXPECT_EQ(report["entries"][3]["pack"], b);
    EXPECT_EQ(report["entries"][3]["name"], "x");
    EXPECT_EQ(report["errors"],
              nlohmann::json::parse(R"([{"path":)" + nlohmann::json(missing).dump() +
                                    R"(,"error":"File not found"}])"));
}

TEST_F(CliPacks, InfoOfOnlyUnreadablePacksPrintsTheErrorsOnly)
{
    const CliRun run = RunWith({"info", missing, cut});
    EXPECT_EQ(run.status, ExitPackError);
    // With nothing readable, stdout gets no table and no totals.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("trackmint-cli: " + missing +
                                ": File not found\ntrackmint-cli: " + cut + ": ",
                            0),
              0u)
        << run.err;
}

TEST_F(CliPacks, CheckSaysOkOnlyWhenEveryPackIsSound)
{
    const CliRun sound = RunWith({"check", a, b});
    EXPECT_EQ(sound.status, ExitSuccess);
    EXPECT_EQ(sound.out, a + ": ok\n" + b + ": ok\n");
    EXPECT_EQ(sound.err, "");

    // The easy block runs up to the hard one, which starts before it.
    const std::string swapped = folder.File("swapped.lvk");
    // The header takes 4 + 6 + 4 + 4 + 6 = 24 bytes, and 26 data bytes end the file at 50. The
    // easy entry starts at 40 and runs up to the next block at 30, so it ends before it starts;
    // the hard entry at 30 comes before the easy one in file order.
    WriteFileBytes(swapped, Int32BE(1) + Int32BE(40) + "A" + '\0' + Int32BE(0) + Int32BE(1) +
                                Int32BE(30) + "B" + '\0' + std::string(26, 'd'));
    const CliRun damaged = RunWith({"check", a, swapped, missing, cut});
    EXPECT_EQ(damaged.status, ExitPackError);
    // Problems go to stdout, one line each with level and index; only the missing pack, which
    // could not be read at all, goes to stderr.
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
    // A pack that cannot be read carries its error and an empty problems list; ok is false for
    // both the damaged pack and the unreadable one.
    EXPECT_EQ(run.out, R"({"packs":[{"path":)" + nlohmann::json(a).dump() +
                           R"(,"ok":true,"problems":[]},)" + R"({"path":)" +
                           nlohmann::json(cut).dump() +
                           R"(,"ok":false,"problems":[{"level":"easy","index":1,"offset":10,)" +
                           R"("text":"The header ends before this track's name does."}]},)" +
                           R"({"path":)" + nlohmann::json(missing).dump() +
                           R"(,"ok":false,"error":"File not found","problems":[]}]})" + "\n");
    // A sound pack on its own passes.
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
    // Printed after the unknown-option line for a word that starts with a dash, such as -dash.lvk.
    const std::string dashHint =
        "to name a pack that begins with '-', write './-dash.lvk' or put '--' before it";
    // auto comes first, then each name that CodePage::Names gives, as the usage message lists
    // them.
    std::string knownPages = "auto";
    for (const std::string_view page : CodePage::Names())
        knownPages += ", " + std::string(page);
    // Near misses, swapped letters and wrong case get a suggestion; a word close to nothing, such
    // as frobnicate, gets none.
    const std::vector<Row> rows = {
        {{}, "a command is required: info, list, merge, check, extract or create"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"frobnicate", "a.lvk"}, "unknown command 'frobnicate'"},
        {{"inf", "a.lvk"}, "unknown command 'inf'; did you mean 'info'?"},
        {{"merg"}, "unknown command 'merg'; did you mean 'merge'?"},
        {{"help", "chek"}, "unknown command 'chek'; did you mean 'check'?"},
        {{"hlep"}, "unknown command 'hlep'; did you mean 'help'?"},
        {{"help", "merge", "extra"}, "help takes one command at most; unexpected 'extra'"},
        {{"chekc", "a.lvk"}, "unknown command 'chekc'; did you mean 'check'?"},
        {{"INFO", "a.lvk"}, "unknown command 'INFO'; did you mean 'info'?"},
        {{"merge", "--UNIQUE"},
         "unknown option '--UNIQUE'; did you mean '--unique'?",
         "merge --help"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--versoin"}, "unknown option '--versoin'; did you mean '--version'?"},
        {{"--version=x"}, "--version takes no value"},
        {{"info"}, "info needs a pack: info PACK...", "info --help"},
        {{"info", "--"}, "info needs a pack: info PACK...", "info --help"},
        {{"list"}, "list needs a pack: list PACK...", "list --help"},
        {{"check", "--json"}, "check needs a pack: check PACK...", "check --help"},
        {{"info", "--frobnicate", "a.lvk"}, "unknown option '--frobnicate'", "info --help"},
        {{"info", "--jsn", "a.lvk"},
         "unknown option '--jsn'; did you mean '--json'?",
         "info --help"},
        {{"info", "--json=yes", "a.lvk"}, "--json takes no value", "info --help"},
        {{"list", "-dash.lvk"},
         "unknown option '-dash.lvk'\ntrackmint-cli: " + dashHint,
         "list --help"},
        {{"info", "a.lvk", "-dash.lvk"},
         "unknown option '-dash.lvk'\ntrackmint-cli: " + dashHint,
         "info --help"},
        {{"list", "--encoding"}, "--encoding needs a value: --encoding ENCODING", "list --help"},
        {{"list", "--encoding=", "a.lvk"},
         "--encoding: '' is no known encoding; known: " + knownPages,
         "list --help"},
        {{"list", "--encoding", "utf-8", "--encoding=koi8-r", "a.lvk"},
         "--encoding given twice",
         "list --help"},
        {{"merge", "a.lvk"}, "merge needs an output: -o OUTPUT", "merge --help"},
        {{"merge", "-o"}, "-o needs a value: -o OUTPUT", "merge --help"},
        {{"merge", "-o", "x.lvk", "-o", "y.lvk", "a.lvk"}, "-o given twice", "merge --help"},
        {{"merge", "-ox.lvk", "--output=y.lvk", "a.lvk"}, "--output given twice", "merge --help"},
        {{"merge", "-o", "x.lvk"}, "merge needs a pack: merge PACK...", "merge --help"},
        {{"merge", "--output=", "a.lvk"}, "--output: the OUTPUT is empty", "merge --help"},
        {{"merge", "-o", "x.lvk", "--exclude", "2:hardd:1", "a.lvk"},
         "--exclude: '2:hardd:1' has no level 'hardd'",
         "merge --help"},
        {{"merge", "-o", "x.lvk", "--wait=1", "a.lvk"}, "--wait takes no value", "merge --help"},
        // Control bytes in the words at fault are escaped, never written.
        {{"list", "--encoding", "\x1B[31mX", "a.lvk"},
         "--encoding: '\\x1B[31mX' is no known encoding; known: " + knownPages,
         "list --help"},
        {{"info", "--json=\x1B[2J", "a.lvk"}, "--json takes no value", "info --help"},
        {{"info", "--\x1B[2J", "a.lvk"}, "unknown option '--\\x1B[2J'", "info --help"},
        {{"fr\x07ob"}, "unknown command 'fr\\x07ob'"},
        {{"merge", "-o", "x", "--exclude",
          "2:\xC2\x9B"
          "1m:1",
          "a.lvk"},
         "--exclude: '2:\\xC2\\x9B1m:1' has no level '\\xC2\\x9B1m'",
         "merge --help"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const CliRun run = RunWith(row.args);
        // Each usage error ends with ExitUsage and nothing on stdout, and its last line points at
        // the general help or at the command's own help.
        EXPECT_EQ(run.status, ExitUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "trackmint-cli: " + row.err + "\nTry 'trackmint-cli " + row.help +
                               "' for more information.\n");
    }
}

TEST(CliUsage, HelpAndVersion)
{
    // Each command's help: its own options with named values, its own exit
    // statuses, its examples; "help COMMAND" says the same.
    struct Row
    {
        const char* command;
        std::vector<std::string> has;
        std::vector<std::string> hasNot;
    };
    // Each command's help names only its own exit statuses: 130 appears for merge alone, 141 for
    // the other three.
    const std::vector<Row> rows = {
        {"info",
         {"--json", "PACK...", "  141  ", "trackmint-cli info ", "--easy RULE",
          "--rename N:LEVEL:INDEX=NAME", "--encoding ENCODING"},
         {"130", "--wait"}},
        {"list",
         {"--encoding ENCODING", "  141  ", "trackmint-cli list ", "--hard RULE", "--unique"},
         {"130", "TEXT", "--output"}},
        {"merge",
         {"-o, --output OUTPUT", "--exclude RULE", "--easy RULE", "--medium RULE", "--hard RULE",
          "--rename N:LEVEL:INDEX=NAME", "--encoding ENCODING", "--wait", "--work-base FOLDER",
          "  130  ", "trackmint-cli merge "},
         {"141", "--json"}},
        {"check", {"--json", "  141  ", "trackmint-cli check "}, {"130"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const CliRun help = RunWith({row.command, "--help"});
        EXPECT_EQ(help.status, ExitSuccess);
        EXPECT_EQ(help.out.rfind("Usage: trackmint-cli " + std::string(row.command) + " ", 0), 0u);
        // Each command's help has an Exit status section, starting with 0.
        const size_t statuses = help.out.find("\nExit status:\n  0    ");
        EXPECT_NE(statuses, std::string::npos) << help.out;
        for (const std::string& text : row.has)
            EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
        for (const std::string& text : row.hasNot)
            EXPECT_EQ(help.out.find(text), std::string::npos) << text << "\n" << help.out;
        EXPECT_EQ(RunWith({"help", row.command}).out, help.out);
        // -h shows the help even after a pack and before an unknown option.
        EXPECT_EQ(RunWith({row.command, "a.lvk", "-h", "--frobnicate"}).out, help.out);
    }

    const std::string help = RunWith({"--help"}).out;
    EXPECT_EQ(RunWith({"help"}).out, help);
    // help of help, --help or -h is the general help.
    for (const char* word : {"help", "--help", "-h"})
        EXPECT_EQ(RunWith({"help", word}).out, help) << word;
    for (const char* command : {"\n  info ", "\n  list ", "\n  merge ", "\n  check ", "\n  help "})
        EXPECT_NE(help.find(command), std::string::npos) << command;
    EXPECT_NE(help.find("Exit status:\n  0    success\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  130  a merge was interrupted"), std::string::npos) << help;
    EXPECT_TRUE(help.ends_with("  trackmint-cli merge -o all.lvk a.lvk b.lvk\n")) << help;
    // The exit statuses come before the examples.
    EXPECT_LT(help.find("Exit status:"), help.find("Examples:"));

    const CliRun version = RunWith({"--version"});
    EXPECT_EQ(version.status, ExitSuccess);
    EXPECT_EQ(version.out, "trackmint-cli 1.0.0\n");
}

// A word that begins with "/" is a pack on Windows too, never an option: it is
// looked for, and missed, as a pack.
TEST(CliUsage, PathsThatBeginWithASlashArePacks)
{
    // An absolute path that does not exist: a pack error, never an unknown option.
    const std::string path = "/no-such-folder/a.lvk";
    for (const char* command : {"info", "list"}) {
        const CliRun run = RunWith({command, path});
        EXPECT_EQ(run.status, ExitPackError) << run.err;
        EXPECT_EQ(run.err.rfind("trackmint-cli: " + path + ": ", 0), 0u) << run.err;
    }
}

// After "--" every word is a pack, also when packs stood before it; options
// keep their meaning wherever they stand before it.
TEST_F(CliPacks, EveryWordAfterTwoDashesIsAPack)
{
    // A pack file named --json, so it can be read as a pack only after --.
    const std::string dashed = folder.File("--json");
    WriteFileBytes(dashed, BuildPack({{{{"D", "d"}}, {}, {}}}));
    const std::string table = "Easy  Medium  Hard  Pack\n";
    struct Row
    {
        std::vector<std::string> args;
        std::vector<std::string> packs; // the packs counted, in order
    };
    // The last row puts --json before --, so the output is JSON.
    const std::vector<Row> rows = {
        {{"info", "--", dashed}, {dashed}},
        {{"info", a, "--", dashed}, {a, dashed}},
        {{"info", a, "--", dashed, b}, {a, dashed, b}},
        {{"info", a, "--json", "--", dashed}, {a, dashed}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const CliRun run = RunWith(row.args);
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        EXPECT_EQ(run.err, "");
        size_t at = 0;
        for (const std::string& pack : row.packs) {
            // JSON escapes the backslashes of a Windows path.
            const std::string shown = run.out.starts_with("{") ? nlohmann::json(pack).dump() : pack;
            at = run.out.find(shown, at);
            EXPECT_NE(at, std::string::npos) << shown << "\n" << run.out;
        }
    }
    const CliRun check = RunWith({"check", a, "--", dashed});
    EXPECT_EQ(check.out, a + ": ok\n" + dashed + ": ok\n");
    const CliRun list = RunWith({"list", a, "--", dashed});
    EXPECT_EQ(list.status, ExitSuccess) << list.err;
    EXPECT_NE(list.out.find(dashed), std::string::npos) << list.out;
}

TEST(PathText, EscapesControlCharactersAndBytesThatAreNoUtf8)
{
    struct Row
    {
        std::string path;
        std::string text;
        bool utf8;
    };
    // Each row gives a path, its escaped text and whether IsUtf8 accepts it; control characters
    // are still valid UTF-8.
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
        // Characters that reorder or hide text, at the edges of their ranges,
        // beside their neighbours that show.
        {"\u202Eevil", "\\u{202E}evil", true},
        {"\u202A\u202F", "\\u{202A}\u202F", true},
        {"\u2065\u2066\u2069\u206F\u2070", "\u2065\\u{2066}\\u{2069}\\u{206F}\u2070", true},
        {"\u200A\u200B\u200F\u2010", "\u200A\\u{200B}\\u{200F}\u2010", true},
        {"\uFEFF\u061C\u00AD", "\\u{FEFF}\\u{061C}\\u{00AD}", true},
        {"\U000E0041", "\\u{E0041}", true}, // a tag character
    };
    // HexBytes in the message shows the exact bytes of a failing row.
    for (const Row& row : rows) {
        EXPECT_EQ(EscapePath(row.path), row.text) << HexBytes(row.path);
        EXPECT_EQ(IsUtf8(row.path), row.utf8) << HexBytes(row.path);
    }
}

TEST(NameText, EscapesEveryByteThatIsNotPrintableAscii)
{
    // Each byte below 0x20 or from 0x7F up becomes \xNN in uppercase hex, a backslash is doubled,
    // and the double quote stays as it is.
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
    // HexBytes writes two uppercase digits per byte with no separator, NUL included.
    EXPECT_EQ(HexBytes(std::string("A\x00\xE9\xFF", 4)), "4100E9FF");
}

} // namespace
} // namespace trackmint

/*
 * Checks how a Job becomes the words of a merge command and one quoted command line per shell.
 * MergeArguments turns each pack's left-out ranges, an arrangement's levels and renames, the
 * repeat flag and the output into words, and JobCommandLine puts the program name in front and
 * quotes the lot as QuoteCommandLine does. The quoting rules run as one parameterised suite for
 * both shells. On Windows a further test strips cmd's carets and splits the line back with
 * CommandLineToArgvW, proving the words arrive as they were.
 */
#include "state/JobCommand.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include "runtime/Utf16.h"

#include <memory>
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace trackmint {
namespace {

// Five tracks at each of the three levels, so every range below stays within 1 to 5 and nothing is
// left out until a test sets LeftOut.
JobPack PackAt(const std::string& path)
{
    JobPack pack;
    pack.Path = path;
    pack.Tracks = {5, 5, 5};
    return pack;
}

TEST(JobCommandLine, NamesTheChoiceThePacksAndTheOutput)
{
    Job job;
    job.Packs = {PackAt("a.lvk"), PackAt("b.lvk")};
    // LeftOut is indexed by level, and the expected words show index 0 as easy, 1 as medium and 2
    // as hard. Packs count from 1, so Packs[1] appears as pack 2, and the range {5, 5} shrinks to
    // a lone 5.
    job.Packs[0].LeftOut[2] = {{1, 3}, {5, 5}};
    job.Packs[1].LeftOut[0] = {{2, 2}};
    job.Packs[1].LeftOut[1] = {{4, 5}};
    EXPECT_EQ(MergeArguments(job), (std::vector<std::string>{"merge", "--exclude", "1:hard:1-3,5",
                                                             "--exclude", "2:easy:2", "--exclude",
                                                             "2:medium:4-5", "a.lvk", "b.lvk"}));

    // With the repeat flag and an output set, the expected words gain --unique and -o ahead of the
    // paths, and -- now stands before a path that begins with a dash.
    job.LeaveOutRepeats = true;
    job.Output = "out.lvk";
    job.Packs[1].Path = "-b.lvk";
    // Emptying every LeftOut leaves no --exclude words, so exclusions come only from ranges that
    // are present.
    job.Packs[0].LeftOut = {};
    job.Packs[1].LeftOut = {};
    EXPECT_EQ(MergeArguments(job), (std::vector<std::string>{"merge", "--unique", "-o", "out.lvk",
                                                             "--", "a.lvk", "-b.lvk"}));
    // No word here needs quoting on Posix, so the line is just the words joined by spaces behind
    // the program name.
    EXPECT_EQ(JobCommandLine(job, CommandShell::Posix),
              "trackmint-cli merge --unique -o out.lvk -- a.lvk -b.lvk");
}

// Runs of one pack's level become one rule, its ranges in the order they
// stand; the exclusions give way to the arrangement, which names every track.
TEST(JobCommandLine, GivesAnArrangementAsRulesInItsOrder)
{
    Job job;
    job.Packs = {PackAt("a.lvk"), PackAt("b.lvk")};
    job.Packs[0].LeftOut[0] = {{1, 1}};
    // emplace makes the arrangement present, and the --exclude for 1:easy:1 then disappears from
    // the expected words.
    JobArrangement& arrangement = job.Arrangement.emplace();
    // Consecutive entries of one pack and level form one rule. Pack 1 hard 5,1,2,3 gives
    // "1:hard:5,1-3", keeping 5 first and joining 1 to 3. The later 1:hard:3 stands after
    // 2:easy:1, so it starts a rule of its own.
    arrangement.Levels[0] = {{1, TrackLevel::Hard, 5}, {1, TrackLevel::Hard, 1},
                             {1, TrackLevel::Hard, 2}, {1, TrackLevel::Hard, 3},
                             {2, TrackLevel::Easy, 1}, {1, TrackLevel::Hard, 3}};
    // Levels[2] becomes --hard rules, and the repeated 2 is kept as "2,2" rather than merged.
    arrangement.Levels[2] = {{2, TrackLevel::Medium, 2}, {2, TrackLevel::Medium, 2}};
    arrangement.Renames = {{{2, TrackLevel::Easy, 1}, "\xCD\xEE \x01"}};
    EXPECT_EQ(MergeArguments(job),
              (std::vector<std::string>{"merge", "--easy", "1:hard:5,1-3", "--easy", "2:easy:1",
                                        "--easy", "1:hard:3", "--hard", "2:medium:2,2", "--rename",
                                        "2:easy:1=\xCD\xEE \x01", "a.lvk", "b.lvk"}));
}

// Windows takes a command line as text: a name that is no UTF-8 goes as
// text in its pack's page, which --encoding names; one that no page gives
// back cannot go at all.
TEST(JobCommandLine, GivesWindowsNewNamesAsTextInTheirPage)
{
    Job job;
    job.Packs = {PackAt("a.lvk"), PackAt("b.lvk")};
    job.Packs[0].NamesIn = "windows-1251";
    job.Packs[1].NamesIn = "windows-1251";
    JobArrangement& arrangement = job.Arrangement.emplace();
    arrangement.Levels[0] = {{1, TrackLevel::Easy, 1}, {2, TrackLevel::Easy, 1}};
    arrangement.Renames = {{{1, TrackLevel::Easy, 1}, "\xCD\xEE\xE2\xE0\xFF"},
                           {{2, TrackLevel::Easy, 1}, "Plain"}};
    // On Posix the rename keeps its raw bytes and no --encoding word is added.
    const std::vector<std::string> posix = MergeArguments(job);
    EXPECT_EQ(posix[6], "1:easy:1=\xCD\xEE\xE2\xE0\xFF");
    EXPECT_EQ(std::find(posix.begin(), posix.end(), "--encoding"), posix.end());
    // For Windows the renamed bytes are turned from the packs' page into the text the expectation
    // shows. --encoding then names that page just before the paths.
    EXPECT_EQ(MergeArguments(job, CommandShell::Windows),
              (std::vector<std::string>{"merge", "--easy", "1:easy:1", "--easy", "2:easy:1",
                                        "--rename", "1:easy:1=Новая", "--rename", "2:easy:1=Plain",
                                        "--encoding", "windows-1251", "a.lvk", "b.lvk"}));

    // With the two packs naming different pages, the Windows words are refused.
    job.Packs[1].NamesIn = "koi8-r";
    EXPECT_THROW(MergeArguments(job, CommandShell::Windows), std::invalid_argument);
    job.Packs[1].NamesIn = "windows-1251";
    // Even through JobCommandLine the refusal of this name reaches the caller, rather than a
    // quoted line being produced.
    arrangement.Renames[1].Name = "back\\slash \x01";
    EXPECT_THROW(JobCommandLine(job, CommandShell::Windows), std::invalid_argument);
}

// One row of the quoting suite: name becomes the test's suffix, word is the input, and posix and
// windows are the expected quoted forms.
struct QuoteCase
{
    const char* name;
    std::string word;
    std::string posix;
    std::string windows;
};

class Quoting : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(Quoting, QuotesEachShellsSpecialCharacters)
{
    EXPECT_EQ(QuoteCommandLine({GetParam().word}, CommandShell::Posix), GetParam().posix);
    EXPECT_EQ(QuoteCommandLine({GetParam().word}, CommandShell::Windows), GetParam().windows);
}

// Posix wraps any word holding a special in single quotes and writes a quote as '\''. Windows uses
// double quotes, doubling backslashes only where a quote follows them. A word with % or " switches
// to ^"-quoting, where a caret goes before each % and each quote. An empty word still yields a
// pair of quotes, so it remains a word.
INSTANTIATE_TEST_SUITE_P(
    JobCommandLine, Quoting,
    ::testing::Values(
        QuoteCase{"Plain", "packs/a-1_b.lvk", "packs/a-1_b.lvk", "packs/a-1_b.lvk"},
        QuoteCase{"Empty", "", "''", "\"\""},
        QuoteCase{"Space", "my pack.lvk", "'my pack.lvk'", "\"my pack.lvk\""},
        QuoteCase{"SingleQuote", "it's", "'it'\\''s'", "it's"},
        QuoteCase{"ShellWords", "$HOME `x` *;~", "'$HOME `x` *;~'", "\"$HOME `x` *;~\""},
        QuoteCase{"CmdSpecials", "a&b|c<d>e^f(g)", "'a&b|c<d>e^f(g)'", "\"a&b|c<d>e^f(g)\""},
        QuoteCase{"Percent", "100%x%", "100%x%", "^\"100^%x^%^\""},
        QuoteCase{"DoubleQuote", "say \"hi\"", "'say \"hi\"'", "^\"say \\^\"hi\\^\"^\""},
        QuoteCase{"WindowsFolder", "C:\\My Packs\\", "'C:\\My Packs\\'", "\"C:\\My Packs\\\\\""},
        QuoteCase{"BackslashesBeforeAQuote", "a\\\\\"b", "'a\\\\\"b'", "^\"a\\\\\\\\\\^\"b^\""},
        QuoteCase{"BackslashesAlone", "C:\\packs\\a.lvk", "'C:\\packs\\a.lvk'", "C:\\packs\\a.lvk"},
        QuoteCase{"Utf8", "Трасса.lvk", "'Трасса.lvk'", "Трасса.lvk"}),
    [](const ::testing::TestParamInfo<QuoteCase>& row) { return std::string(row.param.name); });

#ifdef _WIN32
// What reaches the program once cmd has taken its carets away: the words
// CommandLineToArgvW splits back, the program's name first.
TEST(JobCommandLine, WindowsWordsSplitBackAsTheyWere)
{
    const std::vector<std::string> words = {"trackmint-cli", "merge",    "C:\\My Packs\\",
                                            "a\\\\\"b",      "",         "say \"hi\"",
                                            "Трасса.lvk",    "tab\there"};
    std::string line = QuoteCommandLine(words, CommandShell::Windows);
    // cmd's part: a caret escapes the character after it.
    std::string passed;
    // A caret yields the character after it as plain text; a caret at the very end has nothing to
    // escape and is kept.
    for (size_t i = 0; i < line.size(); ++i)
        passed += line[i] == '^' && i + 1 < line.size() ? line[++i] : line[i];
    int count = 0;
    // The array CommandLineToArgvW returns is freed with LocalFree when split leaves scope.
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> split(
        CommandLineToArgvW(Widen(passed).c_str(), &count), &LocalFree);
    ASSERT_TRUE(split);
    std::vector<std::string> back;
    for (int i = 0; i < count; ++i)
        back.push_back(Narrow(split.get()[i]));
    EXPECT_EQ(back, words);
}
#endif

} // namespace
} // namespace trackmint

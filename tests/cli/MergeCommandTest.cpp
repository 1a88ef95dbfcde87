#include "cli/Cli.h"
#include "runtime/FileLock.h"
#include "tests/merge/MergeFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>

namespace trackmint::testing {
namespace {

const PackSpec PackA = {{{{"A1", "a1 data"}}, {{"A2", "a2"}}, {}}};
const PackSpec PackB = {{{{"B1", "b1"}}, {}, {{"B3", "b3 data"}}}};

class MergeCommand : public MergeFixture
{
protected:
    int RunMerge(std::vector<std::string> args, bool errIsTerminal = false)
    {
        args.insert(args.begin(), {"merge", "--work-base", m_folders.Base});
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, out, err, errIsTerminal);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::string m_out;
    std::string m_err;
};

TEST_F(MergeCommand, WritesExactlyTheOutputItIsGiven)
{
    const std::string a = WritePack("a.lvk", PackA);
    const std::string b = WritePack("b.lvk", PackB);
    const std::string output = OutputPath("all");

    // A terminal, but the merge is too quick for a progress line: only the
    // summary.
    EXPECT_EQ(RunMerge({"-o", output, a, b, a}, true), ExitSuccess);

    EXPECT_EQ(ReadFileBytes(output), BuildPack(Combine({PackA, PackB, PackA})));
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"all"});
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(m_err, "Wrote 6 tracks (3 easy, 2 medium, 1 hard) to " + output + ", 81 bytes\n");

    // Not on a pipe: scripts see nothing more than before.
    EXPECT_EQ(RunMerge({"-o", output, a, b, a}), ExitSuccess);
    EXPECT_EQ(m_err, "");
}

// A merge through work files that waited over a second for their lock shows
// a progress line; the
// summary starts on a line of its own, once the progress line is cleared.
TEST_F(MergeCommand, SummaryFollowsAClearedProgressLine)
{
    const std::string a = WritePack("a.lvk", PackA);
    const std::string output = OutputPath();
    PrepareWorkFolders(m_folders);
    std::optional<FileLock> held = FileLock::TryLock(m_folders.LockFile());
    ASSERT_TRUE(held);
    // Taken before the merge starts, so the merge waits at least this long.
    std::thread other([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.reset();
    });
    const int status = RunMerge({"--work-files", "--wait", "-o", output, a}, true);
    other.join();
    EXPECT_EQ(status, ExitSuccess);
    const std::string summary =
        "Wrote 2 tracks (1 easy, 1 medium, 0 hard) to " + output + ", 35 bytes\n";
    ASSERT_TRUE(m_err.starts_with("waiting for another merge to end...\n\rMerging: ")) << m_err;
    ASSERT_TRUE(m_err.ends_with(summary)) << m_err;
    const std::string progress = m_err.substr(0, m_err.size() - summary.size());
    const size_t clear = progress.find_last_of('\r', progress.size() - 2);
    ASSERT_NE(clear, std::string::npos);
    std::string cleared(progress.size() - clear, ' '); // "\r", spaces, "\r"
    cleared.front() = '\r';
    cleared.back() = '\r';
    EXPECT_EQ(progress.substr(clear), cleared);
}

TEST_F(MergeCommand, ReportsAFailureAndLeavesTheOutputAlone)
{
    const std::string a = WritePack("a.lvk", PackA);
    const std::string missing = PackPath("missing.lvk");
    const std::string output = OutputPath();
    WriteFileBytes(output, "an earlier merge");

    EXPECT_EQ(RunMerge({"-o", output, a, missing}), ExitPackError);

    EXPECT_EQ(m_err, "trackmint-cli: " + missing + ": File not found\n");
    EXPECT_EQ(ReadFileBytes(output), "an earlier merge");
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
}

TEST_F(MergeCommand, ReportsAnUnsafeWorkFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "the per-user temporary folder is private already";
#endif
    std::filesystem::create_directory(m_folders.Base); // as the umask leaves it: open to others
    std::filesystem::permissions(m_folders.Base, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);

    const std::string a = WritePack("a.lvk", PackA);
    EXPECT_EQ(RunMerge({"--work-files", "-o", OutputPath(), a}), ExitPackError);

    EXPECT_EQ(m_err, "trackmint-cli: " + m_folders.Base +
                         ": Work folder has unsafe permissions\n"
                         "trackmint-cli: keep the work files elsewhere with --work-base FOLDER, "
                         "or set TMPDIR to another temporary folder\n");
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));

    // The direct merge has no use for it.
    EXPECT_EQ(RunMerge({"-o", OutputPath(), a}), ExitSuccess);
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(PackA));
}

// Repeats within a pack and across packs, beside tracks that only look alike:
// the same data under another name or at another level, another data under
// the same name.
const PackSpec RepeatsA = {{{{"X", "same"}, {"Y", "y"}, {"X", "same"}}, {{"X", "same"}}, {}}};
const PackSpec RepeatsB = {{{{"X", "same"}, {"Z", "same"}, {"X", "sane"}}, {}, {{"Y", "y"}}}};

TEST_F(MergeCommand, UniqueLeavesOutRepeatsAndSaysHowMany)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    const std::string b = WritePack("b.lvk", RepeatsB);
    const std::string output = OutputPath();

    EXPECT_EQ(RunMerge({"-o", output, "--unique", a, b}), ExitSuccess);

    const PackSpec written = {
        {{{"X", "same"}, {"Y", "y"}, {"Z", "same"}, {"X", "sane"}}, {{"X", "same"}}, {{"Y", "y"}}}};
    EXPECT_EQ(ReadFileBytes(output), BuildPack(written));
    EXPECT_EQ(m_err, "Left out 2 tracks: 0 excluded, 2 repeated\n");
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
}

TEST_F(MergeCommand, ExcludeLeavesOutTheTracksNamedThenRepeats)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    const std::string b = WritePack("b.lvk", RepeatsB);
    const std::string output = OutputPath();

    // Rules before and after the packs; pack 1's first X is left out, so its
    // second one is the first written and pack 2's is its repeat.
    EXPECT_EQ(RunMerge({"-o", output, "--exclude", "1:easy:1-2", a, b, "--exclude", "2:easy:2,3",
                        "--exclude", "1:easy:2", "--unique"}),
              ExitSuccess);

    const PackSpec written = {{{{"X", "same"}}, {{"X", "same"}}, {{"Y", "y"}}}};
    EXPECT_EQ(ReadFileBytes(output), BuildPack(written));
    EXPECT_EQ(m_err, "Left out 5 tracks: 4 excluded, 1 repeated\n");

    EXPECT_EQ(RunMerge({"-o", output, a, "--exclude", "1:medium:1"}), ExitSuccess);
    EXPECT_EQ(ReadFileBytes(output), BuildPack({{RepeatsA[0], {}, {}}}));
    EXPECT_EQ(m_err, "Left out 1 track: 1 excluded, 0 repeated\n");
}

TEST_F(MergeCommand, RefusesRulesThatDoNotFitAndWritesNothing)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    const std::string b = WritePack("b.lvk", RepeatsB);
    const std::string output = OutputPath();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"2:hard", "Not a rule of the form N:LEVEL:RANGES, such as 2:hard:1-3,5"},
        {"two:hard:1", "The pack must be a number from 1"},
        {"2:extreme:1", ""}, // its own text, below
        {"2:hard:1-", "The tracks must be indexes or ranges from 1, such as 1-3,5"},
        {"2:easy:3-1", "The range 3-1 runs backwards"},
        {"3:easy:1", "There are only 2 packs"},
        {"0:easy:1", "Packs are counted from 1"},
        {"1:easy:0", "Tracks are counted from 1"},
        // The pack named as given, too.
        {"1:easy:2-4", "Pack 1 (" + a + ") has only 3 easy tracks"},
        {"2:medium:1", "Pack 2 (" + b + ") has no medium tracks"},
    };
    for (const auto& [rule, text] : rows) {
        EXPECT_EQ(RunMerge({"-o", output, "--exclude", "1:easy:1", "--exclude", rule, a, b}),
                  ExitUsage)
            << rule;
        EXPECT_EQ(m_err, "trackmint-cli: --exclude: '" + rule + "'" +
                             (text.empty() ? " has no level 'extreme'" : ": " + text) +
                             "\nTry 'trackmint-cli merge --help' for more information.\n");
    }
    EXPECT_EQ(RunMerge({"-o", output, a, "--exclude"}), ExitUsage);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(m_folders.Base)); // not even the work folders

    const std::string missing = PackPath("missing.lvk");
    EXPECT_EQ(RunMerge({"-o", output, "--unique", a, missing}), ExitPackError);
    EXPECT_EQ(m_err, "trackmint-cli: " + missing + ": File not found\n");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(MergeCommand, ProgressCountsOnlyTheTracksWritten)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    CollectionState state;
    state.OutputPath = OutputPath();
    int64_t lastTotal = -1;
    BuildMergedPack({a, a}, m_folders, state, [&](int64_t, int64_t total) { lastTotal = total; },
                    {}, {[](size_t pack, TrackLevel level, size_t) {
                        return pack == 1 && level == TrackLevel::Easy;
                    }});
    EXPECT_EQ(lastTotal, 3);
    EXPECT_EQ(ReadFileBytes(state.OutputPath), BuildPack({{RepeatsA[0], {}, {}}}));
}

TEST_F(MergeCommand, NeedsAnOutputAndAtLeastOnePack)
{
    EXPECT_EQ(RunMerge({WritePack("a.lvk", PackA)}), ExitUsage);
    EXPECT_EQ(m_err.rfind("trackmint-cli: merge needs an output: -o OUTPUT\n", 0), 0u) << m_err;
    EXPECT_EQ(RunMerge({"-o", OutputPath()}), ExitUsage);
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

} // namespace
} // namespace trackmint::testing

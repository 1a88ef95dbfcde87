/*
 * Tests for the merge command. RunMerge puts "merge --work-base BASE" in front of the test's
 * arguments, runs RunCli in-process (optionally as if stderr were a terminal), and keeps the
 * captured stdout and stderr. The tests compare written files byte for byte with BuildPack of the
 * expected content, and check the stderr summary and "Left out" lines. They also check that bad
 * rules and arrangements are refused with exact text and leave no output and no work folders.
 * Further tests cover the progress line while a lock is awaited, unsafe work-folder permissions
 * and the size bound. One test calls BuildMergedPack directly to see the progress totals.
 */
#include "cli/Cli.h"
#include "runtime/FileLock.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>

namespace trackmint::testing {
namespace {

// PackA has easy A1, medium A2 and no hard track; PackB has easy B1, no medium track and hard B3.
const PackContent PackA = {{{{"A1", "a1 data"}}, {{"A2", "a2"}}, {}}};
const PackContent PackB = {{{{"B1", "b1"}}, {}, {{"B3", "b3 data"}}}};

class MergeCommand : public MergeFixture
{
protected:
    // errIsTerminal is passed to RunCli as whether stderr is a terminal, which decides whether a
    // summary and progress are printed.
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

    // Packs a, b, a combine to 3 easy (A1, B1, A1), 2 medium (A2, A2) and 1 hard (B3): the 6
    // tracks in the summary.
    EXPECT_EQ(ReadFileBytes(output), BuildPack(Combine({PackA, PackB, PackA})));
    // The output folder holds just "all": no extension is added and no temporary file is left
    // beside it.
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"all"});
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(m_err, "Wrote 6 tracks (3 easy, 2 medium, 1 hard) to " + output + ", 81 bytes\n");

    // Not on a pipe: scripts see nothing more than before.
    EXPECT_EQ(RunMerge({"-o", output, a, b, a}), ExitSuccess);
    // When stderr is not a terminal, a successful merge prints nothing.
    EXPECT_EQ(m_err, "");
}

// A merge through work files that waited over a second for their lock shows
// a progress line; the
// summary starts on a line of its own, once the progress line is cleared.
TEST_F(MergeCommand, SummaryFollowsAClearedProgressLine)
{
    const std::string a = WritePack("a.lvk", PackA);
    const std::string output = OutputPath();
    // Creates the work folders so their lock file can be taken before the merge starts.
    PrepareWorkFolders(m_folders);
    std::optional<FileLock> held = FileLock::TryLock(m_folders.LockFile());
    ASSERT_TRUE(held);
    // Taken before the merge starts, so the merge waits at least this long.
    std::thread other([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.reset();
    });
    // --wait makes the merge wait for the lock that is held.
    const int status = RunMerge({"--work-files", "--wait", "-o", output, a}, true);
    other.join();
    EXPECT_EQ(status, ExitSuccess);
    const std::string summary =
        "Wrote 2 tracks (1 easy, 1 medium, 0 hard) to " + output + ", 35 bytes\n";
    // A waiting line comes first, then progress lines that each start with a carriage return.
    ASSERT_TRUE(m_err.starts_with("waiting for another merge to end...\n\rMerging: ")) << m_err;
    ASSERT_TRUE(m_err.ends_with(summary)) << m_err;
    const std::string progress = m_err.substr(0, m_err.size() - summary.size());
    // The progress text ends in '\r', so the search starts one character earlier to find the '\r'
    // that opens the clearing run.
    const size_t clear = progress.find_last_of('\r', progress.size() - 2);
    ASSERT_NE(clear, std::string::npos);
    // For example, a tail "\r" + five spaces + "\r" is 7 characters; cleared has the same length,
    // with '\r' at both ends.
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
    // Pre-existing content that must survive the failed merge.
    WriteFileBytes(output, "an earlier merge");

    EXPECT_EQ(RunMerge({"-o", output, a, missing}), ExitPackError);

    EXPECT_EQ(m_err, "trackmint-cli: " + missing + ": File not found\n");
    EXPECT_EQ(ReadFileBytes(output), "an earlier merge");
    // No temporary file is left next to out.lvk.
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
}

TEST_F(MergeCommand, ReportsAnUnsafeWorkFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "the per-user temporary folder is private already";
#endif
    // Created with the umask's default mode; adding others_read makes sure it is readable by
    // others.
    std::filesystem::create_directory(m_folders.Base); // as the umask leaves it: open to others
    std::filesystem::permissions(m_folders.Base, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);

    const std::string a = WritePack("a.lvk", PackA);
    EXPECT_EQ(RunMerge({"--work-files", "-o", OutputPath(), a}), ExitPackError);

    // The error names the base, then a second line points to --work-base or TMPDIR.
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
const PackContent RepeatsA = {{{{"X", "same"}, {"Y", "y"}, {"X", "same"}}, {{"X", "same"}}, {}}};
// With RepeatsA, B's first X repeats A's X (same name and data). Z and "sane" differ in name or
// data, and Y sits at another level.
const PackContent RepeatsB = {{{{"X", "same"}, {"Z", "same"}, {"X", "sane"}}, {}, {{"Y", "y"}}}};

TEST_F(MergeCommand, UniqueLeavesOutRepeatsAndSaysHowMany)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    const std::string b = WritePack("b.lvk", RepeatsB);
    const std::string output = OutputPath();

    // Dropped: A's second easy X (a repeat within a) and B's first X (a repeat of a's); 2 in all.
    EXPECT_EQ(RunMerge({"-o", output, "--unique", a, b}), ExitSuccess);

    const PackContent written = {
        {{{"X", "same"}, {"Y", "y"}, {"Z", "same"}, {"X", "sane"}}, {{"X", "same"}}, {{"Y", "y"}}}};
    EXPECT_EQ(ReadFileBytes(output), BuildPack(written));
    EXPECT_EQ(m_err, "Left out 2 tracks: 0 excluded, 2 repeated\n");
    // The work folders are left with no files once the merge ends.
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

    const PackContent written = {{{{"X", "same"}}, {{"X", "same"}}, {{"Y", "y"}}}};
    EXPECT_EQ(ReadFileBytes(output), BuildPack(written));
    EXPECT_EQ(m_err, "Left out 5 tracks: 4 excluded, 1 repeated\n");

    // A single track left out is reported as "1 track".
    EXPECT_EQ(RunMerge({"-o", output, a, "--exclude", "1:medium:1"}), ExitSuccess);
    EXPECT_EQ(ReadFileBytes(output), BuildPack({{RepeatsA[0], {}, {}}}));
    EXPECT_EQ(m_err, "Left out 1 track: 1 excluded, 0 repeated\n");
}

TEST_F(MergeCommand, RefusesRulesThatDoNotFitAndWritesNothing)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    const std::string b = WritePack("b.lvk", RepeatsB);
    const std::string output = OutputPath();
    // Each row is a bad rule and the text expected after the rule. 2:extreme:1 gets its own
    // wording, built below.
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
        // A valid rule comes first, so the error names the second rule that does not fit.
        EXPECT_EQ(RunMerge({"-o", output, "--exclude", "1:easy:1", "--exclude", rule, a, b}),
                  ExitUsage)
            << rule;
        EXPECT_EQ(m_err, "trackmint-cli: --exclude: '" + rule + "'" +
                             (text.empty() ? " has no level 'extreme'" : ": " + text) +
                             "\nTry 'trackmint-cli merge --help' for more information.\n");
    }
    // --exclude with no value after it is also a usage error.
    EXPECT_EQ(RunMerge({"-o", output, a, "--exclude"}), ExitUsage);
    EXPECT_FALSE(std::filesystem::exists(output));
    // Bad rules are refused before the work folders are made.
    EXPECT_FALSE(std::filesystem::exists(m_folders.Base)); // not even the work folders

    const std::string missing = PackPath("missing.lvk");
    // A missing pack is a pack error, not a usage error, and still writes no output.
    EXPECT_EQ(RunMerge({"-o", output, "--unique", a, missing}), ExitPackError);
    EXPECT_EQ(m_err, "trackmint-cli: " + missing + ": File not found\n");
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Two packs to arrange: pack 1 with easy A1 and A2, medium A3 and hard A4;
// pack 2 with easy B1, no medium tracks, and hard B2 and B3.
const PackContent ArrangeA = {{{{"A1", "a1"}, {"A2", "a2"}}, {{"A3", "a3"}}, {{"A4", "a4"}}}};
// Indexes in the rows below are 1-based positions within a pack's level.
const PackContent ArrangeB = {{{{"B1", "b1"}}, {}, {{"B2", "b2"}, {"B3", "b3"}}}};

TEST_F(MergeCommand, EasyMediumAndHardListEveryTrackWrittenInTheirOrder)
{
    const std::string a = WritePack("a.lvk", ArrangeA);
    const std::string b = WritePack("b.lvk", ArrangeB);
    const std::string output = OutputPath();
    const TrackContent A1{"A1", "a1"}, A2{"A2", "a2"}, A3{"A3", "a3"}, A4{"A4", "a4"};
    const TrackContent B1{"B1", "b1"}, B2{"B2", "b2"}, B3{"B3", "b3"};
    struct Row
    {
        std::vector<std::string> args;
        PackContent written;
        std::string err;
    };
    const std::vector<Row> rows = {
        // Options in order, then ranges in the order written; a level not
        // named is empty.
        {{"--easy", "2:hard:2", "--easy", "1:easy"}, {{{B3, A1, A2}, {}, {}}}, ""},
        {{"--hard", "1:easy:2,1-2", "--medium", "2:hard", "--easy", "2:easy:1"},
         {{{B1}, {B2, B3}, {A2, A1, A2}}},
         ""},
        {{"--easy", "2:medium"}, {}, ""},
        // A new name, as the bytes given, wherever the track is written.
        {{"--easy", "1:medium", "--hard", "1:medium", "--rename", "1:medium:1=Canyon = 2"},
         {{{{"Canyon = 2", "a3"}}, {}, {{"Canyon = 2", "a3"}}}},
         ""},
        {{"--easy", "1:easy:1", "--rename", "1:easy:1=\xD0\xA8", "--encoding", "windows-1251"},
         {{{{"\xD8", "a1"}}, {}, {}}},
         ""},
        {{"--easy", "1:easy:1", "--rename", "1:easy:1=\xD0\xA8", "--encoding", "utf-8"},
         {{{{"\xD0\xA8", "a1"}}, {}, {}}},
         ""},
        // Without a list of tracks, names change in the merge as it would be.
        {{"--rename", "2:hard:1=New"}, {{{A1, A2, B1}, {A3}, {A4, {"New", "b2"}, B3}}}, ""},
        {{"--exclude", "1:easy:1", "--rename", "1:easy:2=Z", "--unique"},
         {{{{"Z", "a2"}, B1}, {A3}, {A4, B2, B3}}},
         "Left out 1 track: 1 excluded, 0 repeated\n"},
        // A track listed twice is its own repeat; renamed, it is none.
        {{"--easy", "1:easy:1,1", "--easy", "2:easy", "--hard", "1:easy:1", "--unique"},
         {{{A1, B1}, {}, {A1}}},
         "Left out 1 track: 0 excluded, 1 repeated\n"},
    };
    for (const Row& row : rows) {
        // Labels each failure with the arguments of the row that made it.
        SCOPED_TRACE(::testing::PrintToString(row.args));
        std::vector<std::string> args = {"-o", output, a, b};
        args.insert(args.end(), row.args.begin(), row.args.end());
        EXPECT_EQ(RunMerge(args), ExitSuccess);
        EXPECT_EQ(ReadFileBytes(output), BuildPack(row.written));
        EXPECT_EQ(m_err, row.err);
    }
}

TEST_F(MergeCommand, RefusesArrangementsThatDoNotFitAndWritesNothing)
{
    const std::string a = WritePack("a.lvk", ArrangeA);
    const std::string b = WritePack("b.lvk", ArrangeB);
    const std::string output = OutputPath();
    // Each row is the options and the message expected for them, which quotes the option and its
    // value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"--easy", "1:easy:3"}, "--easy: '1:easy:3': Pack 1 (" + a + ") has only 2 easy tracks"},
        {{"--hard", "3:hard"}, "--hard: '3:hard': There are only 2 packs"},
        {{"--medium", "1:medium:2-1"}, "--medium: '1:medium:2-1': The range 2-1 runs backwards"},
        {{"--easy", "1"},
         "--easy: '1': Not a rule of the form N:LEVEL[:RANGES], such as 2:hard or 1:easy:5,1-3"},
        {{"--easy", "1:hardd"}, "--easy: '1:hardd' has no level 'hardd'"},
        {{"--exclude", "1:easy:1", "--hard", "1:hard"},
         "--exclude cannot be given with --hard: once --easy, --medium or --hard is given, the "
         "merged pack holds only the tracks they list, so leave a track out by not listing it"},
        {{"--rename", "1:easy:1"},
         "--rename: '1:easy:1': Not a rename of the form N:LEVEL:INDEX=NAME, such as "
         "2:hard:3=Canyon"},
        {{"--rename", "1:easy:1-2=X"},
         "--rename: '1:easy:1-2=X': A rename names one track, such as 2:hard:3=Canyon"},
        {{"--rename", "1:easyy:1=X"}, "--rename: '1:easyy:1=X' has no level 'easyy'"},
        {{"--rename", "2:hard:3=X"},
         "--rename: '2:hard:3=X': Pack 2 (" + b + ") has only 2 hard tracks"},
        {{"--easy", "1:easy:1", "--rename", "1:easy:2=X"},
         "--rename: '1:easy:2=X': The merged pack does not hold this track"},
        {{"--exclude", "2:hard:1", "--rename", "2:hard:1=X"},
         "--rename: '2:hard:1=X': The merged pack does not hold this track"},
        {{"--rename", "1:easy:1=X", "--rename", "1:easy:1=Y"},
         "--rename: '1:easy:1=Y': The track is renamed twice"},
        {{"--rename", "1:easy:1=\xD0\x96-\xE2\x82\xAC-\xD0\x96", "--encoding", "koi8-r"},
         "--rename: '1:easy:1=\xD0\x96-\xE2\x82\xAC-\xD0\x96': koi8-r has no '\xE2\x82\xAC'"},
        {{"--rename", "1:easy:1=\xD0\x96\xFF", "--encoding", "cp1252"},
         "--rename: '1:easy:1=\xD0\x96\\xFF': windows-1252 has no '\xD0\x96', '\\xFF'"},
    };
    for (const auto& [options, text] : rows) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> args = {"-o", output, a, b};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(RunMerge(args), ExitUsage);
        EXPECT_EQ(m_err, "trackmint-cli: " + text +
                             "\nTry 'trackmint-cli merge --help' for more information.\n");
    }
    // No row writes output or creates work folders.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(m_folders.Base)); // not even the work folders
}

// The 2 GiB bound counts the tracks as arranged: a 1.2 GiB track (a sparse
// file) fits once, not twice.
TEST_F(MergeCommand, TheSizeBoundCountsATrackListedTwiceTwice)
{
    const std::string big = PackPath("big.lvk");
    // A small pack header for one easy track whose data runs to the file's end; resize_file then
    // pads it out.
    WriteFileBytes(big, Int32BE(1) + Int32BE(18) + "x" + '\0' + Int32BE(0) + Int32BE(0));
    // 1200 << 20 = 1,258,291,200 bytes. Listed twice that is 2,516,582,400, over the 2 GiB bound
    // of 2,147,483,648.
    std::filesystem::resize_file(big, uintmax_t{1200} << 20);
    const std::string output = OutputPath();

    EXPECT_EQ(RunMerge({"-o", output, big, "--easy", "1:easy", "--hard", "1:easy"}), ExitPackError);
    const std::string tooLarge = std::string(IoText::PackTooLarge) + "\n";
    // The merge names its output in the error.
    EXPECT_EQ(m_err, "trackmint-cli: " + output + ": " + tooLarge);
    EXPECT_FALSE(std::filesystem::exists(output));

    // info plans the same merge, and has no output to name.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"info", big, "--easy", "1:easy", "--hard", "1:easy"}, out, err),
              ExitPackError);
    // info has no output, so the message has no path in front of it.
    EXPECT_EQ(err.str(), "trackmint-cli: " + tooLarge);
    // Listed once, the track fits. err is not checked again and still holds the earlier text.
    EXPECT_EQ(RunCli({"info", big, "--hard", "1:easy"}, out, err), ExitSuccess);
}

TEST_F(MergeCommand, ProgressCountsOnlyTheTracksWritten)
{
    const std::string a = WritePack("a.lvk", RepeatsA);
    CollectionState state;
    state.OutputPath = OutputPath();
    int64_t lastTotal = -1;
    // The filter gives true only for easy tracks of pack 1, so only one copy of RepeatsA's three
    // easy tracks is written, out of the eight tracks the two copies hold.
    BuildMergedPack({a, a}, m_folders, state, [&](int64_t, int64_t total) { lastTotal = total; },
                    {}, {[](size_t pack, TrackLevel level, size_t) {
                        return pack == 1 && level == TrackLevel::Easy;
                    }});
    // The last total passed to the progress callback is 3, the count of tracks written.
    EXPECT_EQ(lastTotal, 3);
    EXPECT_EQ(ReadFileBytes(state.OutputPath), BuildPack({{RepeatsA[0], {}, {}}}));
}

TEST_F(MergeCommand, NeedsAnOutputAndAtLeastOnePack)
{
    EXPECT_EQ(RunMerge({WritePack("a.lvk", PackA)}), ExitUsage);
    // The error text must begin with this line; a hint line may follow.
    EXPECT_EQ(m_err.rfind("trackmint-cli: merge needs an output: -o OUTPUT\n", 0), 0u) << m_err;
    // -o with no pack is also a usage error, and nothing is written.
    EXPECT_EQ(RunMerge({"-o", OutputPath()}), ExitUsage);
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

} // namespace
} // namespace trackmint::testing

/*
 * Tests for the CLI's job files, run in-process through RunCli with stdout and stderr captured.
 * The JobCommand fixture writes packs a and b, picks a job path, and keeps the text of the latest
 * run in m_out and m_err, so each Run replaces what the one before it left. Most tests save a
 * command with --save-job and then replay it with --job, checking that merge writes the same bytes
 * and summary, and that info and list print what the direct command line prints. Other tests check
 * how a job records folders and renamed packs, refuses a pack that changed, and reports bad jobs
 * and conflicting options with exact messages.
 */
#include "cli/Cli.h"
#include "state/Job.h"
#include "tests/merge/MergeFixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace trackmint::testing {
namespace {

// The first vector of each pack is easy, the second medium and the third hard. Both packs end
// their hard level with R holding "same", so --unique has a repeat across packs. PackB has no
// medium tracks, which lets a rule name an empty level.
const PackContent PackA = {{{{"A1", "a1 data"}, {"A2", "a2"}}, {{"A3", "a3"}}, {{"R", "same"}}}};
const PackContent PackB = {{{{"B1", "b1"}}, {}, {{"R", "same"}, {"B3", "b3 data"}}}};

class JobCommand : public MergeFixture
{
protected:
    // Every test starts from these two packs. A test that changes a pack rewrites it under the
    // same name, so the paths a saved job holds still point at it.
    JobCommand()
    {
        // As a job gives them back.
        m_a = NativePath(WritePack("a.lvk", PackA));
        m_b = NativePath(WritePack("b.lvk", PackB));
        m_job = NativePath(m_temp.File("all.lvkjob"));
    }

    // Only merge gets --work-base, put right after the command word so the work folders stay under
    // the fixture's base; info and list run with their arguments as given. args must not be empty,
    // since front() is read.
    int Run(std::vector<std::string> args)
    {
        if (args.front() == "merge")
            args.insert(args.begin() + 1, {"--work-base", m_folders.Base});
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::string m_a;
    std::string m_b;
    std::string m_job;
    std::string m_out;
    std::string m_err;
};

// name becomes the instance's name through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct SavedMerge
{
    const char* name;
    std::vector<std::string> options; // with the packs a and b and -o
};

class SavedMerges : public JobCommand, public ::testing::WithParamInterface<SavedMerge>
{
};

// --save-job writes nothing but the job; --job then writes what the command
// line would have, there or where -o says.
TEST_P(SavedMerges, WriteTheBytesOfTheDirectCommand)
{
    // Pack a is listed twice, so "3:..." rules in the rows refer to that second copy of a.
    std::vector<std::string> direct = {"merge", "-o", OutputPath("direct.lvk"), m_a, m_b, m_a};
    direct.insert(direct.end(), GetParam().options.begin(), GetParam().options.end());
    ASSERT_EQ(Run(direct), ExitSuccess) << m_err;
    const std::string expected = ReadFileBytes(OutputPath("direct.lvk"));
    // Kept because the later --job run must print this same summary.
    const std::string summary = m_err;

    std::vector<std::string> save = direct;
    // Index 2 is the -o value. It is replaced before --save-job is inserted at index 1, since that
    // insertion would shift it.
    save[2] = OutputPath("saved.lvk");
    save.insert(save.begin() + 1, {"--save-job", m_job});
    ASSERT_EQ(Run(save), ExitSuccess) << m_err;
    EXPECT_EQ(m_err, "");
    // Saving only writes the job: the merge it describes is not run.
    EXPECT_FALSE(std::filesystem::exists(OutputPath("saved.lvk")));

    // With no -o, the output stored in the job (saved.lvk) is used.
    ASSERT_EQ(Run({"merge", "--job", m_job}), ExitSuccess) << m_err;
    EXPECT_EQ(ReadFileBytes(OutputPath("saved.lvk")), expected);
    EXPECT_EQ(m_err, summary);
    // A -o given beside --job takes the place of the job's output.
    ASSERT_EQ(Run({"merge", "--job", m_job, "-o", OutputPath("elsewhere.lvk")}), ExitSuccess);
    EXPECT_EQ(ReadFileBytes(OutputPath("elsewhere.lvk")), expected);
}

// The rows cover plain merges, exclusions given out of order, --unique, repeated --easy options
// with a rename, a rename given as raw bytes, a rename in a named encoding, and an arrangement
// that lists pack 2's empty medium level.
INSTANTIATE_TEST_SUITE_P(
    JobCommand, SavedMerges,
    ::testing::Values(
        SavedMerge{"Plain", {}},
        SavedMerge{"Excluded",
                   {"--exclude", "1:easy:2", "--exclude", "3:hard:1", "--exclude", "1:easy:1"}},
        SavedMerge{"Unique", {"--unique"}},
        SavedMerge{"ExcludedAndUnique", {"--exclude", "2:hard:2", "--unique"}},
        SavedMerge{"Arranged",
                   {"--easy", "2:hard:2", "--easy", "1:easy:2,1", "--hard", "3:medium", "--easy",
                    "2:hard:2", "--rename", "1:easy:1=New", "--unique"}},
        SavedMerge{"Renamed", {"--rename", "2:hard:1=\xCD\xEE\xE2\xE0\xFF"}},
        SavedMerge{"RenamedInAPage", {"--rename", "3:hard:1=Новая", "--encoding", "windows-1251"}},
        SavedMerge{"ArrangedEmpty", {"--easy", "2:medium"}}),
    [](const ::testing::TestParamInfo<SavedMerge>& row) { return std::string(row.param.name); });

TEST_F(JobCommand, AFolderIsSavedAsThePacksInIt)
{
    // PackPath("") names the folder holding the packs. The job stores the two pack files found in
    // it, not the folder.
    ASSERT_EQ(Run({"merge", "--save-job", m_job, "-o", OutputPath(), PackPath("")}), ExitSuccess);
    const Job job = ReadJob(m_job);
    ASSERT_EQ(job.Packs.size(), 2u);
    EXPECT_EQ(job.Packs[0].Path, m_a);
    EXPECT_EQ(job.Packs[1].Path, m_b);
}

// A name written in a page is kept as its bytes, and the pack's names are
// shown in that page from then on.
TEST_F(JobCommand, ANewNameInAPageKeepsItsBytesAndThePage)
{
    // Renames pack 2's first hard track (B's R) and gives the encoding that the name's text is
    // turned into.
    ASSERT_EQ(Run({"merge", "--save-job", m_job, m_a, m_b, "--rename", "2:hard:1=Новая",
                   "--encoding", "windows-1251"}),
              ExitSuccess)
        << m_err;
    const Job job = ReadJob(m_job);
    ASSERT_TRUE(job.Arrangement);
    // The stored rename holds the encoded byte string, not the UTF-8 text typed. Its pack number
    // stays 1-based.
    EXPECT_EQ(job.Arrangement->Renames,
              (std::vector<JobRename>{{{2, TrackLevel::Hard, 1}, "\xCD\xEE\xE2\xE0\xFF"}}));
    // Only the renamed pack records the encoding; pack 1 does not.
    EXPECT_EQ(job.Packs[1].NamesIn, "windows-1251");
    EXPECT_NE(job.Packs[0].NamesIn, "windows-1251");
}

// info and list show what the job would write, as they show the merge of
// the same command line.
TEST_F(JobCommand, InfoAndListShowWhatTheDirectCommandShows)
{
    // One choice of tracks (exclusion and unique) and one arrangement with a raw-byte rename. The
    // job is saved again for each.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--exclude", "1:easy:1", "--unique"},
          std::vector<std::string>{"--hard", "2:hard:2,1", "--easy", "1:medium", "--rename",
                                   "1:medium:1=\xCD\xEE"}}) {
        std::vector<std::string> save = {"merge", "--save-job", m_job, m_a, m_b};
        save.insert(save.end(), options.begin(), options.end());
        ASSERT_EQ(Run(save), ExitSuccess) << m_err;
        for (const std::string command : {"info", "list"}) {
            std::vector<std::string> direct = {command, m_a, m_b};
            direct.insert(direct.end(), options.begin(), options.end());
            ASSERT_EQ(Run(direct), ExitSuccess) << m_err;
            // Copied before the next Run replaces m_out.
            const std::string expected = m_out;
            ASSERT_EQ(Run({command, "--job", m_job}), ExitSuccess) << m_err;
            EXPECT_EQ(m_out, expected) << command;
        }
    }
}

// A pack that changed is refused, naming it, unless --refresh takes it as it
// is; one whose levels no longer fit what the job left out is refused even so.
TEST_F(JobCommand, AChangedPackIsRefusedUnlessRefreshed)
{
    // The exclusion gives the job a choice of tracks that a later --refresh must still be able to
    // apply.
    ASSERT_EQ(
        Run({"merge", "--save-job", m_job, "-o", OutputPath(), m_a, m_b, "--exclude", "2:hard:1"}),
        ExitSuccess);
    PackContent changed = PackA;
    // Changes the data of a's first easy track, so the file no longer matches what the job
    // recorded.
    changed[0][0].data = "other data";
    WritePack("a.lvk", changed);
    for (const char* command : {"merge", "info", "list"}) {
        // All three commands refuse the job the same way and name both the job and the changed
        // pack.
        EXPECT_EQ(Run({command, "--job", m_job}), ExitPackError) << command;
        EXPECT_EQ(m_err,
                  "trackmint-cli: " + m_job + ": " + m_a +
                      " changed since the job was saved (--refresh takes it as it is now)\n");
    }
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));

    ASSERT_EQ(Run({"merge", "--job", m_job, "--refresh"}), ExitSuccess) << m_err;
    // The refreshed merge uses a's new data. The saved exclusion 2:hard:1 still drops B's R, so
    // hard keeps a's R and then B3.
    const PackContent expected = {{{{"A1", "other data"}, {"A2", "a2"}, {"B1", "b1"}},
                                   {{"A3", "a3"}},
                                   {{"R", "same"}, {"B3", "b3 data"}}}};
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(expected));

    PackContent grown = PackB;
    // B now has three hard tracks, so even --refresh is refused.
    grown[2].push_back({"B4", "b4"});
    WritePack("b.lvk", grown);
    EXPECT_EQ(Run({"merge", "--job", m_job, "--refresh"}), ExitPackError);
    EXPECT_EQ(m_err, "trackmint-cli: " + m_job + ": " + m_b +
                         " changed, and its levels no longer hold the tracks the job chose\n");
}

TEST_F(JobCommand, JobsThatCannotBeMergedSayWhy)
{
    // Saved without -o, so the job holds no output.
    ASSERT_EQ(Run({"merge", "--save-job", m_job, m_a, m_b}), ExitSuccess) << m_err;
    // No output in the job, none given.
    EXPECT_EQ(Run({"merge", "--job", m_job}), ExitUsage);
    EXPECT_EQ(m_err, "trackmint-cli: merge needs an output: the job has none, so give -o "
                     "OUTPUT\nTry 'trackmint-cli merge --help' for more information.\n");

    std::filesystem::remove(m_b);
    EXPECT_EQ(Run({"merge", "--job", m_job, "-o", OutputPath()}), ExitPackError);
    // A missing pack is named by its own path, not the job's.
    EXPECT_EQ(m_err, "trackmint-cli: " + m_b + ": File not found\n");

    // A job with a version and one pack entry that lacks its path.
    WriteFileBytes(m_job, "{\"trackmint_job\":1,\"packs\":[{}]}");
    EXPECT_EQ(Run({"info", "--json", "--job", m_job}), ExitPackError);
    EXPECT_EQ(m_err, "trackmint-cli: " + m_job + ": Damaged job: packs[0].path is missing\n");
    // The failure leaves stdout empty even with --json.
    EXPECT_EQ(m_out, "");
}

// An error of a file names it, as every error of the command line does.
TEST_F(JobCommand, AJobThatCannotBeWrittenNamesItsFile)
{
    const std::string folder = NativePath(m_temp.File("missing"));
    // The job's folder does not exist, so it cannot be written; the error message must start with
    // that folder's path.
    EXPECT_EQ(Run({"merge", "--save-job", NativePath(m_temp.File("missing/all.lvkjob")), m_a}),
              ExitPackError);
    EXPECT_TRUE(m_err.starts_with("trackmint-cli: " + folder)) << m_err;
}

struct UsageCase
{
    const char* name;
    std::vector<std::string> args;
    std::string error;
};

class JobUsage : public JobCommand, public ::testing::WithParamInterface<UsageCase>
{
};

// "A" stands for the pack a.
TEST_P(JobUsage, IsAUsageErrorThatSaysWhy)
{
    std::vector<std::string> args = GetParam().args;
    // Only SaveABadRule uses "A". The other rows name files that do not exist and still get usage
    // errors, so these checks come before any file is read.
    std::replace(args.begin(), args.end(), std::string("A"), m_a);
    EXPECT_EQ(Run(args), ExitUsage);
    // Only the first line is compared, since a usage error may add a hint line after it.
    EXPECT_EQ(m_err.substr(0, m_err.find('\n')), "trackmint-cli: " + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    JobCommand, JobUsage,
    ::testing::Values(
        UsageCase{"PacksBesideAJob",
                  {"merge", "--job", "j.lvkjob", "a.lvk"},
                  "--job takes no packs: the job lists them"},
        UsageCase{"ExcludeBesideAJob",
                  {"merge", "--job", "j.lvkjob", "--exclude", "1:easy:1"},
                  "--exclude cannot be given with --job, which says what to merge"},
        UsageCase{"SaveAndRun",
                  {"merge", "--job", "j.lvkjob", "--save-job", "k.lvkjob"},
                  "--job and --save-job cannot be given together"},
        UsageCase{"RefreshAlone", {"info", "--refresh", "a.lvk"}, "--refresh goes with --job"},
        UsageCase{"SaveWithoutPacks",
                  {"merge", "--save-job", "j.lvkjob"},
                  "merge needs a pack: merge PACK..."},
        UsageCase{"SaveABadRule",
                  {"merge", "--save-job", "j.lvkjob", "A", "--exclude", "2:easy:1"},
                  "--exclude: '2:easy:1': There is only 1 pack"}),
    [](const ::testing::TestParamInfo<UsageCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace trackmint::testing

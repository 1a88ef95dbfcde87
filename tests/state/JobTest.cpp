/*
 * Checks that a Job made from a CollectionState with JobOf, saved with SaveJob and read back with
 * ReadJob equals the original. It also checks that LoadJobPacks followed by ListJob rebuilds the
 * same list. JobFiles lays out packs in a temporary folder: one below the job's folder, one
 * elsewhere and, on POSIX, one whose name is no UTF-8. Further tests reopen a job whose packs
 * changed or vanished. A parameterised suite writes malformed, oversized or misleading job files
 * and expects each to fail with a JobError naming the job, with an exact text.
 */
#include "state/Job.h"

#include "runtime/IoError.h"
#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::NativePath;
using testing::PackContent;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Each PackContent lists easy, medium and hard tracks as name and data. PackA has three easy
// tracks and one medium, and PackB has one easy track and two hard.
const PackContent PackA = {{{{"a1", "1111"}, {"a2", "22"}, {"a3", "3"}}, {{"a4", "44"}}, {}}};
const PackContent PackB = {{{{"b1", "x"}}, {}, {{"b2", "yy"}, {"b3", "zzz"}}}};
// Windows-1251 names, shown in their page.
const PackContent PackC = {{{}, {{"\xD2\xF0\xE0\xF1\xF1\xE0", "c"}}, {}}};

// Gives a listed pack's choice in the same ranges a Job stores, so it compares directly with a
// job's LeftOut.
PerLevel<std::vector<JobRange>> LeftOutOf(const ListedPack& pack)
{
    return LeftOutRanges(pack.Keep);
}

struct JobFiles
{
    TempFolder temp;
    // Declared after temp, so it is initialised from an existing folder; swapping the two members
    // would read temp before it is built.
    std::string jobPath = NativePath(temp.File("lists/mine.lvkjob"));

    // The folders must exist before the packs are written into them.
    JobFiles()
    {
        std::filesystem::create_directories(temp.File("lists/packs"));
        std::filesystem::create_directories(temp.File("elsewhere"));
        WriteFileBytes(A(), BuildPack(PackA));
        WriteFileBytes(B(), BuildPack(PackB));
        WriteFileBytes(C(), BuildPack(PackC));
    }

    std::string A() const { return NativePath(temp.File("lists/packs/a.lvk")); }
    std::string B() const { return NativePath(temp.File("elsewhere/b.lvk")); }
#ifdef _WIN32
    std::string C() const
    {
        return NativePath(temp.File("lists/packs/c.lvk"));
    }
#else
    // A name that is no UTF-8, as POSIX allows.
    std::string C() const
    {
        // Returned without NativePath, so the name's bytes reach the file system untouched.
        return temp.File("lists/packs/c\xE9.lvk");
    }
#endif

    // A list with every part a job keeps: choices, pages, repeats left out,
    // an arrangement with new names and an output.
    CollectionState List() const
    {
        // Four packs in order: A, B, C, then A again. Indices 0 and 3 name the same file but carry
        // different choices.
        CollectionState state;
        state.Add(A());
        state.Add(B());
        state.Add(C());
        state.Add(A()); // twice, with another choice
        TrackKeep keep = state.Pack(0).Keep;
        // Keep is indexed [level][track], so pack 0 leaves out easy tracks 1 and 2 and medium
        // track 1.
        keep[0][0] = keep[0][1] = false;
        keep[1][0] = false;
        EXPECT_TRUE(state.SetChoice(0, keep));
        keep = state.Pack(3).Keep;
        // The second copy of A leaves out only easy track 3, so the two listings of one file stay
        // distinct in the job.
        keep[0][2] = false;
        EXPECT_TRUE(state.SetChoice(3, keep));
        EXPECT_TRUE(state.SetNamesIn(1, "koi8-r"));
        EXPECT_TRUE(state.SetNamesIn(2, "windows-1251"));
        state.SetLeaveOutRepeats(true);
        state.OutputPath = NativePath(temp.File("out/all.lvk"));
        return state;
    }

    // Entries use 1-based pack numbers. 2:hard:2 is B's b3, 3:medium:1 is C's only track, and
    // 4:easy:1 is the second A. 2:hard:2 appears twice, so repeats are kept.
    static JobArrangement Arrangement()
    {
        JobArrangement arrangement;
        arrangement.Levels[0] = {
            {2, TrackLevel::Hard, 2}, {1, TrackLevel::Easy, 3}, {2, TrackLevel::Hard, 2}};
        arrangement.Levels[2] = {{3, TrackLevel::Medium, 1}, {4, TrackLevel::Easy, 1}};
        arrangement.Renames = {{{3, TrackLevel::Medium, 1}, "\xCD\xEE\xE2\xE0\xFF"},
                               {{2, TrackLevel::Hard, 2}, std::string("new \x01 name")}};
        return arrangement;
    }
};

TEST(Job, EveryPartComesBackThroughTheFile)
{
    const JobFiles files;
    const CollectionState state = files.List();
    // Expected below: paths relative to the job's folder and, for names, the bytes beside the text
    // their page shows.
    const Job job = JobOf(state, JobFiles::Arrangement());
    SaveJob(job, files.jobPath);

    const std::string text = ReadFileBytes(files.jobPath);
    // Relative to the job's folder, where they are below it and where not.
    EXPECT_NE(text.find("\"path\": \"packs/a.lvk\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"path\": \"../elsewhere/b.lvk\""), std::string::npos) << text;
#ifndef _WIN32
    // The POSIX pack name is no UTF-8, so it is stored as hex bytes under path_hex.
    EXPECT_NE(text.find("\"path_hex\": \"7061636B732F63E92E6C766B\""), std::string::npos) << text;
#endif
    EXPECT_NE(text.find("\"output\": \"../out/all.lvk\""), std::string::npos) << text;
    // A new name's bytes, and beside them the name as its pack's page shows it.
    EXPECT_NE(text.find("\"name\": \"Новая\""), std::string::npos) << text;
    // name shows the rename as text in its pack's windows-1251 page, while name_hex keeps the
    // exact bytes that are read back.
    EXPECT_NE(text.find("\"name_hex\": \"CDEEE2E0FF\""), std::string::npos) << text;

    const Job read = ReadJob(files.jobPath);
    EXPECT_EQ(read, job);
    ASSERT_EQ(read.Packs.size(), 4u);
    // Relative paths are resolved against the job's folder and come back in native form, equal to
    // the paths first added.
    EXPECT_EQ(read.Packs[0].Path, files.A());
    EXPECT_EQ(read.Packs[2].Path, files.C());
    EXPECT_EQ(read.Packs[2].NamesIn, "windows-1251");

    CollectionState opened;
    // Packs are loaded from disk, then listed into opened, which starts empty.
    const ListedJob listed = ListJob(read, LoadJobPacks(read, files.jobPath), opened);
    EXPECT_TRUE(listed.Missing.empty());
    EXPECT_TRUE(listed.Changed.empty());
    EXPECT_EQ(listed.Arrangement, job.Arrangement);
    ASSERT_EQ(opened.Count(), state.Count());
    for (size_t i = 0; i < state.Count(); ++i) {
        EXPECT_EQ(opened.Pack(i).Tracks->Path, state.Pack(i).Tracks->Path);
        EXPECT_EQ(opened.Pack(i).Keep, state.Pack(i).Keep) << i;
        EXPECT_EQ(opened.Pack(i).NamesIn, state.Pack(i).NamesIn) << i;
    }
    EXPECT_TRUE(opened.LeaveOutRepeats());
    EXPECT_EQ(opened.OutputPath, state.OutputPath);
    // Listing and rebuilding the job gives back the job first saved, so nothing is lost on either
    // leg.
    EXPECT_EQ(JobOf(opened, listed.Arrangement), job);
}

TEST(Job, AListWithNothingChosenKeepsNoArrangementAndNoOutput)
{
    const JobFiles files;
    CollectionState state;
    state.Add(files.A());
    // Without an arrangement, with no output and without the repeat flag, the file round-trips to
    // the same empty defaults.
    SaveJob(JobOf(state), files.jobPath);
    const Job read = ReadJob(files.jobPath);
    EXPECT_FALSE(read.Arrangement);
    EXPECT_EQ(read.Output, "");
    EXPECT_FALSE(read.LeaveOutRepeats);
    EXPECT_EQ(read, JobOf(state));
}

// A pack changed since: shown as changed, its choice kept where it still
// fits its tracks; one missing is named and the rest are listed, the
// arrangement renumbered over them.
TEST(Job, ChangedAndMissingPacksOpenAsFarAsTheyCan)
{
    const JobFiles files;
    const Job job = JobOf(files.List(), JobFiles::Arrangement());
    SaveJob(job, files.jobPath);

    // Only the first track's data grows, so the track counts stay; the pack shows as changed and
    // its choice still applies.
    PackContent longer = PackA; // the same tracks, other data
    longer[0][0].data = "1111111";
    WriteFileBytes(files.A(), BuildPack(longer));
    // A medium track is added, so B's shape no longer matches: it opens as changed with everything
    // kept.
    PackContent grown = PackB; // another track
    grown[1].push_back({"b4", "w"});
    WriteFileBytes(files.B(), BuildPack(grown));
    std::filesystem::remove(files.C());

    const Job read = ReadJob(files.jobPath);
    CollectionState opened;
    const ListedJob listed = ListJob(read, LoadJobPacks(read, files.jobPath), opened);
    // Only C is missing, and it is reported with its resolved path and the file-not-found text.
    ASSERT_EQ(listed.Missing.size(), 1u);
    EXPECT_EQ(listed.Missing[0].Path, files.C());
    EXPECT_EQ(listed.Missing[0].Error, IoText::FileNotFound);
    ASSERT_EQ(opened.Count(), 3u);
    // All three opened packs count as changed, the second A too, since it is the same file as the
    // first.
    EXPECT_EQ(listed.Changed, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(LeftOutOf(opened.Pack(0)), job.Packs[0].LeftOut);
    EXPECT_EQ(LeftOutOf(opened.Pack(1)), (PerLevel<std::vector<JobRange>>{}));
    // Opened pack 2 is the job's fourth pack, the second A, after C dropped out.
    EXPECT_EQ(LeftOutOf(opened.Pack(2)), job.Packs[3].LeftOut);

    // What named b (changed shape) or c (gone) is out; the second a is now 3.
    JobArrangement expected;
    expected.Levels[0] = {{1, TrackLevel::Easy, 3}};
    expected.Levels[2] = {{3, TrackLevel::Easy, 1}};
    EXPECT_EQ(listed.Arrangement, expected);
}

struct HostileJob
{
    const char* name;
    // Writes the job at path, inside folder.
    std::function<void(const std::string& path, const std::string& folder)> write;
    std::string error;
};

// A well-formed pack entry with stamp fields of 1 and no tracks at any level, so only the part
// under test is wrong.
std::string PackMember(const std::string& path)
{
    return R"({"path":")" + path +
           R"(","stamp":{"size":1,"modified":1,"changed":1,"device":1,"inode":1},"tracks":{"easy":0,"medium":0,"hard":0}})";
}

// Wraps pack entries in a version-1 job; rest goes after the packs array and must start with its
// own comma.
std::string JobWith(const std::string& packs, const std::string& rest = "")
{
    return R"({"trackmint_job":1,"packs":[)" + packs + "]" + rest + "}";
}

void Write(const std::string& path, const std::string& text)
{
    WriteFileBytes(path, text);
}

class HostileJobs : public ::testing::TestWithParam<HostileJob>
{
};

// Each is refused whole, naming the job, and lists nothing.
TEST_P(HostileJobs, AreRefusedWithAClearErrorAndListNothing)
{
    const TempFolder temp;
    const std::string path = temp.File("bad.lvkjob");
    GetParam().write(path, temp.Path());
    CollectionState state;
    try {
        const Job job = ReadJob(path);
        ListJob(job, LoadJobPacks(job, path), state);
        FAIL() << "opened";
    } catch (const JobError& error) {
        EXPECT_EQ(error.Path(), path);
        std::string expected = GetParam().error;
        // "FOLDER" is six characters long; it is replaced by the temporary folder and the text
        // made native, so the error's path matches the host's form.
        if (const size_t at = expected.find("FOLDER"); at != std::string::npos)
            expected = NativePath(expected.replace(at, 6, temp.Path()));
        EXPECT_EQ(error.Text(), expected);
    }
    // Whether ReadJob or a later step fails, no pack may reach the state.
    EXPECT_EQ(state.Count(), 0u);
}

// Ten MiB of one letter: twice over it passes the 16 MiB file limit, and once as name_hex it
// passes the 4096-byte name limit while the file stays below 16 MiB.
const std::string Big(10 * 1024 * 1024, 'A');

std::vector<HostileJob> HostileJobCases()
{
    std::vector<HostileJob> cases = {
        HostileJob{"NotJson",
                   [](auto& path, auto&) {
                       Write(path, "\x7F"
                                   "ELF\x02\x01");
                   },
                   "Not a job file: it is no JSON (at byte 1)"},
        HostileJob{"CutShort", [](auto& path, auto&) { Write(path, R"({"trackmint_job":1,"pa)"); },
                   "Not a job file: it is no JSON (at byte 23)"},
        HostileJob{"HugeNumber",
                   [](auto& path, auto&) { Write(path, R"({"trackmint_job":1e400})"); },
                   "Not a job file: it holds a number too large for any job"},
        HostileJob{"OtherJson", [](auto& path, auto&) { Write(path, R"({"packs":[]})"); },
                   "Not a job file: it has no \"trackmint_job\" version"},
        HostileJob{"NewerVersion",
                   [](auto& path, auto&) { Write(path, R"({"trackmint_job":2,"packs":[]})"); },
                   "Job version 2 is not known; this program reads version 1"},
        HostileJob{"NoPacks", [](auto& path, auto&) { Write(path, R"({"trackmint_job":1})"); },
                   "Damaged job: packs is missing"},
        HostileJob{
            "NoStamp",
            [](auto& path, auto&) { Write(path, JobWith(R"({"path":"a.lvk","tracks":{}})")); },
            "Damaged job: packs[0].stamp is missing"},
        HostileJob{"TextForANumber",
                   [](auto& path, auto&) {
                       Write(path,
                             JobWith(R"({"path":"a.lvk","stamp":{"size":"1","modified":1}})"));
                   },
                   "Damaged job: packs[0].stamp.size must be a whole number"},
        HostileJob{
            "TrackBeyondThePack",
            [](auto& path, auto&) {
                // PackMember lists no easy tracks, so any easy index is beyond the pack.
                Write(path,
                      JobWith(PackMember("a.lvk"),
                              R"(,"arrangement":{"easy":[{"pack":1,"level":"easy","index":1}]})"));
            },
            "Damaged job: arrangement.easy[0].index is out of range"},
        HostileJob{"ManyPacks",
                   [](auto& path, auto&) {
                       // 100000 copies against a limit of 10000, so the count check is reached
                       // whatever else is parsed.
                       const std::string one = PackMember("a.lvk");
                       std::string packs = one;
                       for (int i = 1; i < 100000; ++i) {
                           packs += ',';
                           packs += one;
                       }
                       Write(path, JobWith(packs));
                   },
                   "Job lists more than 10000 packs, the most a job holds"},
        HostileJob{
            "LongName",
            [](auto& path, auto&) {
                // This pack has one easy track, so the rename names a real track and only its
                // length is wrong.
                Write(
                    path,
                    JobWith(
                        R"({"path":"a.lvk","stamp":{"size":1,"modified":1,"changed":1,"device":1,"inode":1},"tracks":{"easy":1,"medium":0,"hard":0}})",
                        R"(,"arrangement":{"renames":[{"pack":1,"level":"easy","index":1,"name_hex":")" +
                            Big + R"("}]})"));
            },
            "Damaged job: arrangement.renames[0].name_hex is longer than 4096 bytes"},
        HostileJob{"HugeFile", [](auto& path, auto&) { Write(path, Big + Big); },
                   "Job file is larger than 16 MiB, more than any job needs"},
        HostileJob{"DeeplyNested", [](auto& path, auto&) { Write(path, std::string(100000, '[')); },
                   "Not a job file: its JSON is nested deeper than a job's"},
        HostileJob{"JobIsAFolder",
                   [](auto& path, auto&) { std::filesystem::create_directory(path); },
                   "Not a job file: it is no regular file"},
        HostileJob{"PackIsAFolder",
                   [](auto& path, auto& folder) {
                       // a.lvk is a real pack, so pack 1 passes and the error names pack 2, the
                       // folder.
                       Write(folder + "/a.lvk", BuildPack({}));
                       std::filesystem::create_directory(folder + "/sub");
                       Write(path, JobWith(PackMember("a.lvk") + "," + PackMember("sub")));
                   },
                   "Job names FOLDER/sub as pack 2, and it is no regular file (a folder or a "
                   "device)"},
    };
#ifndef _WIN32
    cases.push_back({"PackIsADevice",
                     [](auto& path, auto&) { Write(path, JobWith(PackMember("/dev/null"))); },
                     "Job names /dev/null as pack 1, and it is no regular file (a folder or a "
                     "device)"});
#endif
    return cases;
}

// Each case's name becomes its test's suffix.
INSTANTIATE_TEST_SUITE_P(Job, HostileJobs, ::testing::ValuesIn(HostileJobCases()),
                         [](const ::testing::TestParamInfo<HostileJob>& row) {
                             return row.param.name;
                         });

} // namespace
} // namespace trackmint

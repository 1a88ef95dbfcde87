// Whichever way a merge fails, an existing output stays exactly as it was,
// the packs are untouched, nothing is left beside the output, the error says
// what went wrong, and the next merge works.

#include "runtime/Faults.h"
#include "runtime/FileLock.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <cerrno>
#include <cstring>
#include <stop_token>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <tuple>

namespace trackmint::testing {
namespace {

namespace fs = std::filesystem;

const PackContent PackA = {{{{"A1", "a1 data"}, {"A2", "a2"}}, {{"A3", ""}}, {{"A4", "a4"}}}};
const PackContent PackB = {{{{"B1", "b1"}}, {}, {{"B3", "b3 data"}}}};
const std::string OldOutput = BuildPack({{{{"old", "previous merge"}}, {}, {}}});

class NothingLostFixture : public MergeFixture
{
protected:
    using Snapshot = std::map<std::string, std::string>;

    NothingLostFixture()
    {
        m_packs = {WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)};
        WriteFileBytes(OutputPath(), OldOutput);
    }

    // Every file of the packs' and the output's folders, with its bytes.
    Snapshot TakeSnapshot() const
    {
        Snapshot files;
        for (const char* folder : {"packs", "out"})
            for (const std::string& name : NamesIn(m_temp.File(folder))) {
                const std::string path = m_temp.File(std::string(folder) + "/" + name);
                files[path] = fs::is_directory(path)      ? "(folder)"
                              : fs::is_regular_file(path) ? ReadFileBytes(path)
                                                          : "(special)";
            }
        return files;
    }

    void ExpectNextMergeWorks()
    {
        ASSERT_NO_THROW(Merge(m_packs, OutputPath()));
        EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(Combine({PackA, PackB})));
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    }

    std::vector<std::string> m_packs;
    std::optional<FileLock> m_lock;
};

struct Failure
{
    std::vector<std::string> packs;
    std::string output;
    std::string text;
    std::string path;
    std::function<void()> undo = [] {};
};

class NothingLost;

struct FailureCase
{
    const char* name;
    std::function<Failure(NothingLost&)> arrange;
    bool ofTheWorkFolder = false; // the direct merge has none, and goes through
};

std::ostream& operator<<(std::ostream& out, const FailureCase& row)
{
    return out << row.name;
}

class NothingLost : public NothingLostFixture,
                    public ::testing::WithParamInterface<std::tuple<FailureCase, MergeMethod>>
{
public:
    // Let the table's rows reach the fixture's helpers.
    using NothingLostFixture::m_folders;
    using NothingLostFixture::m_lock;
    using NothingLostFixture::m_packs;
    using NothingLostFixture::m_temp;
    using NothingLostFixture::OutputPath;
    using NothingLostFixture::PackPath;
    using NothingLostFixture::WritePack;
};

const FailureCase FailureCases[] = {
    {"MissingPack",
     [](NothingLost& t) {
         const std::string missing = t.PackPath("missing.lvk");
         return Failure{{t.m_packs[0], missing}, t.OutputPath(), "File not found", missing};
     }},
    {"NameCutByTheEndOfThePack",
     [](NothingLost& t) {
         const std::string cut = t.WritePack("cut.lvk", Int32BE(1) + Int32BE(0) + "abc");
         return Failure{{t.m_packs[0], cut}, t.OutputPath(), "Read beyond end of file", cut};
     }},
    {"BlockPastTheEndOfThePack",
     [](NothingLost& t) {
         const std::string bad = t.WritePack("bad.lvk", Int32BE(1) + Int32BE(100) + "x" + '\0' +
                                                            Int32BE(0) + Int32BE(0) + "data");
         return Failure{
             {t.m_packs[0], bad}, t.OutputPath(), "Read beyond end of file (easy track 1)", bad};
     }},
    {"BlockEndingBeforeItBegins",
     [](NothingLost& t) {
         const std::string bad =
             t.WritePack("bad.lvk", Int32BE(2) + Int32BE(26) + "x" + '\0' + Int32BE(24) + "y" +
                                        '\0' + Int32BE(0) + Int32BE(0) + "data");
         // The offsets descend: the first block ends before it begins.
         return Failure{
             {t.m_packs[0], bad}, t.OutputPath(), "Read beyond end of file (easy track 1)", bad};
     }},
    {"MergeTooLargeForTheFormat",
     [](NothingLost& t) {
         // Sparse: a header and then nothing stored up to 2 GiB.
         fs::create_directory(t.m_temp.File("big"));
         const std::string huge = t.m_temp.File("big/huge.lvk");
         WriteFileBytes(huge, Int32BE(1) + Int32BE(18) + "h" + '\0' + Int32BE(0) + Int32BE(0));
         fs::resize_file(huge, uintmax_t{1} << 31);
         return Failure{{t.m_packs[0], huge},
                        t.OutputPath(),
                        std::string(MergeText::TooLarge),
                        t.OutputPath()};
     }},
    {"OutputFolderMissing",
     [](NothingLost& t) {
         const std::string output = t.OutputPath("missing/out.lvk");
         return Failure{t.m_packs, output, "Path not found", output};
     }},
    {"OutputIsAFolder",
     [](NothingLost& t) {
         const std::string output = t.OutputPath("folder.lvk");
         fs::create_directory(output);
         return Failure{t.m_packs, output, std::string(IoText::OutputNotAFile), output};
     }},
#ifndef _WIN32
    {"OutputIsAFifo",
     [](NothingLost& t) {
         const std::string output = t.OutputPath("fifo.lvk");
         EXPECT_EQ(::mkfifo(output.c_str(), 0600), 0);
         return Failure{t.m_packs, output, std::string(IoText::OutputNotAFile), output,
                        [output] { EXPECT_TRUE(fs::is_fifo(output)); }};
     }},
    {"OutputIsADevice",
     [](NothingLost&) {
         return Failure{{}, "/dev/null", std::string(IoText::OutputNotAFile), "/dev/null", [] {
                            EXPECT_TRUE(fs::is_character_file("/dev/null"));
                        }};
     }},
#endif
#ifndef _WIN32
    {"WorkFolderOpenToOthers",
     [](NothingLost& t) {
         PrepareWorkFolders(t.m_folders);
         fs::permissions(t.m_folders.Base, fs::perms::group_read | fs::perms::group_exec,
                         fs::perm_options::add);
         const std::string base = t.m_folders.Base;
         return Failure{t.m_packs, t.OutputPath(), std::string(WorkFolderText::Unsafe), base,
                        [base] { fs::permissions(base, fs::perms::owner_all); }};
     },
     true},
#endif
    {"SecondMergeWhileOneHoldsTheLock",
     [](NothingLost& t) {
         PrepareWorkFolders(t.m_folders);
         t.m_lock = FileLock::TryLock(t.m_folders.LockFile());
         return Failure{t.m_packs, t.OutputPath(), std::string(MergeText::Busy),
                        t.m_folders.WorkRoot, [&t] { t.m_lock.reset(); }};
     },
     true},
};

TEST_P(NothingLost, WhenAMergeFails)
{
    const auto& [row, method] = GetParam();
    m_method = method;
    const Failure failure = row.arrange(*this);
    if (row.ofTheWorkFolder && method == MergeMethod::Direct) {
        // Neither a work folder nor a lock: the direct merge goes through.
        ASSERT_NO_THROW(Merge(failure.packs, failure.output));
        EXPECT_EQ(ReadFileBytes(failure.output), BuildPack(Combine({PackA, PackB})));
        failure.undo();
        return;
    }
    const Snapshot before = TakeSnapshot();

    try {
        Merge(failure.packs, failure.output);
        FAIL() << "the merge succeeded";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Text(), failure.text);
        EXPECT_EQ(error.Path(), failure.path);
    }

    EXPECT_EQ(TakeSnapshot(), before);
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    failure.undo();
    ExpectNextMergeWorks();
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingLost,
                         ::testing::Combine(::testing::ValuesIn(FailureCases),
                                            ::testing::ValuesIn(MergeMethods)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    MethodName(std::get<1>(test.param));
                         });

// How an I/O call is made to fail: with which of the run time's errors, and
// whether only that call fails or every one after it too (a disk that stays
// full, a folder whose permissions stay taken away).
struct SweepMode
{
    const char* name;
    int errorNumber;
    bool fromThereOn;
};

std::ostream& operator<<(std::ostream& out, const SweepMode& mode)
{
    return out << mode.name;
}

const SweepMode SweepModes[] = {
    {"DiskFullOnce", ENOSPC, false},     {"DiskFullFromThereOn", ENOSPC, true},
    {"AccessDeniedOnce", EACCES, false}, {"AccessDeniedFromThereOn", EACCES, true},
    {"ReadErrorOnce", EIO, false},       {"ReadErrorFromThereOn", EIO, true},
};

std::string TextOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return std::string(IoText::DiskFull);
    case EACCES:
        return std::string(IoText::AccessDenied);
    default:
        return std::strerror(errorNumber);
    }
}

class NothingLostOnAnyCall
    : public NothingLostFixture,
      public ::testing::WithParamInterface<std::tuple<SweepMode, MergeMethod>>
{
protected:
    // The error must point at something the merge works on: a pack, the
    // output, or the work folder.
    bool NamesAFileOfTheMerge(const std::string& path) const
    {
        return path == OutputPath() || path == m_packs[0] || path == m_packs[1] ||
               path.rfind(m_folders.Base, 0) == 0;
    }
};

// Makes the first I/O call of a merge fail, then the second, and so on until
// the merge gets through untouched.
TEST_P(NothingLostOnAnyCall, WhicheverIoCallFails)
{
    const SweepMode& mode = std::get<0>(GetParam());
    m_method = std::get<1>(GetParam());
    const std::string text = TextOf(mode.errorNumber);
    const std::string merged = BuildPack(Combine({PackA, PackB}));

    for (int64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing I/O call " + std::to_string(failAt));
        ASSERT_LT(failAt, 10000) << "the merge never got through";
        WriteFileBytes(OutputPath(), OldOutput);
        const Snapshot before = TakeSnapshot();

        FaultPlan plan{failAt, mode.fromThereOn, mode.errorNumber};
        std::optional<IoError> error;
        {
            ScopedFaultPlan scoped(plan);
            try {
                Merge(m_packs, OutputPath());
            } catch (const IoError& e) {
                error = e;
            }
        }

        if (plan.failures == 0) {
            EXPECT_FALSE(error) << error->Path() << ": " << error->Text();
            EXPECT_EQ(ReadFileBytes(OutputPath()), merged);
            break;
        }
        if (!error) {
            // A failure the merge may shrug off, such as a work file that
            // could not be deleted, must still leave the right pack.
            EXPECT_EQ(ReadFileBytes(OutputPath()), merged);
            continue;
        }
        EXPECT_EQ(error->Text(), text) << error->Path();
        EXPECT_TRUE(NamesAFileOfTheMerge(error->Path())) << error->Path();
        EXPECT_EQ(TakeSnapshot(), before);
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
        ExpectNextMergeWorks();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NothingLostOnAnyCall,
                         ::testing::Combine(::testing::ValuesIn(SweepModes),
                                            ::testing::ValuesIn(MergeMethods)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    MethodName(std::get<1>(test.param));
                         });

// A stop asked for at any moment, from before the first copy to the last
// one: the merge raises MergeStopped and cleans up as a failed one does.
TEST_F(NothingLostFixture, WhenAMergeIsStopped)
{
    const Snapshot before = TakeSnapshot();
    for (MergeMethod method : MergeMethods) {
        m_method = method;
        int reportsInAll = 0;
        Merge(m_packs, m_temp.File("counted.lvk"), [&](int64_t, int64_t) { ++reportsInAll; });
        // A stop at the last report comes while the new pack is synced, and
        // still stops it: the rename is the point of no return.
        for (int stopAt = 1; stopAt <= reportsInAll; ++stopAt) {
            SCOPED_TRACE(MethodName(method) + ": stopped at report " + std::to_string(stopAt));
            std::stop_source source;
            int reports = 0;
            EXPECT_THROW(Merge(
                             m_packs, OutputPath(),
                             [&](int64_t, int64_t) {
                                 if (++reports == stopAt)
                                     source.request_stop();
                             },
                             source.get_token()),
                         MergeStopped);
            EXPECT_EQ(TakeSnapshot(), before);
            EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
        }
    }
    ExpectNextMergeWorks();
}

// A pack written to while it is merged fails the merge, whether the change
// comes before its tracks are copied or while they are, and also when the
// new bytes keep its size and modification time: rewritten in place, or
// another file renamed over it.
TEST_F(NothingLostFixture, WhenAPackChangesMidMerge)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows a pack is open without write sharing while it is merged";
#endif
    enum class Change { Grows, RewrittenLater, RewrittenTimeKept, SwappedTimeKept };
    struct Row
    {
        const char* name;
        size_t pack;     // the pack that changes
        int afterCopies; // progress reports before the change
        Change change;
    };
    const Row rows[] = {
        {"GrowsBeforeItsTurn", 1, 2, Change::Grows},
        {"GrowsWhileItIsCopied", 0, 2, Change::Grows},
        {"RewrittenInPlaceWhileItIsCopied", 0, 2, Change::RewrittenLater},
        {"RewrittenInPlaceWithItsTimeKept", 1, 2, Change::RewrittenTimeKept},
        {"SwappedForAFileOfTheSameSizeAndTime", 1, 2, Change::SwappedTimeKept},
    };
    for (const auto& [each, method] : Cross(rows, MergeMethods)) {
        const Row& row = each; // clang before 16 lets no lambda capture a binding
        SCOPED_TRACE(std::string(row.name) + " " + MethodName(method));
        m_method = method;
        const std::string pack = m_packs[row.pack];
        const std::string original = ReadFileBytes(pack);
        // The same length, other data: the output would carry them.
        std::string other = original;
        other.back() = static_cast<char>(other.back() ^ 0x20);
        WriteFileBytes(OutputPath(), OldOutput);
        int reports = 0;
        std::optional<IoError> error;
        try {
            Merge(m_packs, OutputPath(), [&](int64_t, int64_t) {
                if (++reports != row.afterCopies)
                    return;
                const fs::file_time_type time = fs::last_write_time(pack);
                switch (row.change) {
                case Change::Grows:
                    WriteFileBytes(pack, original + "more");
                    break;
                case Change::RewrittenLater:
                    WriteFileBytes(pack, original);
                    fs::last_write_time(pack, time + std::chrono::hours(1));
                    break;
                case Change::RewrittenTimeKept:
                    WriteFileBytes(pack, other);
                    fs::last_write_time(pack, time);
                    break;
                case Change::SwappedTimeKept:
                    WriteFileBytes(pack + ".new", other);
                    fs::last_write_time(pack + ".new", time);
                    fs::rename(pack + ".new", pack);
                    break;
                }
            });
        } catch (const IoError& e) {
            error = e;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Code(), IoCode::PackChanged);
        EXPECT_EQ(error->Path(), pack);
        EXPECT_EQ(ReadFileBytes(OutputPath()), OldOutput);
        EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
        WriteFileBytes(pack, original);
    }
    ExpectNextMergeWorks();
}

// A pack cut short at any moment of a merge, between any two of its I/O
// calls and so also between the pieces of a long copy: the merge fails with
// "Pack changed while it was being merged", or, once it has read all it
// needed, writes the whole pack; the old output stays as it was otherwise.
TEST_F(NothingLostFixture, WhenAPackIsCutAtAnyMoment)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows a pack is open without write sharing while it is merged";
#endif
    // Copied in two pieces.
    const PackContent longPack = {
        {{{"long", std::string((1 << 20) + 4096, 'L')}, {"next", "n"}}, {}, {}}};
    const std::string cut = WritePack("long.lvk", longPack);
    const std::string whole = ReadFileBytes(cut);
    const std::vector<std::string> packs = {m_packs[0], cut, m_packs[1]};
    const std::string merged = BuildPack(Combine({PackA, longPack, PackB}));
    for (MergeMethod method : MergeMethods) {
        m_method = method;
        for (int64_t cutAt = 1;; ++cutAt) {
            SCOPED_TRACE(MethodName(method) + ": cut before I/O call " + std::to_string(cutAt));
            ASSERT_LT(cutAt, 10000) << "the merge never got through";
            WriteFileBytes(cut, whole);
            WriteFileBytes(OutputPath(), OldOutput);
            MergePlan plan = PlanMerge(packs, OutputPath());
            ChooseTracks(plan, {});
            bool wasCut = false;
            FaultPlan faults{0, false, 0};
            faults.beforeCall = [&](int64_t call) {
                if (call != cutAt)
                    return;
                fs::resize_file(cut, whole.size() / 2);
                wasCut = true;
            };
            std::optional<IoError> error;
            {
                ScopedFaultPlan scoped(faults);
                try {
                    RunPlan(plan);
                } catch (const IoError& e) {
                    error = e;
                }
            }
            if (error) {
                EXPECT_TRUE(wasCut);
                EXPECT_EQ(error->Code(), IoCode::PackChanged) << error->Text();
                EXPECT_EQ(error->Path(), cut);
                EXPECT_EQ(ReadFileBytes(OutputPath()), OldOutput);
            } else {
                EXPECT_EQ(ReadFileBytes(OutputPath()), merged);
            }
            EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
            EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
            if (!wasCut)
                break;
        }
    }
    WriteFileBytes(cut, whole);
}

} // namespace
} // namespace trackmint::testing

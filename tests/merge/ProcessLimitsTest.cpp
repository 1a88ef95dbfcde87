// trackmint-cli merge under what only a process meets: a file-size limit, a
// file that makes its reader wait, and another user looking at the new file
// while it is written.

#include "tests/merge/MergeProcess.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace trackmint::testing {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

// How the child is set up between fork and exec.
struct ChildSetup
{
    rlim_t fileSizeLimit = RLIM_INFINITY;
    mode_t umask = 022;
};

class MergeProcess : public MergeProcessFixture
{
protected:
    pid_t StartMerge(const std::vector<std::string>& packs, const ChildSetup& setup) const
    {
        const std::vector<std::string> args = MergeArgs(packs);
        std::vector<char*> argv = ArgvOf(args);
        const std::string errPath = ErrPath();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here on.
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = ::open("/dev/null", O_WRONLY);
            if (err < 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(err, 2) < 0)
                ::_exit(127);
            const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
            ::umask(setup.umask);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // The wait status, or nothing when the merge ran past timeout and was killed.
    static std::optional<int> WaitFor(pid_t pid, std::chrono::seconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int raw = 0;
            const pid_t done = ::waitpid(pid, &raw, WNOHANG);
            if (done == pid)
                return raw;
            if (done < 0 && errno != EINTR)
                return std::nullopt;
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &raw, 0);
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string ErrPath() const { return m_temp.File("err.txt"); }
};

// With SIGXFSZ ignored, a write past the limit fails with EFBIG: the merge
// says "File too large", cleans up and leaves the old output, whether the
// limit is passed by a work file or by the merged pack, by either merge.
TEST_F(MergeProcess, FileSizeLimitIsAnErrorThatLeavesNothingBehind)
{
    constexpr rlim_t Limit = 64 * 1024;
    struct Row
    {
        const char* name;
        PackContent pack;
        bool outputNamed; // else a work file is, through work files
    };
    const Row rows[] = {
        {"OneBlockPastTheLimit", {{{{"big", std::string(100'000, 'b')}}, {}, {}}}, false},
        {"MergedPackPastTheLimit",
         {{{{"a", std::string(40'000, 'a')}}, {{"b", std::string(40'000, 'b')}}, {}}},
         true},
    };
    const std::string old = BuildPack({{{{"old", "previous merge"}}, {}, {}}});
    for (const auto& [row, method] : Cross(rows, MergeMethods)) {
        SCOPED_TRACE(std::string(row.name) + " " + MethodName(method));
        m_method = method;
        WriteFileBytes(OutputPath(), old);
        const pid_t pid = StartMerge({WritePack("p.lvk", row.pack)}, {Limit});
        ASSERT_GT(pid, 0);
        const std::optional<int> raw = WaitFor(pid, std::chrono::seconds(60));
        ASSERT_TRUE(raw.has_value()) << "the merge hung";
        ASSERT_TRUE(WIFEXITED(*raw)) << "ended by signal " << WTERMSIG(*raw);
        EXPECT_EQ(WEXITSTATUS(*raw), 1);
        const std::string err = ReadFileBytes(ErrPath());
        EXPECT_TRUE(err.ends_with(": File too large\n")) << err;
        if (row.outputNamed || method == MergeMethod::Direct) {
            EXPECT_EQ(err, "trackmint-cli: " + OutputPath() + ": File too large\n");
        }
        EXPECT_EQ(ReadFileBytes(OutputPath()), old);
        EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    }
}

// The hidden new file is its owner's alone for as long as it is written, and
// takes the output's mode (or an ordinary new file's) only once complete:
// another user who opens it early never holds the finished pack.
TEST_F(MergeProcess, NewFileIsPrivateUntilItIsComplete)
{
    std::vector<PackContent> packs(2);
    for (size_t i = 0; i < 2000; ++i)
        packs[i % 2][i % 3].push_back({std::string("t").append(std::to_string(i)),
                                       std::string(512, static_cast<char>('a' + i % 26))});
    const std::vector<std::string> paths = {WritePack("1.lvk", packs[0]),
                                            WritePack("2.lvk", packs[1])};
    const int64_t length = static_cast<int64_t>(BuildPack(Combine(packs)).size());

    struct Row
    {
        const char* name;
        std::optional<mode_t> oldMode; // none: no output yet
        mode_t umask;
        mode_t finalMode;
    };
    const Row rows[] = {
        {"ReplacedOutputKeepsItsMode", 0640, 022, 0640},
        {"NewOutputGetsWhatTheUmaskLeaves", std::nullopt, 027, 0640},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(OutputPath());
        if (row.oldMode) {
            WriteFileBytes(OutputPath(), "old");
            ::chmod(OutputPath().c_str(), *row.oldMode);
        }
        // Every (mode, size) the watcher saw of the hidden file.
        std::set<std::pair<mode_t, int64_t>> seen;
        std::atomic<bool> done = false;
        std::thread watcher([&] {
            const std::string folder = m_temp.File("out");
            while (!done)
                for (const std::string& name : NamesIn(folder)) {
                    struct stat info;
                    if (name.starts_with(".out.lvk.") &&
                        ::lstat((folder + "/" + name).c_str(), &info) == 0)
                        seen.insert({info.st_mode & 07777, static_cast<int64_t>(info.st_size)});
                }
        });
        const pid_t pid = StartMerge(paths, {RLIM_INFINITY, row.umask});
        const std::optional<int> raw =
            pid > 0 ? WaitFor(pid, std::chrono::seconds(120)) : std::optional<int>();
        done = true;
        watcher.join();
        ASSERT_TRUE(raw.has_value()) << "the merge did not start or hung";
        ASSERT_TRUE(WIFEXITED(*raw) && WEXITSTATUS(*raw) == 0) << ReadFileBytes(ErrPath());

        EXPECT_FALSE(seen.empty()) << "the watcher never saw the new file";
        for (const auto& [mode, size] : seen)
            if (size < length) {
                EXPECT_EQ(mode, 0600u) << "at " << size << " of " << length << " bytes";
            }
        struct stat info;
        ASSERT_EQ(::stat(OutputPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, row.finalMode);
        EXPECT_EQ(static_cast<int64_t>(info.st_size), length);
    }
}

// /proc/kmsg is a "regular file" whose reads wait for the kernel: opened
// without blocking, a merge of it ends at once instead of hanging.
TEST_F(MergeProcess, AFileThatMakesItsReaderWaitDoesNotHang)
{
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe < 0)
        GTEST_SKIP() << "/proc/kmsg cannot be opened here (root only)";
    ::close(probe);
    const pid_t pid = StartMerge({"/proc/kmsg"}, {});
    ASSERT_GT(pid, 0);
    const std::optional<int> raw = WaitFor(pid, std::chrono::seconds(20));
    ASSERT_TRUE(raw.has_value()) << "the merge hung on /proc/kmsg";
    ASSERT_TRUE(WIFEXITED(*raw)) << "ended by signal " << WTERMSIG(*raw);
    // With no kernel message waiting, the read fails at once; with some, they
    // read as a header whose blocks lie outside the empty file.
    EXPECT_EQ(WEXITSTATUS(*raw), 1) << ReadFileBytes(ErrPath());
    EXPECT_FALSE(fs::exists(OutputPath()));
}

#else

TEST(MergeProcess, FileSizeLimitIsAnErrorThatLeavesNothingBehind)
{
    GTEST_SKIP() << "file-size limits and modes are POSIX only";
}

#endif

} // namespace
} // namespace trackmint::testing

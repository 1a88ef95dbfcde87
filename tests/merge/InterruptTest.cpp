// trackmint-cli merge stopped by a signal while it runs: it cleans up, says
// so, exits as a shell reports the signal, and leaves the old output as it
// was.

#include "tests/merge/MergeProcess.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace trackmint::testing {
namespace {

#ifndef _WIN32

// 3,000 tracks of 1 KiB in three packs: far more than the moment between the
// first work file and the signal lets through.
std::vector<PackContent> BigPacks()
{
    std::vector<PackContent> packs(3);
    for (size_t i = 0; i < 3000; ++i)
        packs[i % 3][i % 3 == 0 ? 0 : 1 + i % 2].push_back(
            {std::string("t").append(std::to_string(i)),
             std::string(1024, static_cast<char>('a' + i % 26))});
    return packs;
}

class MergeInterrupted : public MergeProcessFixture
{
protected:
    // Until the merge has made its new file beside the output, so that the
    // signal falls in the middle of its copies.
    bool WaitForWork(pid_t pid) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (NamesIn(m_temp.File("out")).size() > 1)
                return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return false; // ended before it began
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
};

TEST_F(MergeInterrupted, StopsCleansUpAndExitsAsTheSignalSays)
{
    // First a pack of one sparse block of 256 MiB: a copy long enough for the
    // signal to come while it runs, however fast the disk.
    const std::string large =
        WritePack("large.lvk", Int32BE(1) + Int32BE(18) + "L" + '\0' + Int32BE(0) + Int32BE(0));
    std::filesystem::resize_file(large, 18 + (uintmax_t{256} << 20));
    std::vector<std::string> packs = {large};
    int number = 0;
    for (const PackContent& packContent : BigPacks())
        packs.push_back(WritePack(std::to_string(++number) + ".lvk", packContent));
    const std::string old = BuildPack({{{{"old", "previous merge"}}, {}, {}}});
    const std::string errFile = m_temp.File("err.txt");

    const std::vector<std::pair<int, int>> signals = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [row, method] : Cross(signals, MergeMethods)) {
        const auto& [signal, status] = row;
        SCOPED_TRACE(std::string(strsignal(signal)) + " " + MethodName(method));
        m_method = method;
        WriteFileBytes(OutputPath(), old);
        const pid_t pid = SpawnMerge(packs, errFile);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForWork(pid)) << "the merge never started copying";
        ::kill(pid, signal);
        const int raw = WaitStatus(pid);
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
        EXPECT_EQ(WEXITSTATUS(raw), status);
        EXPECT_EQ(ReadFileBytes(errFile), "trackmint-cli: merge interrupted\n");
        EXPECT_EQ(ReadFileBytes(OutputPath()), old);
        EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    }
}

#else

TEST(MergeInterrupted, StopsCleansUpAndExitsAsTheSignalSays)
{
    GTEST_SKIP() << "signals are POSIX only; the console's events cannot be sent here";
}

#endif

} // namespace
} // namespace trackmint::testing

// trackmint-cli merge killed outright at a series of moments: whatever the
// moment, the output is the old pack byte for byte or the complete new one,
// and the next merge gets through with no cleaning up by hand (the killed
// process's locks are gone with it, its work files are deleted,
// its pending file is deleted) and leaves nothing beside the output.

#include "tests/merge/MergeProcess.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace trackmint::testing {
namespace {

#ifndef _WIN32

using Clock = std::chrono::steady_clock;

// Three packs of 500 tracks of 2 to 3 KiB: about 3.7 MiB in 1,500 tracks, so
// a merge lasts long enough to be caught in every phase.
PackContent BigPack(int seed)
{
    std::mt19937 random(static_cast<unsigned>(seed));
    PackContent packContent;
    for (int i = 0; i < 500; ++i) {
        const size_t size = 2048 + random() % 1024;
        packContent[static_cast<size_t>(i % 3)].push_back(
            {std::to_string(seed).append(".").append(std::to_string(i)),
             std::string(size, static_cast<char>('a' + random() % 26))});
    }
    return packContent;
}

class MergeKilled : public MergeProcessFixture
{
protected:
    // Starts trackmint-cli merge with its output thrown away.
    pid_t StartMerge() const { return SpawnMerge(m_packs, "/dev/null"); }

    std::vector<std::string> m_packs;
};

TEST_F(MergeKilled, LeavesTheOldOutputOrTheNewOne)
{
    std::vector<PackContent> packContents;
    for (int seed = 1; seed <= 3; ++seed) {
        packContents.push_back(BigPack(seed));
        m_packs.push_back(WritePack(std::to_string(seed).append(".lvk"), packContents.back()));
    }
    const std::string merged = BuildPack(Combine(packContents));
    const std::string old = BuildPack({{{{"old", "previous merge"}}, {}, {}}});
    for (MergeMethod method : MergeMethods) {
        SCOPED_TRACE(MethodName(method));
        m_method = method;

        // How long a whole merge takes here sets the range the kills fall in.
        const Clock::time_point start = Clock::now();
        const pid_t first = StartMerge();
        ASSERT_GT(first, 0);
        const int firstStatus = WaitStatus(first);
        ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
        const auto duration =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        ASSERT_EQ(ReadFileBytes(OutputPath()), merged);

        // A fixed series of moments from the start of the process to a little
        // past the usual end.
        std::mt19937 random(20240531);
        std::uniform_real_distribution<double> share(0.0, 1.1);
        int killedBeforeTheEnd = 0;
        for (int point = 0; point < 10; ++point) {
            const auto delay = std::chrono::microseconds(
                static_cast<int64_t>(share(random) * static_cast<double>(duration.count())));
            SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us");
            WriteFileBytes(OutputPath(), old);

            const pid_t pid = StartMerge();
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            const int status = WaitStatus(pid);
            if (WIFSIGNALED(status))
                ++killedBeforeTheEnd;

            const std::string after = ReadFileBytes(OutputPath());
            EXPECT_TRUE(after == old || after == merged)
                << "the output holds " << after.size() << " bytes, neither pack";
            // A process killed outright cannot remove its pending file; what it
            // leaves is hidden and named after the output, never the output.
            for (const std::string& name : NamesIn(m_temp.File("out")))
                if (name != "out.lvk") {
                    EXPECT_TRUE(name.starts_with(".out.lvk.") && name.ends_with(".tmp")) << name;
                }

            const pid_t next = StartMerge();
            ASSERT_GT(next, 0);
            const int nextStatus = WaitStatus(next);
            EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0)
                << "the next merge failed";
            EXPECT_EQ(ReadFileBytes(OutputPath()), merged);
            EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
            // Nor does anything the killed merge left stay beside the output.
            EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
        }
        // Else the series said nothing about a merge cut short.
        EXPECT_GT(killedBeforeTheEnd, 0);
    }
}

#else

TEST(MergeKilled, LeavesTheOldOutputOrTheNewOne)
{
    GTEST_SKIP() << "SIGKILL is POSIX only";
}

#endif

} // namespace
} // namespace trackmint::testing

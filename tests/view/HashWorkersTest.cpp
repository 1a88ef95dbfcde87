// The hashing workers: every request comes back once, with the hashes the
// pack's blocks have or with none when it cannot be read, and the workers
// stop with their owner however much is left.

#include "view/HashWorkers.h"

#include "tests/support/PackBuilder.h"

#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::TempFolder;
using testing::WriteFileBytes;

TEST(HashWorkers, EveryRequestComesBackOnce)
{
    TempFolder temp;
    CollectionState state;
    const std::string same = temp.File("same.lvk");
    WriteFileBytes(same, BuildPack({{{{"a", "data"}, {"b", "data"}}, {}, {}}}));
    for (int i = 0; i < 20; ++i)
        state.Add(same);
    const std::string gone = temp.File("gone.lvk");
    WriteFileBytes(gone, BuildPack({{{{"c", "x"}}, {}, {}}}));
    state.Add(gone);
    std::remove(gone.c_str());

    std::mutex mutex;
    std::condition_variable done;
    std::map<PackId, std::optional<BlockHashes>> results;
    {
        HashWorkers workers(
            [&](PackId pack, FileStamp, std::optional<BlockHashes> hashes) {
                const std::lock_guard lock(mutex);
                EXPECT_TRUE(results.emplace(pack, std::move(hashes)).second);
                done.notify_all();
            },
            3);
        workers.Start(state.TakeHashRequests());
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return results.size() == state.Count(); });
    }
    for (size_t pack = 0; pack + 1 < state.Count(); ++pack) {
        const std::optional<BlockHashes>& hashes = results.at(state.Pack(pack).Id);
        ASSERT_TRUE(hashes);
        EXPECT_EQ((*hashes)[0].size(), 2U);
        EXPECT_EQ((*hashes)[0][0], (*hashes)[0][1]);
    }
    EXPECT_FALSE(results.at(state.Pack(state.Count() - 1).Id));
}

TEST(HashWorkers, StopWithTheirOwner)
{
    TempFolder temp;
    CollectionState state;
    const std::string large = temp.File("large.lvk");
    WriteFileBytes(large, BuildPack({{{{"a", std::string(8 << 20, 'x')}}, {}, {}}}));
    for (int i = 0; i < 50; ++i)
        state.Add(large);
    std::mutex mutex;
    size_t reported = 0;
    {
        HashWorkers workers(
            [&](PackId, FileStamp, std::optional<BlockHashes>) {
                const std::lock_guard lock(mutex);
                ++reported;
            },
            2);
        workers.Start(state.TakeHashRequests());
    }
    // Gone before the work was through, and nothing reported since.
    const std::lock_guard lock(mutex);
    EXPECT_LT(reported, state.Count());
}

} // namespace
} // namespace trackmint

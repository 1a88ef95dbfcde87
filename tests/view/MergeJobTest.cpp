// The one merge job of both windows: a request from the view written as the
// totals say, a pack changed since it was counted refused, the outcome with
// its cause as data, a stop, and the progress it paces.

#include "view/MergeJob.h"

#include "tests/support/PackBuilder.h"
#include "view/PacksView.h"

#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A has one, two and no tracks in its three groups; B has only three tracks of four bytes in its
// third.
const PackContent ContentA = {{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}};
const PackContent ContentB = {{{}, {}, {{"b1", "1111"}, {"b2", "2222"}, {"b3", "3333"}}}};

// A view over state, and a merge job working under a work folder in the temp folder; its reports
// and outcome are gathered under mutex from the job's thread.
struct Job
{
    TempFolder temp;
    CollectionState state;
    PacksView view{state, EnglishTexts()};
    WorkFolders folders = WorkFoldersUnder(temp.File("work"));
    MergeJob job{folders};
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<MergeOutcome> outcome;
    std::vector<std::pair<int64_t, int64_t>> reports;

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        WriteFileBytes(temp.File(name), bytes);
        return temp.File(name);
    }
    // Resets outcome and reports so a reused Job sees only this run, then blocks until Finished
    // has come.
    MergeOutcome Run(const MergeRequest& request)
    {
        MergeEvents events;
        events.Progress = [this](int64_t done, int64_t total) {
            const std::lock_guard lock(mutex);
            reports.emplace_back(done, total);
        };
        events.Finished = [this](const MergeOutcome& end) {
            const std::lock_guard lock(mutex);
            // A second Finished in one run fails the test.
            EXPECT_FALSE(outcome) << "finished twice";
            outcome = end;
            ended.notify_all();
        };
        {
            const std::lock_guard lock(mutex);
            outcome.reset();
            reports.clear();
        }
        // Start returns at once; the wait below is what makes Run block.
        job.Start(request, std::move(events));
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return outcome.has_value(); });
        return *outcome;
    }
};

TEST(MergeJob, WritesWhatTheViewShows)
{
    Job job;
    const std::string a = job.Write("a.lvk", BuildPack(ContentA));
    const std::string b = job.Write("b.lvk", BuildPack(ContentB));
    job.view.Add({a, b}, AddFrom::Named);
    TrackKeep keep = job.state.Pack(1).Keep;
    // Leaves out B's second track in its third group, so only b1 and b3 of B are written.
    keep[2][1] = false;
    job.view.SetChoice(1, keep, "");
    const std::string output = job.temp.File("out.lvk");

    const MergeOutcome outcome = job.Run(job.view.Request(output));
    ASSERT_EQ(outcome.End, MergeOutcome::Ending::Written) << outcome.Failure.Text;
    // The count the view showed is the count written, here five: a1, a2, a3, b1 and b3.
    EXPECT_EQ(outcome.Tracks, job.view.Totals().Tracks);
    const std::string written = ReadFileBytes(output);
    EXPECT_EQ(outcome.Size, static_cast<int64_t>(written.size()));
    EXPECT_EQ(written, BuildPack({{{{"a1", "xx"}},
                                   {{"a2", "y"}, {"a3", "zzz"}},
                                   {{"b1", "1111"}, {"b3", "3333"}}}}));
    // The first and the last report always come; the last is the total.
    ASSERT_FALSE(job.reports.empty());
    // The last report is the total over the total, here (5, 5).
    EXPECT_EQ(job.reports.back(), std::make_pair(outcome.Tracks, outcome.Tracks));
    EXPECT_FALSE(job.job.Running());
}

TEST(MergeJob, FailuresAreData)
{
    Job job;
    const std::string a = job.Write("a.lvk", BuildPack(ContentA));
    const std::string whole = BuildPack(ContentB);
    // Six bytes cut from its end damage the pack; the comment below calls the merge's failing
    // track a kept damaged track.
    const std::string cut = job.Write("cut.lvk", whole.substr(0, whole.size() - 6));
    job.view.Add({a, cut}, AddFrom::Named);
    const std::string output = job.temp.File("out.lvk");

    // A kept damaged track: the pack and the track the merge names.
    MergeOutcome outcome = job.Run(job.view.Request(output));
    ASSERT_EQ(outcome.End, MergeOutcome::Ending::Failed);
    EXPECT_EQ(outcome.Failure.Code, IoCode::ReadBeyondEnd);
    EXPECT_EQ(outcome.Failure.Path, cut);
    EXPECT_EQ(outcome.Failure.Pack, 1U);
    EXPECT_EQ(outcome.Failure.Track, (TrackAt{TrackLevel::Hard, 1}));
    // A failed merge leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(output));

    // A pack that changed after it was counted is not merged: what is
    // written is what was shown.
    job.view.LeaveOutKeptDamage();
    const MergeRequest request = job.view.Request(output);
    WriteFileBytes(a, BuildPack(ContentB));
    outcome = job.Run(request);
    ASSERT_EQ(outcome.End, MergeOutcome::Ending::Failed);
    EXPECT_EQ(outcome.Failure.Code, IoCode::PackChanged);
    EXPECT_EQ(outcome.Failure.Pack, 0U);
    // No track is named when the whole pack is refused.
    EXPECT_FALSE(outcome.Failure.Track);
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(MergeJob, StopCancels)
{
    Job job;
    job.view.Add({job.Write("a.lvk", BuildPack(ContentA))}, AddFrom::Named);
    const std::string output = job.temp.File("out.lvk");
    // An existing output that a cancelled merge must leave as it was.
    WriteFileBytes(output, "old");
    // Held until the stop is asked for, then merged with it.
    job.job.SetRunner([&](const MergeRequest& request, const WorkFolders& folders,
                          const MergeProgress& progress, const std::stop_token& stop) {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return RunMergeRequest(request, folders, progress, stop);
    });
    MergeEvents events;
    std::optional<MergeOutcome> outcome;
    // Read without a lock, only after StopAndWait, which is expected to have delivered Finished by
    // the time it returns.
    events.Finished = [&](const MergeOutcome& end) { outcome = end; };
    job.job.Start(job.view.Request(output), std::move(events));
    EXPECT_TRUE(job.job.Running());
    job.job.StopAndWait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->End, MergeOutcome::Ending::Cancelled);
    EXPECT_EQ(ReadFileBytes(output), "old");
}

} // namespace
} // namespace trackmint

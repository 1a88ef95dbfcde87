// File work on a thread of its own: its outcome reported once with the error
// as data, a stop when it is destroyed, and the Tracks window's export on it.

#include "view/FileTask.h"

#include "merge/TrackFolder.h"
#include "tests/support/PackBuilder.h"
#include "view/PacksView.h"
#include "view/TracksView.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::FolderFiles;
using testing::PackContent;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

using Ending = FileTaskOutcome::Ending;

// The reports of one task, waited for on the test's thread.
struct Reports
{
    // Guards outcomes, which the task's thread appends to while the test's thread reads them in
    // First.
    std::mutex mutex;
    // Notified after each report; First's predicate also catches a report that came before it
    // began to wait.
    std::condition_variable came;
    std::vector<FileTaskOutcome> outcomes;

    // The callback captures this, so a Reports must outlive any task given its callback, as each
    // test here declares it first. It keeps every outcome, so a second report would show as a
    // second entry.
    FileTask::Finished Callback()
    {
        return [this](const FileTaskOutcome& outcome) {
            const std::lock_guard lock(mutex);
            outcomes.push_back(outcome);
            came.notify_all();
        };
    }
    // Blocks until at least one outcome has come and returns the earliest; any later ones stay in
    // outcomes for the count check after the task is gone.
    FileTaskOutcome First()
    {
        std::unique_lock lock(mutex);
        came.wait(lock, [this] { return !outcomes.empty(); });
        return outcomes.front();
    }
};

TEST(FileTask, ReportsItsOutcomeOnceWithTheErrorAsData)
{
    // Each case pairs a work with the outcome expected of it: the ending, the failure's code, text
    // and path, and Io, which is expected false only for the exception that is neither IoError nor
    // MergeStopped.
    struct Case
    {
        const char* name;
        FileTask::Work work;
        Ending end;
        IoCode code;
        std::string text;
        std::string path;
        bool io;
    };
    // Done and stopped expect the default failure, code System with empty text and path. An
    // IoError built from a code and a path expects the code's own text, and one built with a text
    // keeps that text.
    const std::vector<Case> cases = {
        {"done", [](std::stop_token) {}, Ending::Done, IoCode::System, "", "", true},
        {"run time's error",
         [](std::stop_token) { throw IoError(IoCode::DiskFull, "/out/easy/1.track"); },
         Ending::Failed, IoCode::DiskFull, std::string(IoCodeText(IoCode::DiskFull)),
         "/out/easy/1.track", true},
        {"system's text",
         [](std::stop_token) { throw IoError(IoCode::System, "Device busy", "/out"); },
         Ending::Failed, IoCode::System, "Device busy", "/out", true},
        {"another error", [](std::stop_token) { throw std::logic_error("broken"); }, Ending::Failed,
         IoCode::System, "broken", "", false},
        {"stopped", [](std::stop_token) { throw MergeStopped(); }, Ending::Stopped, IoCode::System,
         "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        {
            // The work runs as soon as the task is built, with no start call; First waits for its
            // report.
            FileTask task(c.work, reports.Callback());
            const FileTaskOutcome outcome = reports.First();
            EXPECT_EQ(outcome.End, c.end);
            EXPECT_EQ(outcome.Failure.Code, c.code);
            EXPECT_EQ(outcome.Failure.Text, c.text);
            EXPECT_EQ(outcome.Failure.Path, c.path);
            EXPECT_EQ(outcome.Io, c.io);
        }
        // Counted after the task is destroyed, so a report sent while it stopped would already be
        // here; exactly one is allowed.
        EXPECT_EQ(reports.outcomes.size(), size_t(1));
    }
}

TEST(FileTask, RaisesTheFailureAgainAsTheErrorItWas)
{
    FileTaskOutcome outcome;
    // A default outcome has not failed, so nothing is raised for it.
    EXPECT_NO_THROW(RaiseFailure(outcome));
    outcome.End = Ending::Failed;
    // Code, text and path in that order; the two last fields stay empty.
    outcome.Failure = {IoCode::AccessDenied, "File access denied", "/out", {}, {}};
    try {
        RaiseFailure(outcome);
        ADD_FAILURE() << "nothing raised";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Code(), IoCode::AccessDenied);
        // The message is the path and the text joined as "path: text".
        EXPECT_EQ(std::string(error.what()), "/out: File access denied");
    }
    // Clearing Io marks the failure as not an I/O one, and it is then expected to come back as a
    // std::runtime_error.
    outcome.Io = false;
    outcome.Failure.Text = "broken";
    EXPECT_THROW(RaiseFailure(outcome), std::runtime_error);
}

TEST(FileTask, DestroyedItStopsTheWorkAndWaits)
{
    Reports reports;
    std::mutex mutex;
    // Set under mutex and waited for through start, so the task is only destroyed once its work is
    // surely running.
    bool started = false;
    std::condition_variable start;
    // Written on the task's thread and read only after the task is gone, which the destructor's
    // wait puts after the write.
    bool ended = false;
    {
        // Throws as ExtractPack does once it sees the stop.
        FileTask task(
            [&](std::stop_token stop) {
                {
                    const std::lock_guard lock(mutex);
                    started = true;
                }
                start.notify_all();
                // Nothing but the task's destruction asks for the stop here, so this loop lasts
                // until the block below ends.
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ended = true;
                // A stop met during destruction is expected to send no report at all, unlike the
                // stopped case above, which reports Stopped.
                throw MergeStopped();
            },
            reports.Callback());
        std::unique_lock lock(mutex);
        // Leaving the block only after this makes destruction stop running work rather than work
        // not yet begun.
        start.wait(lock, [&] { return started; });
    }
    // The work had ended before the task was gone, and nobody is told.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(reports.outcomes.empty());
}

// One pack in a temporary folder, a TracksView over its row 0, and a TrackExport whose finished
// signal counts into ready under mutex.
struct Exporting
{
    TempFolder temp;
    CollectionState state;
    std::string pack = temp.File("a.lvk");
    std::unique_ptr<TracksView> tracks;
    TrackExport exporting{EnglishTexts()};
    std::mutex mutex;
    std::condition_variable came;
    int ready = 0;

    Exporting()
    {
        // Five tracks in three groups of two, one and two.
        WriteFileBytes(pack, BuildPack(PackContent{{{{"e1", "11"}, {"e2", "222"}},
                                                    {{"m1", "3"}},
                                                    {{"h1", "4444"}, {"h2", "55"}}}}));
        state.Add(pack);
        tracks = std::make_unique<TracksView>(state, 0, EnglishTexts());
    }
    void Start(const std::vector<size_t>& shown, const std::string& folder)
    {
        {
            const std::lock_guard lock(mutex);
            // Reset before each start, so Outcome waits for this export's signal and not one left
            // from an earlier export.
            ready = 0;
        }
        // The signal carries nothing; the outcome is fetched with Take.
        exporting.Start(*tracks, shown, folder, [this] {
            const std::lock_guard lock(mutex);
            ++ready;
            came.notify_all();
        });
    }
    FileTaskOutcome Outcome()
    {
        {
            std::unique_lock lock(mutex);
            came.wait(lock, [this] { return ready > 0; });
        }
        std::optional<FileTaskOutcome> outcome = exporting.Take();
        EXPECT_TRUE(outcome.has_value());
        // Take hands the outcome over once, and a second Take must find nothing.
        EXPECT_FALSE(exporting.Take()) << "taken twice";
        // A default outcome lets the test go on if the first Take came back empty.
        return outcome.value_or(FileTaskOutcome{});
    }
};

TEST(TrackExport, WritesWhatExtractWritesAndSaysSoMeanwhile)
{
    Exporting e;
    EXPECT_EQ(e.exporting.StatusText(*e.tracks), "");
    EXPECT_TRUE(e.exporting.CanStart());
    const std::string folder = e.temp.File("out");
    e.Start({1, 4}, folder);
    // Checked straight after Start without waiting, so these are expected to hold however fast the
    // export ends.
    EXPECT_TRUE(e.exporting.Running());
    EXPECT_FALSE(e.exporting.CanStart());
    EXPECT_EQ(e.exporting.StatusText(*e.tracks), "Exporting...");
    EXPECT_EQ(e.Outcome().End, Ending::Done);
    EXPECT_FALSE(e.exporting.Running());
    EXPECT_EQ(e.exporting.StatusText(*e.tracks), "");

    // The same rows' options run through ExtractPack directly make the reference folder the export
    // must match.
    ExtractOptions options = e.tracks->ExportOptions({1, 4});
    ExtractPack(e.pack, e.temp.File("expected"), options);
    const auto files = FolderFiles(folder);
    EXPECT_EQ(files.size(), size_t(3));
    EXPECT_EQ(files, FolderFiles(e.temp.File("expected")));
}

TEST(TrackExport, AFailureComesAsTheErrorOfExtract)
{
    Exporting e;
    const std::string busy = e.temp.File("busy");
    // A folder that already holds a file is refused as the target.
    std::filesystem::create_directory(busy);
    WriteFileBytes(busy + "/note.txt", "x");
    e.Start({}, busy);
    const FileTaskOutcome outcome = e.Outcome();
    EXPECT_EQ(outcome.End, Ending::Failed);
    EXPECT_EQ(outcome.Failure.Path, busy);
    EXPECT_EQ(outcome.Failure.Text, "Folder is not empty");
    // The note is still the only file, so nothing was written into the refused folder.
    EXPECT_EQ(FolderFiles(busy).size(), size_t(1));
    // Another export can start once this one is taken.
    e.Start({}, e.temp.File("again"));
    EXPECT_EQ(e.Outcome().End, Ending::Done);
}

TEST(TrackExport, StoppedMidwayItLeavesNothingAndSaysNothing)
{
    Exporting e;
    std::mutex mutex;
    std::condition_variable written;
    bool first = false;
    // Holds the export after its first track until it is asked to stop.
    e.exporting.SetRunner(
        [&](const std::string& pack, const std::string& folder, ExtractOptions options) {
            // Taken by value so the progress callback has its own token to poll on the export's
            // thread.
            const std::stop_token stop = options.Stop;
            options.Progress = [&, stop](int64_t done, int64_t) {
                // The report with nothing done passes; holding only later ones means output
                // already exists when the test looks.
                if (done == 0)
                    return;
                {
                    const std::lock_guard lock(mutex);
                    first = true;
                }
                written.notify_all();
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            ExtractPack(pack, folder, options);
        });
    const std::string folder = e.temp.File("out");
    e.Start({}, folder);
    {
        std::unique_lock lock(mutex);
        written.wait(lock, [&] { return first; });
    }
    EXPECT_TRUE(std::filesystem::exists(folder));
    // Stop is expected to wait for the export's thread and remove the partly written folder before
    // it returns, as the checks below need.
    e.exporting.Stop();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(e.exporting.Running());
    // A stopped export leaves nothing to take and never signals, so ready stays zero.
    EXPECT_FALSE(e.exporting.Take());
    const std::lock_guard lock(e.mutex);
    EXPECT_EQ(e.ready, 0);
}

} // namespace
} // namespace trackmint

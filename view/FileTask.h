#pragma once

#include "merge/TrackFolder.h"
#include "view/MergeJob.h"
#include "view/Texts.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace trackmint {

class TracksView;

// How one piece of file work ended. A failure keeps the error as data: an
// IoError's code, text and path; another error's what() as its text, with
// code System, no path and Io false.
struct FileTaskOutcome
{
    enum class Ending { Done, Stopped, Failed };
    Ending End = Ending::Done;
    MergeFailure Failure;
    bool Io = true;
};

// Raises the failure again as the error it was (an IoError, or another with
// its text), so that the window's error box shows it as it shows any
// handler's; nothing when the work did not fail.
void RaiseFailure(const FileTaskOutcome& outcome);

// Runs one piece of file work on a thread of its own. The work checks its
// stop token; MergeStopped out of it ends as Stopped, any other error as
// Failed. finished comes once, last, on the task's thread: the shell hands
// it on to its window thread. Work stopped by the destructor reports
// nothing: nobody waits for it any more.
class FileTask
{
public:
    using Work = std::function<void(std::stop_token stop)>;
    using Finished = std::function<void(const FileTaskOutcome& outcome)>;

    FileTask(Work work, Finished finished);
    // Stops the work and waits for it: finished has come, or never will.
    ~FileTask();
    FileTask(const FileTask&) = delete;
    FileTask& operator=(const FileTask&) = delete;

private:
    std::jthread m_thread;
};

// "Export..." of the Tracks window: writes the tracks chosen into a folder
// on a FileTask, as extract writes them, and says what the window shows
// meanwhile. Window thread only, but for ready.
class TrackExport
{
public:
    explicit TrackExport(const Translator& tr);
    // Stops an export under way and waits; what it wrote is removed.
    ~TrackExport();
    TrackExport(const TrackExport&) = delete;
    TrackExport& operator=(const TrackExport&) = delete;

    // What runs an export: ExtractPack unless a test wraps it.
    using Runner = std::function<void(const std::string& pack, const std::string& folder,
                                      const ExtractOptions& options)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }

    // Writes the tracks at places shown of tracks (every one when none is)
    // into folder. ready comes on the task's thread once it has ended; the
    // window then calls Take. Once an export has ended, or been stopped.
    void Start(const TracksView& tracks, const std::vector<size_t>& shown,
               const std::string& folder, std::function<void()> ready);
    // Stops the export and waits for it; what it wrote is removed, and
    // ready does not come after.
    void Stop();
    // From Start until Take has taken its outcome, or Stop.
    bool Running() const { return m_task != nullptr; }
    // Whether "Export..." can be chosen now.
    bool CanStart() const { return !Running(); }
    // "Exporting..." while running, else what tracks says while it reads
    // its names.
    std::string StatusText(const TracksView& tracks) const;
    // The outcome once the export has ended; nothing before, nor twice.
    std::optional<FileTaskOutcome> Take();

private:
    const Translator& m_tr;
    Runner m_runner;
    std::mutex m_mutex;
    std::optional<FileTaskOutcome> m_outcome; // reported, not yet taken
    std::unique_ptr<FileTask> m_task;
};

} // namespace trackmint

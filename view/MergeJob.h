#pragma once

#include "merge/Merge.h"
#include "merge/WorkFolder.h"
#include "state/PackTracks.h"
#include "view/MergeRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace trackmint {

// Why a merge failed, as data: the error's code, its text (the run time's,
// untranslated) and path, and where it is known the pack (its place in the
// request) and the track.
struct MergeFailure
{
    IoCode Code = IoCode::System;
    std::string Text;
    std::string Path;
    std::optional<size_t> Pack;
    std::optional<TrackAt> Track;
};

// How a merge ended.
struct MergeOutcome
{
    enum class Ending { Written, Cancelled, Failed };
    Ending End = Ending::Written;
    int64_t Tracks = 0; // written
    int64_t Size = 0;   // of the pack written, in bytes
    MergeFailure Failure;
};

// What a merge of a request wrote; raises IoError or MergeStopped as
// RunMergePlan does.
struct MergeWritten
{
    int64_t Tracks = 0;
    int64_t Size = 0;
};
using MergeRunner =
    std::function<MergeWritten(const MergeRequest& request, const WorkFolders& folders,
                               const MergeProgress& progress, std::stop_token stop)>;

// Plans the merge of the request, fails when a pack no longer has its stamp
// ("Pack changed while it was being merged"), leaves out what the choices
// leave out and runs it.
MergeWritten RunMergeRequest(const MergeRequest& request, const WorkFolders& folders,
                             const MergeProgress& progress = {}, std::stop_token stop = {});

// The outcome of the error a merge raised, the request telling which pack
// it concerns.
MergeOutcome FailedOutcome(const MergeRequest& request, const IoError& error);

// What a running job reports, each on the job's own thread: the shell hands
// it on to its window thread. Progress is paced (a few dozen a second at
// most, the first and the last always); Finished comes last and once.
struct MergeEvents
{
    std::function<void(int64_t done, int64_t total)> Progress;
    std::function<void(const MergeOutcome& outcome)> Finished;
};

// One merge at a time on a thread of its own, for both windows.
class MergeJob
{
public:
    explicit MergeJob(WorkFolders folders);
    // Stops a running merge and waits until it has cleaned up.
    ~MergeJob();
    MergeJob(const MergeJob&) = delete;
    MergeJob& operator=(const MergeJob&) = delete;

    // What runs the request: RunMergeRequest unless a test wraps it.
    void SetRunner(MergeRunner runner) { m_runner = std::move(runner); }

    // Starts the merge, once a merge before it has ended.
    void Start(MergeRequest request, MergeEvents events);
    // Asks the merge to stop; it ends as Cancelled unless it is past the
    // point of no return.
    void Stop();
    // Stops and waits until the thread has ended.
    void StopAndWait();
    // Whether the thread has yet to report Finished.
    bool Running() const;

private:
    WorkFolders m_folders;
    MergeRunner m_runner;
    mutable std::mutex m_mutex;
    bool m_running = false;
    std::jthread m_thread;
};

} // namespace trackmint

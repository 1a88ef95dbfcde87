/*
 * Turns a MergeRequest into a written pack and runs it on a background thread. RunMergeRequest
 * plans the merge from the packs' paths, checks that each planned pack still has its stamp and
 * fits its choice, applies the track filter, repeat setting and order, then runs the plan.
 * MergeJob holds one jthread at a time: Start stops and joins any earlier run, and the thread
 * calls the runner, turns each exception into an outcome and reports Finished after clearing
 * m_running. FailedOutcome maps an IoError back to the request's pack and, through its text, to a
 * track.
 */
#include "view/MergeJob.h"

#include "merge/ProgressThrottle.h"
#include "merge/TrackChoice.h"

#include <exception>
#include <memory>
#include <utility>

namespace trackmint {

namespace {

// What the packs' choices keep, as the merge asks it; no filter when every
// track of every pack is kept.
TrackFilter FilterOf(const MergeRequest& request)
{
    // The keeps are held by a shared pointer inside the returned filter, so the filter does not
    // depend on the request. any turns true once one pack keeps fewer tracks than it has, for
    // example 9 kept of 10.
    auto keeps = std::make_shared<std::vector<TrackKeep>>();
    bool any = false;
    for (const MergeRequest::Pack& pack : request.Packs) {
        keeps->push_back(pack.Keep);
        any = any || TracksIn(pack.Keep) != KeptOf(pack.Keep);
    }
    if (!any)
        return {};
    return [keeps = std::shared_ptr<const std::vector<TrackKeep>>(std::move(keeps))](
               size_t pack, TrackLevel level, size_t index) {
        // Packs or indices beyond the recorded choices count as kept.
        if (pack >= keeps->size())
            return true;
        const std::vector<bool>& kept = (*keeps)[pack][LevelIndex(level)];
        return index >= kept.size() || kept[index];
    };
}

} // namespace

MergeWritten RunMergeRequest(const MergeRequest& request, const WorkFolders& folders,
                             const MergeProgress& progress, std::stop_token stop)
{
    std::vector<std::string> paths;
    for (const MergeRequest::Pack& pack : request.Packs)
        paths.push_back(pack.Path);
    MergePlan plan = PlanMerge(paths, request.Output);
    // What is written is what was counted: a pack read since is not merged.
    for (size_t at = 0; at < plan.Packs.size(); ++at) {
        const MergeRequest::Pack& pack = request.Packs[at];
        const bool chosen = TracksIn(pack.Keep) > 0;
        if (plan.Packs[at].Stamp != pack.Stamp ||
            (chosen && !KeepFits(pack.Keep, plan.Packs[at].Header)))
            throw IoError(IoCode::PackChanged, pack.Path);
    }
    ChooseTracks(plan, TrackChoice{FilterOf(request), request.LeaveOutRepeats, request.Order});
    RunMergePlan(plan, folders, progress, std::move(stop));
    return MergeWritten{plan.TrackCount(), plan.Length};
}

MergeOutcome FailedOutcome(const MergeRequest& request, const IoError& error)
{
    MergeOutcome outcome;
    outcome.End = MergeOutcome::Ending::Failed;
    outcome.Failure.Code = error.Code();
    outcome.Failure.Text = error.Text();
    outcome.Failure.Path = error.Path();
    for (size_t at = 0; at < request.Packs.size(); ++at)
        if (request.Packs[at].Path == error.Path()) {
            outcome.Failure.Pack = at;
            break;
        }
    // "... (hard track 3)": the track the merge names.
    const std::string& text = error.Text();
    // Example: the text "Cannot read (hard track 3)" gives inside "hard track 3"; if LevelName of
    // a level is "hard", the number "3" gives Track {level, 2}. Only all-digit numbers shorter
    // than 19 characters are parsed, so stoull stays in range, and track 0 sets no track.
    const size_t open = text.rfind(" (");
    if (outcome.Failure.Pack && open != std::string::npos && text.back() == ')') {
        const std::string inside = text.substr(open + 2, text.size() - open - 3);
        for (TrackLevel level : TrackLevels) {
            const std::string prefix = std::string(LevelName(level)) + " track ";
            if (inside.rfind(prefix, 0) != 0)
                continue;
            const std::string number = inside.substr(prefix.size());
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
                number.size() < 19) {
                const size_t index = std::stoull(number);
                if (index > 0)
                    outcome.Failure.Track = TrackAt{level, index - 1};
            }
        }
    }
    return outcome;
}

MergeJob::MergeJob(WorkFolders folders) : m_folders(std::move(folders)), m_runner(RunMergeRequest)
{
}

MergeJob::~MergeJob()
{
    StopAndWait();
}

void MergeJob::Start(MergeRequest request, MergeEvents events)
{
    // Joining any earlier thread first means at most one merge runs at a time.
    StopAndWait();
    {
        const std::lock_guard lock(m_mutex);
        m_running = true;
    }
    // The runner and folders are copied into the thread, so SetRunner during a run does not change
    // it.
    m_thread = std::jthread([this, request = std::move(request), events = std::move(events),
                             runner = m_runner, folders = m_folders](std::stop_token stop) {
        ProgressThrottle throttle;
        const MergeProgress progress = [&](int64_t done, int64_t total) {
            if (events.Progress && throttle.Due(done, total))
                events.Progress(done, total);
        };
        MergeOutcome outcome;
        try {
            const MergeWritten written = runner(request, folders, progress, std::move(stop));
            outcome.Tracks = written.Tracks;
            outcome.Size = written.Size;
        } catch (const MergeStopped&) {
            outcome.End = MergeOutcome::Ending::Cancelled;
        } catch (const IoError& error) {
            outcome = FailedOutcome(request, error);
        } catch (const std::bad_alloc&) {
            outcome = FailedOutcome(request, IoError(IoCode::OutOfMemory, request.Output));
        } catch (const std::exception& error) {
            outcome.End = MergeOutcome::Ending::Failed;
            outcome.Failure.Text = error.what();
        }
        {
            const std::lock_guard lock(m_mutex);
            // m_running is cleared before Finished is called, so Running already reads false
            // inside the Finished handler.
            m_running = false;
        }
        if (events.Finished)
            events.Finished(outcome);
    });
}

void MergeJob::Stop()
{
    m_thread.request_stop();
}

void MergeJob::StopAndWait()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

bool MergeJob::Running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

} // namespace trackmint

/*
 * Runs file work on a thread of its own and turns the way it ended into a FileTaskOutcome.
 * Exceptions become data that RaiseFailure can throw again on the window thread. TrackExport
 * builds the Tracks window's export on one FileTask at a time. The task's callback stores the
 * outcome under m_mutex, and the window takes it with Take, which also joins the finished thread.
 */
#include "view/FileTask.h"

#include "view/TracksView.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace trackmint {

namespace {

// Io stays at its default true, so RaiseFailure rebuilds an IoError from these fields.
FileTaskOutcome Failed(const IoError& error)
{
    FileTaskOutcome outcome;
    outcome.End = FileTaskOutcome::Ending::Failed;
    outcome.Failure.Code = error.Code();
    outcome.Failure.Text = error.Text();
    outcome.Failure.Path = error.Path();
    return outcome;
}

} // namespace

// A non-I/O failure comes back as a std::runtime_error carrying only its text, because its
// original type was not kept.
void RaiseFailure(const FileTaskOutcome& outcome)
{
    if (outcome.End != FileTaskOutcome::Ending::Failed)
        return;
    if (!outcome.Io)
        throw std::runtime_error(outcome.Failure.Text);
    throw IoError(outcome.Failure.Code, outcome.Failure.Text, outcome.Failure.Path);
}

FileTask::FileTask(Work work, Finished finished)
    : m_thread(
          [work = std::move(work), finished = std::move(finished)](const std::stop_token& stop) {
              FileTaskOutcome outcome;
              try {
                  work(stop);
              } catch (const MergeStopped&) {
                  outcome.End = FileTaskOutcome::Ending::Stopped;
              } catch (const IoError& error) {
                  outcome = Failed(error);
              } catch (const std::bad_alloc&) {
                  outcome = Failed(IoError(IoCode::OutOfMemory, std::string()));
              } catch (const std::exception& error) {
                  outcome.End = FileTaskOutcome::Ending::Failed;
                  outcome.Failure.Text = error.what();
                  outcome.Io = false;
              }
              // Skipped once a stop was requested, which covers the destructor's stop, so no
              // outcome reaches an owner that has stopped waiting.
              if (finished && !stop.stop_requested())
                  finished(outcome);
          })
{
}

FileTask::~FileTask()
{
    // join blocks until the work returns, so work that never checks its token keeps the caller
    // waiting.
    m_thread.request_stop();
    m_thread.join();
}

TrackExport::TrackExport(const Translator& tr)
    : m_tr(tr), m_runner([](const std::string& pack, const std::string& folder,
                            const ExtractOptions& options) { ExtractPack(pack, folder, options); })
{
}

TrackExport::~TrackExport()
{
    Stop();
}

void TrackExport::Start(const TracksView& tracks, const std::vector<size_t>& shown,
                        const std::string& folder, std::function<void()> ready)
{
    if (Running())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_outcome.reset();
    }
    // A copy: the window goes on changing its view while the task runs.
    ExtractOptions options = tracks.ExportOptions(shown);
    // The runner is captured by value, so a later SetRunner does not change a task already under
    // way. The stop token is moved into options.Stop, where the runner can see it.
    m_task = std::make_unique<FileTask>(
        [runner = m_runner, pack = tracks.ExportPack(), folder,
         options = std::move(options)](std::stop_token stop) mutable {
            options.Stop = std::move(stop);
            runner(pack, folder, options);
        },
        [this, ready = std::move(ready)](const FileTaskOutcome& outcome) {
            {
                const std::lock_guard lock(m_mutex);
                m_outcome = outcome;
            }
            if (ready)
                ready();
        });
}

void TrackExport::Stop()
{
    // Destroying the FileTask stops and joins its thread. An outcome it stored before the stop is
    // then dropped too.
    m_task.reset();
    const std::lock_guard lock(m_mutex);
    m_outcome.reset();
}

std::string TrackExport::StatusText(const TracksView& tracks) const
{
    return Running() ? m_tr.Translate(Texts::Exporting) : tracks.ReadingText();
}

std::optional<FileTaskOutcome> TrackExport::Take()
{
    std::optional<FileTaskOutcome> outcome;
    {
        const std::lock_guard lock(m_mutex);
        outcome = std::exchange(m_outcome, std::nullopt);
    }
    // The task has reported: its thread ends at once.
    if (outcome)
        m_task.reset();
    return outcome;
}

} // namespace trackmint

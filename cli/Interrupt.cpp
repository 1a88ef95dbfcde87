#include "cli/Interrupt.h"

#include "cli/Cli.h"
#include "cli/Commands.h"
#include "merge/Merge.h"
#include "runtime/IoError.h"

#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace trackmint {

void InterruptRequest::Request(int status)
{
    int none = 0;
    if (m_status.compare_exchange_strong(none, status))
        m_source.request_stop();
}

#ifdef _WIN32

namespace {
// The console calls its handlers with no argument of ours, so the one
// request alive is found here.
std::atomic<InterruptRequest*> activeRequest{nullptr};
} // namespace

BOOL WINAPI InterruptRequest::OnConsoleEvent(DWORD event)
{
    InterruptRequest* request = activeRequest.load();
    if (request == nullptr)
        return FALSE;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        request->Request(ExitInterrupted);
        return TRUE;
    case CTRL_CLOSE_EVENT:
        request->Request(ExitHangUp);
        break;
    default: // logging off, shutting down
        request->Request(ExitTerminated);
        break;
    }
    // Windows ends the process once this returns: wait, within the few
    // seconds it grants, for the merge to clean up.
    WaitForSingleObject(request->m_done, 4000);
    return TRUE;
}

InterruptRequest::InterruptRequest() : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    activeRequest.store(this);
    SetConsoleCtrlHandler(&InterruptRequest::OnConsoleEvent, TRUE);
}

InterruptRequest::~InterruptRequest()
{
    SetConsoleCtrlHandler(&InterruptRequest::OnConsoleEvent, FALSE);
    activeRequest.store(nullptr);
    if (m_done != nullptr) {
        SetEvent(m_done);
        CloseHandle(m_done);
    }
}

#else

InterruptRequest::InterruptRequest()
{
    sigemptyset(&m_signals);
    // A signal ignored at start (nohup, a script's background job) stays
    // ignored: blocked and waited for, it would be taken all the same.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        sigaddset(&m_signals, signal);
        if (m_wake == 0)
            m_wake = signal;
    }
    if (m_wake == 0)
        return; // nothing to wait for
    // Before the waiter starts, which takes the mask over.
    pthread_sigmask(SIG_BLOCK, &m_signals, &m_previousMask);
    try {
        m_waiter = std::thread([this] {
            for (;;) {
                int signal = 0;
                if (sigwait(&m_signals, &signal) != 0 || m_finished.load())
                    return;
                Request(128 + signal);
            }
        });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        throw std::runtime_error(std::string(CliText::NoThread));
    }
}

InterruptRequest::~InterruptRequest()
{
    if (m_wake == 0)
        return;
    m_finished.store(true);
    pthread_kill(m_waiter.native_handle(), m_wake); // wakes the waiter
    m_waiter.join();
    // What came in after the waiter left is let go with the rest, rather than
    // ending the process once the mask is restored.
    sigset_t pending;
    while (sigpending(&pending) == 0) {
        bool any = false;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            any =
                any || (sigismember(&m_signals, signal) == 1 && sigismember(&pending, signal) == 1);
        int taken = 0;
        if (!any || sigwait(&m_signals, &taken) != 0)
            break;
    }
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

#endif

int RunStoppable(CliContext& context, std::string_view name, const std::string& path,
                 const std::function<void(std::stop_token)>& work)
{
    std::optional<InterruptRequest> interrupt;
    try {
        interrupt.emplace();
        work(interrupt->Token());
    } catch (const MergeStopped&) {
        context.err << "trackmint-cli: " << name << " interrupted\n";
        const int status = interrupt ? interrupt->ExitStatus() : 0;
        return status != 0 ? status : ExitInterrupted;
    } catch (const IoError& error) {
        ReportError(context, error.Path(), error.Text());
        return ExitPackError;
    } catch (const std::bad_alloc&) {
        ReportError(context, path, CliText::OutOfMemory);
        return ExitPackError;
    }
    return ExitSuccess;
}

} // namespace trackmint

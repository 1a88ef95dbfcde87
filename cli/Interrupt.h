#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <thread>
#endif

namespace trackmint {

// While it lives, SIGINT, SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break, closing the
// console, logging off and shutting down on Windows) no longer end the
// process: the first of them requests a stop through Token(), so that a merge
// can clean up and leave the output as it was. Later ones are let go. A
// signal that was ignored when the program started stays ignored. Raises
// std::runtime_error when the thread that waits cannot start.
class InterruptRequest
{
public:
    InterruptRequest();
    ~InterruptRequest();
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;

    std::stop_token Token() const { return m_source.get_token(); }
    // 128 and the number of the signal that requested the stop, as a shell
    // reports a program the signal ended; 0 while none has.
    int ExitStatus() const { return m_status.load(); }

private:
    void Request(int status);

    std::stop_source m_source;
    std::atomic<int> m_status{0};
#ifdef _WIN32
    static BOOL WINAPI OnConsoleEvent(DWORD event);
    HANDLE m_done = nullptr; // set once the stop is dealt with
#else
    // The signals are blocked in every thread and taken by one that waits
    // for them with sigwait, so no handler runs: nothing async-signal-unsafe
    // can happen, and no system call of the merge is interrupted.
    sigset_t m_signals{};
    sigset_t m_previousMask{};
    int m_wake = 0; // a signal of the set, which wakes the waiter; 0: no waiter
    std::atomic<bool> m_finished{false};
    std::thread m_waiter;
#endif
};

struct CliContext;

// Runs work under an InterruptRequest, giving it the request's token: a stop
// is reported as "trackmint-cli: NAME interrupted", an I/O error as such and
// running out of memory on path. The exit status.
int RunStoppable(CliContext& context, std::string_view name, const std::string& path,
                 const std::function<void(std::stop_token)>& work);

} // namespace trackmint

#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace trackmint {

// Exit statuses of trackmint-cli.
enum ExitStatus : int {
    ExitSuccess = 0,
    ExitPackError = 1, // a pack or the output could not be read or written
    ExitUsage = 2,
    // 128 and a signal's number, as a shell reports a program the signal
    // ended: a merge stopped by SIGHUP, SIGINT or SIGTERM, and output cut
    // off by a closed pipe (SIGPIPE).
    ExitHangUp = 129,
    ExitInterrupted = 130,
    ExitBrokenPipe = 141,
    ExitTerminated = 143,
};

// Runs trackmint-cli with args (without the program name), writing to out and
// err; returns the exit status. errIsTerminal allows progress lines on err.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

} // namespace trackmint

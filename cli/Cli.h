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
};

// Runs trackmint-cli with args (without the program name), writing to out and
// err; returns the exit status. errIsTerminal allows progress lines on err.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

} // namespace trackmint

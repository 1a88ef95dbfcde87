#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace trackmint::testing {

// What one run of the command line gave: its status and both outputs.
struct CliRun
{
    int status;
    std::string out;
    std::string err;
};

inline CliRun RunWith(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace trackmint::testing

#include "cli/Cli.h"
#include "cli/StandardOutput.h"
#include "runtime/Utf16.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {
bool StderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

int RunWithStandardOutput(const std::vector<std::string>& args)
{
    trackmint::StandardOutput output;
    std::ostream out(&output);
    const int status = trackmint::RunCli(args, out, std::cerr, StderrIsTerminal());
    return trackmint::FinishOutput(out, output, std::cerr, status);
}
} // namespace

#ifdef _WIN32
// Paths arrive as UTF-16 and travel on as UTF-8, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(trackmint::Narrow(argv[i]));
    return RunWithStandardOutput(args);
}
#else
int main(int argc, char** argv)
{
    // Past a file-size limit (ulimit -f) a write fails with "File too large"
    // and the merge cleans up, rather than the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunWithStandardOutput(args);
}
#endif

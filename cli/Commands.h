#pragma once

// Internal to trackmint-cli: each subcommand registers itself on the app and
// sets status when it has run.

#include <iosfwd>

namespace CLI {
class App;
}

namespace trackmint {

struct CliContext
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
    int status;
};

// Prints "trackmint-cli: PATH: TEXT" for an error that concerns path.
void ReportError(CliContext& context, const std::string& path, const std::string& text);

void AddCheckCommand(CLI::App& app, CliContext& context);
void AddInfoCommand(CLI::App& app, CliContext& context);
void AddListCommand(CLI::App& app, CliContext& context);
void AddMergeCommand(CLI::App& app, CliContext& context);

} // namespace trackmint

#pragma once

// Internal to trackmint-cli: each subcommand registers itself on the app and
// sets status when it has run.

#include <iosfwd>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace trackmint {

namespace CliText {
inline constexpr std::string_view OutOfMemory = "Out of memory";
} // namespace CliText

struct CliContext
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
    int status;
};

// Prints "trackmint-cli: PATH: TEXT" for an error that concerns path, with
// the path's control characters escaped.
void ReportError(CliContext& context, const std::string& path, std::string_view text);

void AddCheckCommand(CLI::App& app, CliContext& context);
void AddInfoCommand(CLI::App& app, CliContext& context);
void AddListCommand(CLI::App& app, CliContext& context);
void AddMergeCommand(CLI::App& app, CliContext& context);

} // namespace trackmint

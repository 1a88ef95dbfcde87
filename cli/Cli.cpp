#include "cli/Cli.h"

#include "cli/Commands.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace trackmint {

void ReportError(CliContext& context, const std::string& path, const std::string& text)
{
    context.err << "trackmint-cli: " << path << ": " << text << '\n';
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal)
{
    CLI::App app("Counts, lists, checks and merges Trackmint track packs (.lvk).", "trackmint-cli");
    app.set_version_flag("--version", std::string(TRACKMINT_VERSION));
    app.require_subcommand(1);

    CliContext context{out, err, errIsTerminal, ExitSuccess};
    AddInfoCommand(app, context);
    AddListCommand(app, context);
    AddMergeCommand(app, context);
    AddCheckCommand(app, context);

    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? ExitSuccess : ExitUsage;
    }
    return context.status;
}

} // namespace trackmint

#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Output.h"
#include "runtime/Folders.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <new>
#include <ostream>

namespace trackmint {

namespace {

constexpr const char* HelpFooter = R"(Exit status:
  0    success
  1    a pack could not be read, or the output not written
  2    the command line is wrong
  130  a merge was interrupted (129 by SIGHUP, 143 by SIGTERM)

Examples:
  trackmint-cli info a.lvk b.lvk
  trackmint-cli list --json a.lvk
  trackmint-cli merge -o all.lvk a.lvk b.lvk)";

// A word that names a file rather than an option: the user meant a pack.
bool LooksLikePath(const std::string& word)
{
    return word.find_first_of("./\\") != std::string::npos || FileExists(word);
}

// What went wrong, naming the word that did not fit, and the command whose
// help tells more.
std::string UsageErrorText(const CLI::App& app, const CLI::ParseError& error,
                           const CLI::App* command)
{
    const std::vector<std::string> extras = app.remaining(true);
    if (!extras.empty()) {
        const std::string& word = extras.front();
        const std::string quoted = "'" + EscapePath(word) + "'";
        if (command == nullptr && !word.starts_with('-'))
            return "unknown command " + quoted;
        if (word.size() > 1 && word.starts_with('-')) {
            std::string text = "unknown option " + quoted;
            if (command != nullptr && LooksLikePath(word))
                text += "\ntrackmint-cli: to name a pack that begins with '-', write './" +
                        EscapePath(word) + "' or put '--' before it";
            return text;
        }
        return "unexpected argument " + quoted;
    }
    if (command == nullptr)
        return "a command is required: info, list, merge or check";
    return error.what();
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool errIsTerminal)
{
    CLI::App app("Counts, lists, checks and merges Trackmint track packs (.lvk).", "trackmint-cli");
    // Before the commands are added, which take the setting over: a path
    // such as "/packs/a.lvk" is a pack on Windows too.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "trackmint-cli " + std::string(TRACKMINT_VERSION));
    app.require_subcommand(1);
    app.footer(HelpFooter);

    CliContext context{out, err, errIsTerminal, ExitSuccess};
    AddInfoCommand(app, context);
    AddListCommand(app, context);
    AddMergeCommand(app, context);
    AddCheckCommand(app, context);

    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::Success& e) {
        // --help and --version.
        app.exit(e, out, err);
        return ExitSuccess;
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> commands = app.get_subcommands();
        const CLI::App* command = commands.empty() ? nullptr : commands.front();
        err << "trackmint-cli: " << UsageErrorText(app, e, command) << '\n'
            << "Try 'trackmint-cli " << (command ? command->get_name() + " " : "")
            << "--help' for more information.\n";
        return ExitUsage;
    }
    return context.status;
}

} // namespace

void ReportError(CliContext& context, const std::string& path, std::string_view text)
{
    context.err << "trackmint-cli: " << EscapePath(path) << ": " << text << '\n';
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal)
{
    // Whatever a command did not catch ends here, never in std::terminate.
    try {
        return Run(args, out, err, errIsTerminal);
    } catch (const std::bad_alloc&) {
        err << "trackmint-cli: " << CliText::OutOfMemory << '\n';
    } catch (const std::exception& e) {
        err << "trackmint-cli: " << e.what() << '\n';
    }
    return ExitPackError;
}

} // namespace trackmint

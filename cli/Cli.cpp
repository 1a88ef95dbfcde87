#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "format/PackFolder.h"
#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <new>
#include <ostream>

namespace trackmint {

namespace {

// A command line that the check let through and the parser still refused:
// a word the check does not know of. Named, in our own words.
std::string UnparsedText(const CLI::App& app)
{
    const std::vector<std::string> extras = app.remaining(true);
    if (!extras.empty())
        return "unexpected argument '" + EscapePath(extras.front()) + "'";
    return "the command line could not be read";
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool errIsTerminal)
{
    const UsageCheck check = CheckUsage(args);
    switch (check.What) {
    case UsageCheck::Outcome::Help:
        out << HelpText(check.Command);
        return ExitSuccess;
    case UsageCheck::Outcome::Version:
        out << "trackmint-cli " << TRACKMINT_VERSION << '\n';
        return ExitSuccess;
    case UsageCheck::Outcome::Error:
        WriteUsageError(err, check.Command, check.Error);
        return ExitUsage;
    case UsageCheck::Outcome::Run:
        break;
    }

    // The parser only binds what the check let through; its own help and
    // texts never reach the user.
    CLI::App app("", "trackmint-cli");
    // Before the commands are added, which take the setting over: a path
    // such as "/packs/a.lvk" is a pack on Windows too.
    app.allow_windows_style_options(false);
    app.set_help_flag();
    app.require_subcommand(1);

    CliContext context{out, err, errIsTerminal, ExitSuccess};
    AddInfoCommand(app, context);
    AddListCommand(app, context);
    AddMergeCommand(app, context);
    AddCheckCommand(app, context);
    AddExtractCommand(app, context);
    AddCreateCommand(app, context);
    for (CLI::App* command : app.get_subcommands({}))
        command->set_help_flag();

    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed(check.Words.rbegin(), check.Words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError&) {
        WriteUsageError(err, check.Command, UnparsedText(app));
        return ExitUsage;
    }
    return context.status;
}

} // namespace

void WriteUsageError(std::ostream& err, const CommandUsage* command, std::string_view text)
{
    err << "trackmint-cli: " << text << '\n'
        << "Try 'trackmint-cli " << (command ? std::string(command->Name) + " " : "")
        << "--help' for more information.\n";
}

void ReportError(CliContext& context, const std::string& path, std::string_view text)
{
    context.err << "trackmint-cli: " << EscapePath(path) << ": " << text << '\n';
}

std::vector<PackArgument> ExpandFolders(const std::vector<std::string>& words, CliContext& context)
{
    std::vector<PackArgument> packs;
    for (const std::string& word : words) {
        if (!FolderExists(word)) {
            packs.push_back({word, {}});
            continue;
        }
        try {
            const FolderPacks inside = ReadPackFolder(word);
            if (!inside.Skipped.empty()) {
                const size_t count = inside.Skipped.size();
                std::string text =
                    "skipped " + std::to_string(count) + (count == 1 ? " entry: " : " entries: ");
                for (size_t i = 0; i < count; ++i)
                    text += (i == 0 ? "" : ", ") + EscapePath(inside.Skipped[i].Name) + " (" +
                            std::string(inside.Skipped[i].Reason) + ")";
                ReportError(context, word, text);
            }
            if (inside.Packs.empty())
                packs.push_back({word, std::string(CliText::NoPacks)});
            for (const std::string& pack : inside.Packs)
                packs.push_back({pack, {}});
        } catch (const IoError& error) {
            packs.push_back({word, error.Text()});
        }
    }
    return packs;
}

std::string PackErrorText(const IoError& error)
{
    if (error.Code() != IoCode::ReadBeyondEnd || error.Text() != IoText::ReadBeyondEnd)
        return error.Text();
    try {
        InputFile file(error.Path());
        const int64_t size = file.Size();
        const int32_t easy = ReadInt32BE(file);
        // Each entry takes five bytes at least: a count above the file's
        // length is no pack's, but text's or another format's.
        if (easy > size)
            return error.Text() + " (this does not look like a track pack: its header claims " +
                   std::to_string(easy) + " easy tracks in " + std::to_string(size) + " bytes)";
    } catch (const IoError&) {
    }
    return error.Text();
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
        err << "trackmint-cli: " << EscapePath(e.what()) << '\n';
    }
    return ExitPackError;
}

} // namespace trackmint

/*
 * Registers the create subcommand, whose parsed options live in a shared CreateOptions that the
 * parser fills and the callback reads after parsing. The callback runs RunCreate, which rejects an
 * 'auto' encoding as a usage error and otherwise packs the single folder into the output under
 * RunStoppable, storing the exit status in context.status.
 */
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "merge/TrackFolder.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace trackmint {

namespace {

struct CreateOptions
{
    std::string output;
    // The code page names are written in; 'auto' is refused in RunCreate.
    std::string encoding = "utf-8";
    std::vector<std::string> folders; // one, as the command line was checked
};

int RunCreate(const CreateOptions& options, CliContext& context)
{
    // Names are written in one page; "auto" finds one only from names in bytes.
    if (IsAutoEncoding(options.encoding)) {
        WriteUsageError(context.err, FindCommandUsage("create"),
                        "--encoding: 'auto' finds the page of names already written; create "
                        "needs the page to write them in, such as utf-8 or windows-1251");
        return ExitUsage;
    }
    // Held by reference, which stays valid because the lambda runs before RunStoppable returns.
    const std::string& folder = options.folders.front();
    return RunStoppable(context, "create", options.output, [&](std::stop_token stop) {
        CreatePack(folder, options.output, options.encoding, {}, std::move(stop));
    });
}

} // namespace

void AddCreateCommand(CLI::App& app, CliContext& context)
{
    // Shared so the options outlive this function: the parser writes them now and the callback
    // reads them later.
    auto options = std::make_shared<CreateOptions>();
    CLI::App* command = app.add_subcommand("create");
    command->add_option("-o,--output", options->output)->required();
    command->add_option("--encoding", options->encoding);
    command->add_option("FOLDER", options->folders)->required();
    command->callback([options, &context] { context.status = RunCreate(*options, context); });
}

} // namespace trackmint

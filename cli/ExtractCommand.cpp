/*
 * Registers the extract subcommand, which unpacks one pack into a folder. Its options live in a
 * shared ExtractCommandOptions filled by the parser and read by the callback. The callback runs
 * RunExtract under RunStoppable and stores the exit status in context.status.
 */
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Output.h"
#include "merge/TrackFolder.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trackmint {

namespace {

struct ExtractCommandOptions
{
    std::string folder;
    std::string encoding = "auto";
    bool json = false;
    std::vector<std::string> packs; // one, as the command line was checked
};

int RunExtract(const ExtractCommandOptions& options, CliContext& context)
{
    const std::string& pack = options.packs.front();
    // With no -C given, DefaultTrackFolder derives the folder from the pack's path.
    const std::string folder = options.folder.empty() ? DefaultTrackFolder(pack) : options.folder;
    return RunStoppable(context, "extract", pack, [&](std::stop_token stop) {
        ExtractOptions extract;
        extract.Encoding = options.encoding;
        // A stop requested by an interrupt reaches ExtractPack through this token.
        extract.Stop = std::move(stop);
        if (options.json)
            extract.ManifestCopy = [&context](std::string_view piece) { context.out << piece; };
        ExtractPack(pack, folder, extract);
    });
}

} // namespace

void AddExtractCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<ExtractCommandOptions>();
    CLI::App* command = app.add_subcommand("extract");
    command->add_option("-C,--directory", options->folder);
    command->add_option("--encoding", options->encoding);
    command->add_flag("--json", options->json);
    command->add_option("PACK", options->packs)->required();
    command->callback([options, &context] { context.status = RunExtract(*options, context); });
}

} // namespace trackmint

#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "format/PackHeader.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

namespace trackmint {

namespace {

struct InfoOptions
{
    bool json = false;
    std::vector<std::string> packs;
};

struct PackCounts
{
    std::string path;
    LevelCounts counts;
};

void WriteText(std::ostream& out, const std::vector<PackCounts>& packs,
               const CollectionState& state)
{
    std::vector<std::vector<std::string>> rows = {{"Easy", "Medium", "Hard", "Pack"}};
    for (const PackCounts& pack : packs) {
        std::vector<std::string>& row = rows.emplace_back();
        for (TrackLevel level : TrackLevels)
            row.push_back(std::to_string(pack.counts[LevelIndex(level)]));
        row.push_back(pack.path);
    }
    WriteColumns(out, rows, {true, true, true, false});

    // The totals under the captions of the main window, values lined up.
    const auto total = [&out](std::string_view caption, int64_t value) {
        out << caption << std::string(8 - caption.size(), ' ') << value << '\n';
    };
    out << '\n';
    for (TrackLevel level : TrackLevels)
        total(LevelCaption(level), state.Total(level));
    total("Tracks: ", state.TrackTotal());
    total("Files: ", static_cast<int64_t>(packs.size()));
}

void WriteJsonReport(std::ostream& out, const std::vector<PackCounts>& packs,
                     const CollectionState& state)
{
    nlohmann::ordered_json document;
    nlohmann::ordered_json& list = document["packs"] = nlohmann::ordered_json::array();
    for (const PackCounts& pack : packs) {
        nlohmann::ordered_json item;
        item["path"] = pack.path;
        for (TrackLevel level : TrackLevels)
            item[std::string(LevelName(level))] = pack.counts[LevelIndex(level)];
        list.push_back(std::move(item));
    }
    for (TrackLevel level : TrackLevels)
        document[std::string(LevelName(level))] = state.Total(level);
    document["tracks"] = state.TrackTotal();
    document["files"] = packs.size();
    WriteJson(out, document);
}

int RunInfo(const InfoOptions& options, CliContext& context)
{
    // The same totals as the main window: a pack that cannot be read is
    // reported and left out of them.
    CollectionState state;
    std::vector<PackCounts> packs;
    int status = ExitSuccess;
    for (const std::string& path : options.packs) {
        try {
            const PackHeader header = ReadPackHeader(path);
            state.AddCounts(header.Counts);
            packs.push_back({path, header.Counts});
        } catch (const IoError& error) {
            ReportError(context, error.Path(), error.Text());
            status = ExitPackError;
        }
    }
    if (options.json)
        WriteJsonReport(context.out, packs, state);
    else
        WriteText(context.out, packs, state);
    return status;
}

} // namespace

void AddInfoCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<InfoOptions>();
    CLI::App* command =
        app.add_subcommand("info", "Shows the easy, medium and hard counts of packs and their "
                                   "totals");
    command->add_flag("--json", options->json, "Print one JSON object");
    command->add_option("PACK", options->packs, "Track packs (.lvk)")->required();
    command->callback([options, &context] { context.status = RunInfo(*options, context); });
}

} // namespace trackmint

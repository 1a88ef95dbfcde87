#include "cli/ArrangeOptions.h"
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/JobOptions.h"
#include "cli/Output.h"
#include "format/PackCheck.h"
#include "format/PackHeader.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"

#include <CLI/CLI.hpp>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

namespace {

struct InfoOptions
{
    bool json = false;
    ArrangeOptions arrange;
    std::vector<std::string> packs;
    std::string job; // in place of packs
    bool refresh = false;
};

// "Easy: ", "Medium: ", "Hard: ": the captions of the main window's totals.
constexpr std::string_view LevelCaption(TrackLevel level)
{
    constexpr std::array<std::string_view, 3> captions = {"Easy: ", "Medium: ", "Hard: "};
    return captions[LevelIndex(level)];
}

struct PackCounts
{
    std::string path;
    LevelCounts counts; // as tracks go: a negative count is 0
    std::vector<PackProblem> problems;
};

struct PackFailure
{
    std::string path;
    std::string error;
};

// The totals under the table.
struct Totals
{
    PerLevel<int64_t> levels{};
    int64_t tracks = 0;
};

Totals TotalsOf(const CollectionState& state)
{
    Totals totals;
    for (TrackLevel level : TrackLevels)
        totals.levels[LevelIndex(level)] = state.Total(level);
    totals.tracks = state.TrackTotal();
    return totals;
}

void WriteText(std::ostream& out, const std::vector<PackCounts>& packs, const Totals& totals)
{
    std::vector<std::vector<std::string>> rows = {{"Easy", "Medium", "Hard", "Pack"}};
    for (const PackCounts& pack : packs) {
        std::vector<std::string>& row = rows.emplace_back();
        for (TrackLevel level : TrackLevels)
            row.push_back(std::to_string(pack.counts[LevelIndex(level)]));
        row.push_back(EscapePath(pack.path));
    }
    WriteColumns(out, rows, {true, true, true, false});

    // The totals under the captions of the main window, values lined up.
    const auto total = [&out](std::string_view caption, int64_t value) {
        out << caption << std::string(8 - caption.size(), ' ') << value << '\n';
    };
    out << '\n';
    for (TrackLevel level : TrackLevels)
        total(LevelCaption(level), totals.levels[LevelIndex(level)]);
    total("Tracks: ", totals.tracks);
    total("Files: ", static_cast<int64_t>(packs.size()));
}

void WriteJsonReport(std::ostream& out, const std::vector<PackCounts>& packs,
                     const std::vector<PackFailure>& failures, const Totals& totals)
{
    nlohmann::ordered_json document;
    nlohmann::ordered_json& list = document["packs"] = nlohmann::ordered_json::array();
    for (const PackCounts& pack : packs) {
        nlohmann::ordered_json item;
        AddJsonPath(item, pack.path);
        for (TrackLevel level : TrackLevels)
            item[std::string(LevelName(level))] = pack.counts[LevelIndex(level)];
        // As `check --json` gives them, for a pack that has any.
        if (!pack.problems.empty())
            item["problems"] = ProblemsJson(pack.problems);
        list.push_back(std::move(item));
    }
    for (TrackLevel level : TrackLevels)
        document[std::string(LevelName(level))] = totals.levels[LevelIndex(level)];
    document["tracks"] = totals.tracks;
    document["files"] = packs.size();
    if (!failures.empty()) {
        nlohmann::ordered_json& errors = document["errors"] = nlohmann::ordered_json::array();
        for (const PackFailure& failure : failures) {
            nlohmann::ordered_json item;
            AddJsonPath(item, failure.path);
            item["error"] = failure.error;
            errors.push_back(std::move(item));
        }
    }
    WriteJson(out, document);
}

// What merge would write with the options given: per pack the tracks it
// gives each level of the merged pack, and the merged pack's counts.
int RunInfoOfMerge(const InfoOptions& options, CliContext& context)
{
    const std::optional<MergePlan> plan =
        PlanChosenMerge(options.packs, options.arrange, "info", context);
    if (!plan)
        return context.status;
    std::vector<PackCounts> packs;
    for (const PlannedPack& pack : plan->Packs)
        packs.push_back({pack.Path, {}, {}});
    Totals totals;
    for (TrackLevel level : TrackLevels) {
        for (const PlannedTrack& track : plan->Tracks[LevelIndex(level)])
            ++packs[track.Pack].counts[LevelIndex(level)];
        totals.levels[LevelIndex(level)] =
            static_cast<int64_t>(plan->Tracks[LevelIndex(level)].size());
    }
    totals.tracks = plan->TrackCount();
    if (options.json)
        WriteJsonReport(context.out, packs, {}, totals);
    else
        WriteText(context.out, packs, totals);
    return ExitSuccess;
}

int RunInfo(const InfoOptions& options, CliContext& context)
{
    if (!options.job.empty())
        return RunInfoJob(options.job, options.refresh, options.json, context);
    if (options.arrange.Any())
        return RunInfoOfMerge(options, context);
    // The same totals as the main window: a pack that cannot be read is
    // reported and left out of them.
    CollectionState state;
    std::vector<PackCounts> packs;
    std::vector<PackFailure> failures;
    const auto fail = [&](const std::string& path, std::string_view text) {
        ReportError(context, path, text);
        failures.push_back({path, std::string(text)});
    };
    for (const auto& [path, unusable] : ExpandFolders(options.packs)) {
        if (!unusable.empty()) {
            fail(path, unusable);
            continue;
        }
        try {
            const ListedPack& listed = state.Add(path);
            LevelCounts counts{};
            for (TrackLevel level : TrackLevels)
                counts[LevelIndex(level)] = TracksOf(listed.Tracks.Header.Count(level));
            packs.push_back({path, counts, listed.Problems()});
        } catch (const IoError& error) {
            fail(error.Path(), error.Text());
        } catch (const std::bad_alloc&) {
            fail(path, CliText::OutOfMemory);
        }
    }
    if (options.json)
        WriteJsonReport(context.out, packs, failures, TotalsOf(state));
    else if (!packs.empty()) // with none read, the errors say it all
        WriteText(context.out, packs, TotalsOf(state));
    return failures.empty() ? ExitSuccess : ExitPackError;
}

} // namespace

void AddInfoCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<InfoOptions>();
    CLI::App* command =
        app.add_subcommand("info", "Shows the easy, medium and hard counts of packs and their "
                                   "totals");
    command->add_flag("--json", options->json);
    AddArrangeOptions(*command, options->arrange);
    command->add_option("--job", options->job);
    command->add_flag("--refresh", options->refresh);
    command->add_option("PACK", options->packs); // or --job: checked with the command line
    command->callback([options, &context] { context.status = RunInfo(*options, context); });
}

} // namespace trackmint

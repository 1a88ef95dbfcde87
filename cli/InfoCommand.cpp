#include "cli/ArrangeOptions.h"
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/JobOptions.h"
#include "cli/Output.h"
#include "format/PackCheck.h"
#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"

#include <CLI/CLI.hpp>
#include <array>
#include <memory>
#include <new>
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

// The sums wrap around in 32 bits, as the main window's do.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

struct PackCounts
{
    std::string path;
    LevelCounts counts; // as tracks go: a negative count is 0
    int64_t damagedTracks = 0;
};

struct PackFailure
{
    std::string path;
    std::string error;
};

// What the main window shows of the packs read: their totals and number.
struct Totals
{
    PerLevel<int32_t> levels{};
    int64_t files = 0;

    void Add(const LevelCounts& counts)
    {
        for (TrackLevel level : TrackLevels)
            levels[LevelIndex(level)] =
                WrappingAdd(levels[LevelIndex(level)], counts[LevelIndex(level)]);
        ++files;
    }
    int32_t Tracks() const
    {
        int32_t total = 0;
        for (const int32_t level : levels)
            total = WrappingAdd(total, level);
        return total;
    }
};

std::string DamagedTracks(int64_t count)
{
    return std::to_string(count) +
           (count == 1 ? " damaged track cannot" : " damaged tracks cannot") + " be merged";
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
    total("Tracks: ", totals.Tracks());
    total("Files: ", totals.files);

    // What the JSON lists as problems, in a line per damaged pack.
    bool damage = false;
    for (const PackCounts& pack : packs) {
        if (pack.damagedTracks == 0)
            continue;
        if (!damage)
            out << '\n';
        damage = true;
        out << EscapePath(pack.path) << ": " << DamagedTracks(pack.damagedTracks)
            << " (trackmint-cli check lists them)\n";
    }
}

// Each pack is written as soon as it is read, with at most ListedProblems
// of its problems; the totals and the errors close the document.
void WriteJsonPack(std::ostream& out, bool first, const PackCounts& pack,
                   const ListedPackProblems& problems)
{
    std::string item = first ? "{" : ",{";
    item += JsonPathMembers(pack.path);
    for (TrackLevel level : TrackLevels)
        item += ",\"" + std::string(LevelName(level)) +
                "\":" + std::to_string(pack.counts[LevelIndex(level)]);
    // As `check --json` gives them, for a pack that has any.
    if (pack.damagedTracks > 0)
        item += "," + ProblemsJson(problems.Listed, problems.More);
    out << item << '}';
}

void WriteJsonEnd(std::ostream& out, const std::vector<PackFailure>& failures, const Totals& totals)
{
    std::string end = "]";
    for (TrackLevel level : TrackLevels)
        end += ",\"" + std::string(LevelName(level)) +
               "\":" + std::to_string(totals.levels[LevelIndex(level)]);
    end += ",\"tracks\":" + std::to_string(totals.Tracks());
    end += ",\"files\":" + std::to_string(totals.files);
    if (!failures.empty()) {
        end += ",\"errors\":[";
        for (size_t i = 0; i < failures.size(); ++i)
            end += (i == 0 ? "{" : ",{") + JsonPathMembers(failures[i].path) +
                   ",\"error\":" + JsonString(failures[i].error) + '}';
        end += ']';
    }
    out << end << "}\n";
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
        packs.push_back({pack.Path, {}, 0});
    for (TrackLevel level : TrackLevels)
        for (const PlannedTrack& track : plan->Tracks[LevelIndex(level)])
            ++packs[track.Pack].counts[LevelIndex(level)];
    Totals totals;
    for (const PackCounts& pack : packs)
        totals.Add(pack.counts);
    if (options.json) {
        context.out << "{\"packs\":[";
        for (size_t i = 0; i < packs.size(); ++i)
            WriteJsonPack(context.out, i == 0, packs[i], {});
        WriteJsonEnd(context.out, {}, totals);
    } else {
        WriteText(context.out, packs, totals);
    }
    return ExitSuccess;
}

int RunInfo(const InfoOptions& options, CliContext& context)
{
    if (!options.job.empty())
        return RunInfoJob(options.job, options.refresh, options.json, context);
    if (options.arrange.Any())
        return RunInfoOfMerge(options, context);
    // The same totals as the main window: a pack that cannot be read is
    // reported and left out of them. A pack's counts and problems come from
    // one check of its header, which keeps none of it.
    Totals totals;
    std::vector<PackCounts> packs; // for the text's table only
    std::vector<PackFailure> failures;
    const auto fail = [&](const std::string& path, std::string_view text) {
        ReportError(context, path, text);
        failures.push_back({path, std::string(text)});
    };
    if (options.json)
        context.out << "{\"packs\":[";
    for (const auto& [path, unusable] : ExpandFolders(options.packs, context)) {
        if (!unusable.empty()) {
            fail(path, unusable);
            continue;
        }
        try {
            ListedPackProblems problems;
            InputFile file(path);
            const PackOutline outline = CheckPack(file, [&](const PackProblem& problem) {
                problems.Add(problem, options.json ? ListedProblems : 0);
            });
            file.Close();
            // A pack whose header is cut short cannot be listed.
            if (outline.HeaderCut)
                throw IoError(IoCode::ReadBeyondEnd, path);
            PackCounts pack{path, {}, problems.DamagedTracks};
            for (TrackLevel level : TrackLevels)
                pack.counts[LevelIndex(level)] = TracksOf(outline.Counts[LevelIndex(level)]);
            totals.Add(pack.counts);
            if (options.json)
                WriteJsonPack(context.out, totals.files == 1, pack, problems);
            else
                packs.push_back(std::move(pack));
        } catch (const IoError& error) {
            fail(error.Path(), PackErrorText(error));
        } catch (const std::bad_alloc&) {
            fail(path, CliText::OutOfMemory);
        }
    }
    if (options.json)
        WriteJsonEnd(context.out, failures, totals);
    else if (!packs.empty()) // with none read, the errors say it all
        WriteText(context.out, packs, totals);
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

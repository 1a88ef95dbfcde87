#include "cli/JobOptions.h"

#include "cli/ArrangeOptions.h"
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "merge/Merge.h"
#include "merge/Selection.h"
#include "merge/TrackChoice.h"
#include "runtime/CodePage.h"
#include "runtime/IoError.h"
#include "state/CollectionState.h"
#include "state/Job.h"
#include "state/JobCommand.h"

#include <algorithm>
#include <array>
#include <new>
#include <ostream>

namespace trackmint {

namespace {

bool Given(const std::vector<const OptionUsage*>& seen, std::string_view name)
{
    return std::any_of(seen.begin(), seen.end(),
                       [name](const OptionUsage* option) { return option->Long == name; });
}

// The options that say what to merge, which a job says itself.
constexpr std::array<std::string_view, 7> ChoiceOptions = {
    "--exclude", "--easy", "--medium", "--hard", "--rename", "--unique", "--encoding"};

// "trackmint-cli: PATH: TEXT", or without a path for an error of none (the
// 2 GiB bound of a plan without an output).
void ReportIoError(CliContext& context, const IoError& error)
{
    if (error.Path().empty())
        context.err << "trackmint-cli: " << error.Text() << '\n';
    else
        ReportError(context, error.Path(), error.Text());
}

// Reports the failure being handled while the job at path was read or
// planned; any other than these goes on.
void ReportJobFailure(CliContext& context, const std::string& path)
{
    try {
        throw;
    } catch (const JobError& error) {
        ReportError(context, error.Path(), error.Text());
    } catch (const IoError& error) {
        ReportIoError(context, error);
    } catch (const std::bad_alloc&) {
        ReportError(context, path, CliText::OutOfMemory);
    }
}

// A job and its packs as read for the command line.
struct OpenedJob
{
    Job job;
    std::vector<LoadedPack> loaded;
};

// A job opened for the command line: every pack there, and none changed
// unless refresh takes it as it is now. Reports what stands in the way.
std::optional<OpenedJob> OpenJob(const std::string& path, bool refresh, CliContext& context)
{
    try {
        Job job = ReadJob(path);
        std::vector<LoadedPack> loaded = LoadJobPacks(job, path);
        bool usable = true;
        for (size_t i = 0; i < job.Packs.size(); ++i) {
            const JobPack& pack = job.Packs[i];
            if (!loaded[i].Tracks) {
                ReportError(context, pack.Path, loaded[i].Error);
                usable = false;
                continue;
            }
            if (!loaded[i].Changed)
                continue;
            if (!refresh) {
                ReportError(context, path,
                            EscapePath(pack.Path) +
                                " changed since the job was saved (--refresh takes it as it is "
                                "now)");
                usable = false;
                continue;
            }
            // Taken as it is now only where the job's choice still means
            // what it did: its levels hold as many tracks as they did.
            const PackHeader& header = loaded[i].Tracks->Header;
            const bool fits =
                std::all_of(TrackLevels.begin(), TrackLevels.end(), [&](TrackLevel level) {
                    return header.EntryCount(level) == pack.Tracks[LevelIndex(level)];
                });
            const bool chosen =
                std::any_of(pack.LeftOut.begin(), pack.LeftOut.end(),
                            [](const std::vector<JobRange>& ranges) { return !ranges.empty(); }) ||
                job.Arrangement.has_value();
            if (!fits && chosen) {
                ReportError(context, path,
                            EscapePath(pack.Path) +
                                " changed, and its levels no longer hold the tracks the job "
                                "chose");
                usable = false;
                continue;
            }
            job.Packs[i].Stamp = loaded[i].Tracks->Stamp;
            for (TrackLevel level : TrackLevels)
                job.Packs[i].Tracks[LevelIndex(level)] = header.EntryCount(level);
        }
        if (!usable)
            return std::nullopt;
        return OpenedJob{std::move(job), std::move(loaded)};
    } catch (...) {
        ReportJobFailure(context, path);
    }
    return std::nullopt;
}

// The job's packs listed, and the plan of what merging them writes.
struct JobPlan
{
    CollectionState state;
    MergePlan plan;
};

std::optional<JobPlan> PlanJob(const std::string& path, bool refresh, CliContext& context)
{
    std::optional<OpenedJob> opened = OpenJob(path, refresh, context);
    if (!opened)
        return std::nullopt;
    JobPlan planned;
    try {
        const ListedJob listed = ListJob(opened->job, std::move(opened->loaded), planned.state);
        planned.plan = PlanMerge(planned.state.Paths(), {});
        TrackChoice choice = planned.state.Choice();
        // An arrangement lists the tracks to write, as its rules do.
        if (listed.Arrangement) {
            choice.Keep = {};
            choice.Order = std::make_shared<const Arrangement>(ArrangementOf(*listed.Arrangement));
        }
        ChooseTracks(planned.plan, choice);
        return planned;
    } catch (...) {
        ReportJobFailure(context, path);
    }
    return std::nullopt;
}

// "Easy: ", "Medium: ", "Hard: ": the captions of the main window's totals.
constexpr std::string_view LevelCaption(TrackLevel level)
{
    constexpr std::array<std::string_view, 3> captions = {"Easy: ", "Medium: ", "Hard: "};
    return captions[LevelIndex(level)];
}

} // namespace

std::optional<std::string> CheckJobOptions(const CommandUsage& command,
                                           const std::vector<const OptionUsage*>& seen, bool packs)
{
    const bool job = Given(seen, JobOption::Job);
    if (job && Given(seen, JobOption::SaveJob))
        return "--job and --save-job cannot be given together";
    if (!job && Given(seen, JobOption::Refresh))
        return "--refresh goes with --job";
    if (!job)
        return std::nullopt;
    if (packs)
        return "--job takes no packs: the job lists them";
    if (command.Name == "merge")
        for (std::string_view option : ChoiceOptions)
            if (Given(seen, option))
                return std::string(option) +
                       " cannot be given with --job, which says what to merge";
    return std::nullopt;
}

bool NeedsPacks(const std::vector<const OptionUsage*>& seen)
{
    return !Given(seen, JobOption::Job);
}

int RunMergeJob(const MergeJobOptions& options, CliContext& context)
{
    std::optional<OpenedJob> opened = OpenJob(options.job, options.refresh, context);
    if (!opened)
        return ExitPackError;
    Job& job = opened->job;
    if (!options.output.empty())
        job.Output = options.output;
    if (job.Output.empty()) {
        WriteUsageError(context.err, FindCommandUsage("merge"),
                        "merge needs an output: the job has none, so give -o OUTPUT");
        return ExitUsage;
    }
    // The very command line the job shows as, so that both write one pack.
    std::vector<std::string> words = MergeArguments(job);
    std::vector<std::string> own;
    if (!options.workBase.empty())
        own = {"--work-base", options.workBase};
    if (options.wait)
        own.emplace_back("--wait");
    words.insert(words.begin() + 1, own.begin(), own.end());
    return RunCli(words, context.out, context.err, context.errIsTerminal);
}

int SaveMergeJob(const std::string& jobPath, const std::vector<std::string>& packWords,
                 const ArrangeOptions& arrange, const std::string& output, CliContext& context)
{
    // The packs listed as the window lists them, so that the job is the one
    // the window would save.
    CollectionState state;
    for (const auto& [path, error] : ExpandFolders(packWords, context)) {
        if (!error.empty()) {
            ReportError(context, path, error);
            return ExitPackError;
        }
        try {
            state.Add(path);
        } catch (const IoError& failure) {
            ReportError(context, failure.Path(), failure.Text());
            return ExitPackError;
        } catch (const std::bad_alloc&) {
            ReportError(context, path, CliText::OutOfMemory);
            return ExitPackError;
        }
    }
    std::optional<JobArrangement> arrangement;
    try {
        // Planned and checked as merge does, repeats aside, which only a
        // merge reads the data for.
        MergePlan plan = PlanMerge(state.Paths(), output);
        ArrangeOptions choice = arrange;
        choice.unique = false;
        ApplyArrangeOptions(plan, choice);

        std::vector<ExcludeRule> rules;
        for (const std::string& rule : arrange.exclude)
            rules.push_back(ParseExcludeRule(rule));
        const TrackSelection selection(rules, TrackCounts(plan));
        for (size_t pack = 0; pack < state.Count(); ++pack) {
            TrackKeep keep = state.Pack(pack).Keep;
            for (TrackLevel level : TrackLevels)
                for (size_t i = 0; i < keep[LevelIndex(level)].size(); ++i)
                    keep[LevelIndex(level)][i] = !selection.IsLeftOut(pack, level, i);
            state.SetChoice(pack, std::move(keep));
        }
        // The tracks as the plan now holds them, under their new names.
        if (arrange.ListsTracks() || !arrange.rename.empty()) {
            JobArrangement& laid = arrangement.emplace();
            for (TrackLevel level : TrackLevels)
                for (const PlannedTrack& track : plan.Tracks[LevelIndex(level)]) {
                    const JobTrack at{size_t{track.Pack} + 1, track.Level, size_t{track.Index} + 1};
                    laid.Levels[LevelIndex(level)].push_back(at);
                    if (track.NewName != 0 &&
                        std::none_of(laid.Renames.begin(), laid.Renames.end(),
                                     [&](const JobRename& rename) { return rename.Track == at; }))
                        laid.Renames.push_back({at, std::string(plan.Name(track))});
                }
        }
    } catch (const OptionRuleError& error) {
        return ReportRuleError(context, "merge", error);
    } catch (const SelectionError& error) {
        return ReportRuleError(context, "merge",
                               OptionRuleError("--exclude", error.Rule(), error.Text()));
    } catch (const IoError& error) {
        ReportIoError(context, error);
        return ExitPackError;
    } catch (const std::bad_alloc&) {
        ReportError(context, jobPath, CliText::OutOfMemory);
        return ExitPackError;
    }
    // A pack whose new names were written in a page shows its names in it.
    if (arrangement && !arrange.encoding.empty() && !IsAutoEncoding(arrange.encoding))
        for (const JobRename& rename : arrangement->Renames)
            state.SetNamesIn(rename.Track.Pack - 1, arrange.encoding);
    state.SetLeaveOutRepeats(arrange.unique);
    state.OutputPath = output;
    try {
        SaveJob(JobOf(state, std::move(arrangement)), jobPath);
    } catch (const IoError& error) {
        ReportIoError(context, error);
        return ExitPackError;
    }
    return ExitSuccess;
}

int RunInfoJob(const std::string& job, bool refresh, bool json, CliContext& context)
{
    const std::optional<JobPlan> planned = PlanJob(job, refresh, context);
    if (!planned)
        return ExitPackError;
    const MergePlan& plan = planned->plan;
    // Per pack, the tracks of each level the merge takes from it.
    std::vector<PerLevel<int64_t>> counts(plan.Packs.size(), PerLevel<int64_t>{});
    for (TrackLevel level : TrackLevels)
        for (const PlannedTrack& track : plan.Tracks[LevelIndex(level)])
            ++counts[track.Pack][LevelIndex(level)];
    if (json) {
        nlohmann::ordered_json document;
        document["job"] = job;
        nlohmann::ordered_json& list = document["packs"] = nlohmann::ordered_json::array();
        for (size_t pack = 0; pack < plan.Packs.size(); ++pack) {
            nlohmann::ordered_json item;
            AddJsonPath(item, planned->state.Pack(pack).ShownPath);
            for (TrackLevel level : TrackLevels)
                item[std::string(LevelName(level))] = counts[pack][LevelIndex(level)];
            list.push_back(std::move(item));
        }
        for (TrackLevel level : TrackLevels)
            document[std::string(LevelName(level))] = plan.Tracks[LevelIndex(level)].size();
        document["tracks"] = plan.TrackCount();
        document["files"] = plan.Packs.size();
        WriteJson(context.out, document);
        return ExitSuccess;
    }
    std::vector<std::vector<std::string>> rows = {{"Easy", "Medium", "Hard", "Pack"}};
    for (size_t pack = 0; pack < plan.Packs.size(); ++pack) {
        std::vector<std::string>& row = rows.emplace_back();
        for (TrackLevel level : TrackLevels)
            row.push_back(std::to_string(counts[pack][LevelIndex(level)]));
        row.push_back(EscapePath(planned->state.Pack(pack).ShownPath));
    }
    WriteColumns(context.out, rows, {true, true, true, false});
    const auto total = [&context](std::string_view caption, int64_t value) {
        context.out << caption << std::string(8 - caption.size(), ' ') << value << '\n';
    };
    context.out << '\n';
    for (TrackLevel level : TrackLevels)
        total(LevelCaption(level), static_cast<int64_t>(plan.Tracks[LevelIndex(level)].size()));
    total("Tracks: ", plan.TrackCount());
    total("Files: ", static_cast<int64_t>(plan.Packs.size()));
    return ExitSuccess;
}

int RunListJob(const std::string& job, bool refresh, bool json, const std::string& encoding,
               CliContext& context)
{
    const std::optional<JobPlan> planned = PlanJob(job, refresh, context);
    if (!planned)
        return ExitPackError;
    const MergePlan& plan = planned->plan;
    // Names in the page asked for; with auto, in the page the job keeps for
    // each pack.
    std::vector<std::optional<CodePage>> pages;
    for (size_t pack = 0; pack < plan.Packs.size(); ++pack) {
        if (encoding.empty())
            pages.emplace_back();
        else if (IsAutoEncoding(encoding)) {
            const std::string& page = planned->state.Pack(pack).NamesIn;
            pages.push_back(CodePage::Find(page.empty() ? CodePage::SystemName() : page));
        } else
            pages.push_back(CodePage::Find(encoding));
    }
    // As list shows what merge would write with the same options.
    WritePlannedTracks(context.out, plan, pages, json, job);
    return ExitSuccess;
}

} // namespace trackmint

/*
 * Chooses and orders a merge plan's tracks from the --exclude, level and --rename options, and
 * prints the tracks a plan will write. AddArrangeOptions binds the options to a command.
 * ApplyArrangeOptions then checks every rule against the packs' track counts and builds either a
 * filter or an Arrangement for ChooseTracks. The option being processed is noted as it goes, so
 * that a SelectionError comes back as an OptionRuleError naming it. PlanChosenMerge uses this for
 * info and list, and WritePlannedTracks prints the result as columns or JSON.
 */
#include "cli/ArrangeOptions.h"

#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "merge/Arrangement.h"
#include "merge/Selection.h"
#include "runtime/CodePage.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <memory>
#include <new>

namespace trackmint {

namespace {

// Indexed by LevelIndex, so the order must follow LevelIndex's order of the levels.
constexpr PerLevel<std::string_view> LevelOptions = {"--easy", "--medium", "--hard"};

// A page that names are written in, by the name it goes by.
struct NamedPage
{
    std::string Name;
    CodePage Page;
};

// The new name of a rename in bytes: as given, or encoded in the page asked
// for, "auto" standing for the page of the track's own pack.
std::string NameBytes(const RenameRule& rule, const std::string& encoding, const MergePlan& plan,
                      std::map<size_t, NamedPage>& pages)
{
    // An empty encoding keeps the name's bytes as typed, with no page lookup.
    if (encoding.empty())
        return rule.Name;
    // Rules count packs from 1, plan.Packs from 0. Each page is kept in pages by pack, so
    // detection runs once per pack however many renames name it.
    const size_t pack = rule.Track.Pack - 1;
    auto page = pages.find(pack);
    if (page == pages.end()) {
        // An alias is mapped to its canonical name; for "auto" that name is replaced by the page
        // detected from every entry name of the pack, across all levels.
        std::string name(CodePage::Canonical(encoding).value_or(encoding));
        if (IsAutoEncoding(encoding)) {
            std::vector<std::string_view> names;
            const PackHeader& header = plan.Packs[pack].Header;
            for (TrackLevel level : TrackLevels)
                for (size_t i = 0; i < header.EntryCount(level); ++i)
                    names.push_back(header.Entry(level, i).Name);
            name = CodePage::Detect(names);
        }
        std::optional<CodePage> found = CodePage::Find(name);
        if (!found) // known to the command line, yet not to this system
            throw OptionRuleError("--rename", rule.Track.Text, "This system cannot write " + name);
        page = pages.emplace(pack, NamedPage{name, std::move(*found)}).first;
    }
    CodePage::Encoded encoded = page->second.Page.Encode(rule.Name);
    // Every character the page lacks is listed, not just the first: two missing characters give
    // "NAME has no 'x', 'y'".
    if (!encoded.Missing.empty()) {
        std::string text = page->second.Name + " has no";
        for (size_t i = 0; i < encoded.Missing.size(); ++i)
            text += (i == 0 ? " '" : ", '") + encoded.Missing[i] + "'";
        throw OptionRuleError("--rename", rule.Track.Text, text);
    }
    return std::move(encoded.Bytes);
}

// What a rule that the packs refuse says, with the pack it numbers named as
// the user gave it: "Pack 1 (a.lvk) has only 20 hard tracks".
std::string WithPackName(const SelectionError& error, const MergePlan& plan)
{
    std::string text = error.Text();
    // The digits before the first colon are read as the pack number. With no colon, find gives
    // npos and the whole rule is scanned.
    const size_t colon = error.Rule().find(':');
    size_t pack = 0;
    for (size_t i = 0; i < colon && i < error.Rule().size(); ++i) {
        const char c = error.Rule()[i];
        // Any non-digit leaves the text as it is. Stopping once the number passes the pack count
        // keeps a long run of digits from overflowing pack.
        if (c < '0' || c > '9' || pack > plan.Packs.size())
            return text;
        pack = pack * 10 + static_cast<size_t>(c - '0');
    }
    const std::string named = "Pack " + std::to_string(pack) + " ";
    // For rule "1:hard:30" and text "Pack 1 has only 20 hard tracks", "(a.lvk) " goes in just
    // after "Pack 1 ". Pack 0, an empty prefix or a text naming another pack stay unchanged.
    if (pack >= 1 && pack <= plan.Packs.size() && text.starts_with(named))
        text.insert(named.size(), "(" + plan.Packs[pack - 1].Path + ") ");
    return text;
}

} // namespace

bool ArrangeOptions::ListsTracks() const
{
    // True as soon as any of --easy, --medium or --hard was given at least once.
    return std::any_of(levels.begin(), levels.end(),
                       [](const std::vector<std::string>& rules) { return !rules.empty(); });
}

bool ArrangeOptions::Any() const
{
    return ListsTracks() || !rename.empty() || !exclude.empty() || unique;
}

void AddArrangeOptions(CLI::App& command, ArrangeOptions& options)
{
    // One rule each time: what follows may be a pack.
    command.add_option("--exclude", options.exclude)->allow_extra_args(false);
    // One option per level, each bound to the slot of its own level.
    for (TrackLevel level : TrackLevels)
        command
            .add_option(std::string(LevelOptions[LevelIndex(level)]),
                        options.levels[LevelIndex(level)])
            ->allow_extra_args(false);
    command.add_option("--rename", options.rename)->allow_extra_args(false);
    command.add_option("--encoding", options.encoding);
    command.add_flag("--unique", options.unique);
}

OptionRuleError::OptionRuleError(std::string_view option, std::string_view rule,
                                 std::string_view text)
    : std::runtime_error(std::string(option) + ": " + std::string(rule) + ": " + std::string(text)),
      Option(option), Rule(rule), Text(text)
{
}

LeftOutCount ApplyArrangeOptions(MergePlan& plan, const ArrangeOptions& options)
{
    // Track counts per pack and level, against which every rule of every option is checked.
    const std::vector<PerLevel<size_t>> counts = TrackCounts(plan);
    // Updated before each stage, so the catch below names the option whose rule failed.
    std::string_view option = "--exclude";
    try {
        std::vector<ExcludeRule> rules;
        for (const std::string& rule : options.exclude)
            rules.push_back(ParseExcludeRule(rule));
        // Built even with no rules, since ListArrangement and the Excluded count read it.
        const TrackSelection selection(rules, counts);
        // With only exclusions or --unique there is no arrangement. The filter keeps the
        // unselected tracks, or, with no rules, everything.
        if (!options.ListsTracks() && options.rename.empty())
            return ChooseTracks(
                plan, {rules.empty() ? TrackFilter() : KeepUnselected(selection), options.unique});

        auto arrangement = std::make_shared<Arrangement>();
        // Listed levels replace the list order; the exclusions then shape only the Excluded count.
        if (options.ListsTracks()) {
            for (TrackLevel level : TrackLevels) {
                option = LevelOptions[LevelIndex(level)];
                for (const std::string& rule : options.levels[LevelIndex(level)])
                    AppendRuleTracks(arrangement->Levels[LevelIndex(level)], ParseArrangeRule(rule),
                                     counts);
            }
        } else {
            *arrangement = ListArrangement(counts, selection);
        }
        option = "--rename";
        std::vector<RenameRule> renames;
        std::map<size_t, NamedPage> pages;
        for (const std::string& text : options.rename) {
            RenameRule& rule = renames.emplace_back(ParseRenameRule(text));
            // The rule is checked against the counts before NameBytes indexes plan.Packs with its
            // pack.
            CheckRuleFits(rule.Track, counts);
            rule.Name = NameBytes(rule, options.encoding, plan, pages);
        }
        RenameTracks(*arrangement, renames, counts);
        // An empty filter: the arrangement alone decides which tracks stay.
        LeftOutCount count = ChooseTracks(plan, {TrackFilter(), options.unique, arrangement});
        // The Excluded count set by ChooseTracks is overwritten by what the selection left out.
        count.Excluded = selection.LeftOutCount();
        return count;
    } catch (const SelectionError& error) {
        throw OptionRuleError(option, error.Rule(), WithPackName(error, plan));
    }
}

int ReportRuleError(CliContext& context, std::string_view command, const OptionRuleError& error)
{
    WriteUsageError(context.err, FindCommandUsage(command),
                    error.Option + ": '" + EscapePath(error.Rule) + "': " + EscapePath(error.Text));
    return ExitUsage;
}

std::optional<MergePlan> PlanChosenMerge(const std::vector<std::string>& words,
                                         const ArrangeOptions& options, std::string_view command,
                                         CliContext& context)
{
    std::vector<std::string> packs;
    // The first unusable argument stops planning, with its error reported and ExitPackError set.
    for (const auto& [path, error] : ExpandFolders(words, context)) {
        if (!error.empty()) {
            ReportError(context, path, error);
            context.status = ExitPackError;
            return std::nullopt;
        }
        packs.push_back(path);
    }
    try {
        MergePlan plan = PlanMerge(packs, {});
        // The left-out count is not needed here: only the plan is shown.
        ApplyArrangeOptions(plan, options);
        return plan;
    } catch (const OptionRuleError& error) {
        context.status = ReportRuleError(context, command, error);
    } catch (const IoError& error) {
        // Only the 2 GiB bound names the output, which these commands have not.
        if (error.Path().empty())
            context.err << "trackmint-cli: " << error.Text() << '\n';
        else
            ReportError(context, error.Path(), error.Text());
        context.status = ExitPackError;
    } catch (const std::bad_alloc&) {
        context.err << "trackmint-cli: " << CliText::OutOfMemory << '\n';
        context.status = ExitPackError;
    }
    return std::nullopt;
}

std::string RuleName(const PlannedTrack& track)
{
    // Pack and Index count from 0 and are widened before the +1. Pack 1, hard, Index 2 gives
    // "2:hard:3".
    return std::to_string(uint64_t{track.Pack} + 1) + ":" + std::string(LevelName(track.Level)) +
           ":" + std::to_string(uint64_t{track.Index} + 1);
}

void WritePlannedTracks(std::ostream& out, const MergePlan& plan,
                        const std::vector<std::optional<CodePage>>& pages, bool json,
                        const std::optional<std::string>& job)
{
    const auto shown = [&](const PlannedTrack& track) {
        // pages needs a slot for every pack of the plan. Without a page, the name is shown with
        // its bytes escaped.
        const std::optional<CodePage>& page = pages[track.Pack];
        return page ? page->Decode(plan.Name(track)) : EscapeName(plan.Name(track));
    };
    if (json) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (TrackLevel level : TrackLevels) {
            // Numbering restarts for each level and counts from 1 in output order.
            size_t index = 0;
            for (const PlannedTrack& track : plan.Tracks[LevelIndex(level)]) {
                nlohmann::ordered_json entry;
                entry["level"] = LevelName(level);
                entry["index"] = ++index;
                entry["offset"] = track.Offset;
                entry["size"] = track.Size;
                // JSON gets the decoded name when the pack has a page, otherwise the raw bytes.
                // name_hex always carries the exact bytes.
                entry["name"] = pages[track.Pack] ? shown(track) : std::string(plan.Name(track));
                entry["name_hex"] = HexBytes(plan.Name(track));
                nlohmann::ordered_json from;
                from["pack"] = uint64_t{track.Pack} + 1;
                AddJsonPath(from, plan.Packs[track.Pack].Path);
                from["level"] = LevelName(track.Level);
                from["index"] = uint64_t{track.Index} + 1;
                entry["from"] = std::move(from);
                entries.push_back(std::move(entry));
            }
        }
        nlohmann::ordered_json document;
        // ordered_json keeps insertion order, so "job" comes before "entries".
        if (job)
            document["job"] = *job;
        document["entries"] = std::move(entries);
        WriteJson(out, document);
        return;
    }
    std::vector<std::vector<std::string>> rows = {
        {"Level", "Index", "Offset", "Size", "From", "Name"}};
    for (TrackLevel level : TrackLevels) {
        size_t index = 0;
        for (const PlannedTrack& track : plan.Tracks[LevelIndex(level)])
            rows.push_back({std::string(LevelName(level)), std::to_string(++index),
                            std::to_string(track.Offset), std::to_string(track.Size),
                            RuleName(track), shown(track)});
    }
    // One flag per column, set only for Index, Offset and Size.
    WriteColumns(out, rows, {false, true, true, true, false, false});
}

} // namespace trackmint

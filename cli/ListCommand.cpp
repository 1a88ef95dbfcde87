#include "cli/ArrangeOptions.h"
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/JobOptions.h"
#include "cli/Output.h"
#include "format/PackHeader.h"
#include "runtime/CodePage.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trackmint {

namespace {

struct ListOptions
{
    bool json = false;
    // Its encoding too: empty, names escaped byte by byte; "auto", found per pack.
    ArrangeOptions arrange;
    std::vector<std::string> packs;
    std::string job; // in place of packs
    bool refresh = false;
};

// A pack as listed: its header, and the page its names are decoded from.
struct ListedPack
{
    std::string path;
    PackSummary contents;
    std::optional<CodePage> page;

    const CodePage* Decoder() const { return page ? &*page : nullptr; }
};

// Calls visit(level, index from 1, entry, extent) for every entry in file
// order. Each extent is worked out from the header as the walk goes, so that
// listing a pack costs no more than reading its header.
template <typename Visit> void ForEachEntry(const PackSummary& contents, Visit visit)
{
    for (TrackLevel level : TrackLevels) {
        for (size_t i = 0; i < contents.Header.EntryCount(level); ++i)
            visit(level, i + 1, contents.Header.Entry(level, i),
                  contents.Header.Extent(level, i, contents.FileSize));
    }
}

std::vector<std::string> Row(const ListedPack& pack, bool withPack, TrackLevel level, size_t index,
                             const TrackEntryView& entry, const BlockExtent& extent)
{
    std::vector<std::string> row;
    if (withPack)
        row.push_back(EscapePath(pack.path));
    const int64_t fileSize = pack.contents.FileSize;
    row.insert(
        row.end(),
        {std::string(LevelName(level)), std::to_string(index), std::to_string(entry.Offset),
         extent.IsValid(fileSize) ? std::to_string(extent.Size()) : "invalid",
         pack.Decoder() != nullptr ? pack.Decoder()->Decode(entry.Name) : EscapeName(entry.Name)});
    return row;
}

// Two walks over the headers: one for the widths of the columns, one that
// writes each row as it is made. Several packs add a Pack column.
void WriteText(std::ostream& out, const std::vector<ListedPack>& packs)
{
    const bool withPack = packs.size() > 1;
    std::vector<std::string> titles = {"Level", "Index", "Offset", "Size", "Name"};
    std::vector<bool> alignRight = {false, true, true, true, false};
    if (withPack) {
        titles.insert(titles.begin(), "Pack");
        alignRight.insert(alignRight.begin(), false);
    }
    std::vector<size_t> widths(titles.size(), 0);
    WidenColumns(widths, titles);
    for (const ListedPack& pack : packs)
        ForEachEntry(pack.contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                                        const BlockExtent& extent) {
            WidenColumns(widths, Row(pack, withPack, level, index, entry, extent));
        });
    WriteRow(out, titles, widths, alignRight);
    for (const ListedPack& pack : packs)
        ForEachEntry(pack.contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                                        const BlockExtent& extent) {
            if (out)
                WriteRow(out, Row(pack, withPack, level, index, entry, extent), widths, alignRight);
        });
}

// Every entry names its pack. With one pack, its path also heads the object,
// as it always has.
void WriteJsonReport(std::ostream& out, const std::vector<ListedPack>& packs,
                     const std::vector<PackArgument>& failures)
{
    out << '{';
    if (packs.size() == 1 && failures.empty())
        out << JsonPathMembers(packs.front().path) << ',';
    out << "\"entries\":[";
    bool first = true;
    for (const ListedPack& pack : packs) {
        const std::string packMember = "{\"pack\":" + JsonString(pack.path);
        ForEachEntry(pack.contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                                        const BlockExtent& extent) {
            if (!out)
                return;
            std::string item = first ? packMember : "," + packMember;
            first = false;
            item += ",\"level\":\"" + std::string(LevelName(level)) + '"';
            item += ",\"index\":" + std::to_string(index);
            item += ",\"offset\":" + std::to_string(entry.Offset);
            item +=
                ",\"size\":" +
                (extent.IsValid(pack.contents.FileSize) ? std::to_string(extent.Size()) : "null");
            item += ",\"name\":" + JsonString(pack.Decoder() != nullptr
                                                  ? pack.Decoder()->Decode(entry.Name)
                                                  : entry.Name);
            item += ",\"name_hex\":\"" + HexBytes(entry.Name) + "\"}";
            out << item;
        });
    }
    out << ']';
    if (!failures.empty()) {
        out << ",\"errors\":[";
        for (size_t i = 0; i < failures.size(); ++i)
            out << (i == 0 ? "{" : ",{") << JsonPathMembers(failures[i].Path)
                << ",\"error\":" << JsonString(failures[i].Error) << '}';
        out << ']';
    }
    out << "}\n";
}

// The page of one pack's names: the one asked for, or with "auto" the one
// found over all its names.
std::optional<CodePage> PageOf(const std::string& encoding, const PackHeader& header)
{
    if (encoding.empty())
        return std::nullopt;
    if (!IsAutoEncoding(encoding))
        return CodePage::Find(encoding);
    std::vector<std::string_view> names;
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < header.EntryCount(level); ++i)
            names.push_back(header.Entry(level, i).Name);
    return CodePage::Find(CodePage::Detect(names));
}

// The tracks merge would write with the options given, in its order, as
// list would show the merged pack, each with the track it comes from.
int RunListOfMerge(const ListOptions& options, CliContext& context)
{
    const std::optional<MergePlan> plan =
        PlanChosenMerge(options.packs, options.arrange, "list", context);
    if (!plan)
        return context.status;
    // A name is shown in the page of the pack it comes from, where a new
    // name is written too.
    std::vector<std::optional<CodePage>> pages;
    for (const PlannedPack& pack : plan->Packs)
        pages.push_back(PageOf(options.arrange.encoding, pack.Header));
    const auto shown = [&](const PlannedTrack& track) {
        const std::optional<CodePage>& page = pages[track.Pack];
        return page ? page->Decode(plan->Name(track)) : EscapeName(plan->Name(track));
    };

    if (options.json) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (TrackLevel level : TrackLevels) {
            size_t index = 0;
            for (const PlannedTrack& track : plan->Tracks[LevelIndex(level)]) {
                nlohmann::ordered_json entry;
                entry["level"] = LevelName(level);
                entry["index"] = ++index;
                entry["offset"] = track.Offset;
                entry["size"] = track.Size;
                entry["name"] = pages[track.Pack] ? shown(track) : std::string(plan->Name(track));
                entry["name_hex"] = HexBytes(plan->Name(track));
                nlohmann::ordered_json from;
                from["pack"] = uint64_t{track.Pack} + 1;
                AddJsonPath(from, plan->Packs[track.Pack].Path);
                from["level"] = LevelName(track.Level);
                from["index"] = uint64_t{track.Index} + 1;
                entry["from"] = std::move(from);
                entries.push_back(std::move(entry));
            }
        }
        nlohmann::ordered_json document;
        document["entries"] = std::move(entries);
        WriteJson(context.out, document);
        return ExitSuccess;
    }
    std::vector<std::vector<std::string>> rows = {
        {"Level", "Index", "Offset", "Size", "From", "Name"}};
    for (TrackLevel level : TrackLevels) {
        size_t index = 0;
        for (const PlannedTrack& track : plan->Tracks[LevelIndex(level)])
            rows.push_back({std::string(LevelName(level)), std::to_string(++index),
                            std::to_string(track.Offset), std::to_string(track.Size),
                            RuleName(track), shown(track)});
    }
    WriteColumns(context.out, rows, {false, true, true, true, false, false});
    return ExitSuccess;
}

int RunList(const ListOptions& options, CliContext& context)
{
    if (!options.job.empty())
        return RunListJob(options.job, options.refresh, options.json, options.arrange.encoding,
                          context);
    if (options.arrange.Any())
        return RunListOfMerge(options, context);
    // The encoding was checked with the command line.
    std::vector<ListedPack> packs;
    std::vector<PackArgument> failures;
    const auto fail = [&](const std::string& path, std::string_view text) {
        ReportError(context, path, text);
        failures.push_back({path, std::string(text)});
    };
    for (const auto& [path, error] : ExpandFolders(options.packs)) {
        if (!error.empty()) {
            fail(path, error);
            continue;
        }
        try {
            PackSummary contents = ReadPackSummary(path);
            std::optional<CodePage> page = PageOf(options.arrange.encoding, contents.Header);
            packs.push_back({path, std::move(contents), std::move(page)});
        } catch (const IoError& failure) {
            fail(failure.Path(), failure.Text());
        } catch (const std::bad_alloc&) {
            fail(path, CliText::OutOfMemory);
        }
    }
    if (options.json)
        WriteJsonReport(context.out, packs, failures);
    else if (!packs.empty())
        WriteText(context.out, packs);
    return failures.empty() ? ExitSuccess : ExitPackError;
}

} // namespace

void AddListCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* command = app.add_subcommand("list");
    command->add_flag("--json", options->json);
    AddArrangeOptions(*command, options->arrange);
    command->add_option("--job", options->job);
    command->add_flag("--refresh", options->refresh);
    command->add_option("PACK", options->packs); // or --job: checked with the command line
    command->callback([options, &context] { context.status = RunList(*options, context); });
}

} // namespace trackmint

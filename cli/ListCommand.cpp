#include "cli/Cli.h"
#include "cli/Commands.h"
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
    std::string encoding; // empty: names escaped byte by byte
    std::string pack;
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

std::vector<std::string> Row(const PackSummary& contents, const CodePage* page, TrackLevel level,
                             size_t index, const TrackEntryView& entry, const BlockExtent& extent)
{
    return {std::string(LevelName(level)), std::to_string(index), std::to_string(entry.Offset),
            extent.IsValid(contents.FileSize) ? std::to_string(extent.Size()) : "invalid",
            page != nullptr ? page->Decode(entry.Name) : EscapeName(entry.Name)};
}

// Two walks over the header: one for the widths of the columns, one that
// writes each row as it is made.
void WriteText(std::ostream& out, const PackSummary& contents, const CodePage* page)
{
    const std::vector<std::string> titles = {"Level", "Index", "Offset", "Size", "Name"};
    const std::vector<bool> alignRight = {false, true, true, true, false};
    std::vector<size_t> widths(titles.size(), 0);
    WidenColumns(widths, titles);
    ForEachEntry(contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                               const BlockExtent& extent) {
        WidenColumns(widths, Row(contents, page, level, index, entry, extent));
    });
    WriteRow(out, titles, widths, alignRight);
    ForEachEntry(contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                               const BlockExtent& extent) {
        if (out)
            WriteRow(out, Row(contents, page, level, index, entry, extent), widths, alignRight);
    });
}

void WriteJsonReport(std::ostream& out, const std::string& path, const PackSummary& contents,
                     const CodePage* page)
{
    out << '{' << JsonPathMembers(path) << ",\"entries\":[";
    bool first = true;
    ForEachEntry(contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                               const BlockExtent& extent) {
        if (!out)
            return;
        std::string item = first ? "{" : ",{";
        first = false;
        item += "\"level\":\"" + std::string(LevelName(level)) + '"';
        item += ",\"index\":" + std::to_string(index);
        item += ",\"offset\":" + std::to_string(entry.Offset);
        item += ",\"size\":" +
                (extent.IsValid(contents.FileSize) ? std::to_string(extent.Size()) : "null");
        item += ",\"name\":" + JsonString(page != nullptr ? page->Decode(entry.Name) : entry.Name);
        item += ",\"name_hex\":\"" + HexBytes(entry.Name) + "\"}";
        out << item;
    });
    out << "]}\n";
}

int RunList(const ListOptions& options, CliContext& context)
{
    // The name was checked when the options were read.
    const std::optional<CodePage> page =
        options.encoding.empty() ? std::nullopt : CodePage::Find(options.encoding);
    const CodePage* decoder = page ? &*page : nullptr;
    try {
        const PackSummary contents = ReadPackSummary(options.pack);
        if (options.json)
            WriteJsonReport(context.out, options.pack, contents, decoder);
        else
            WriteText(context.out, contents, decoder);
    } catch (const IoError& error) {
        ReportError(context, error.Path(), error.Text());
        return ExitPackError;
    } catch (const std::bad_alloc&) {
        ReportError(context, options.pack, CliText::OutOfMemory);
        return ExitPackError;
    }
    return ExitSuccess;
}

} // namespace

void AddListCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* command = app.add_subcommand(
        "list", "Lists every track of a pack: level, index, offset, data size and name");
    command->add_flag("--json", options->json, "Print one JSON object");
    command
        ->add_option("--encoding", options->encoding,
                     "Show names decoded from this code page, such as windows-1251, cp866, "
                     "koi8-r, iso-8859-5 or utf-8")
        ->check(
            [](const std::string& name) {
                if (CodePage::Find(name))
                    return std::string();
                std::string known;
                for (std::string_view page : CodePage::Names())
                    known += (known.empty() ? "" : ", ") + std::string(page);
                return "Unknown encoding " + name + "; known: " + known;
            },
            "NAME");
    command->add_option("PACK", options->pack, "A track pack (.lvk)")->required();
    command->callback([options, &context] { context.status = RunList(*options, context); });
}

} // namespace trackmint

#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

namespace trackmint {

namespace {

struct ListOptions
{
    bool json = false;
    std::string pack;
};

struct PackContents
{
    PackHeader header;
    int64_t fileSize = 0;
};

PackContents ReadContents(const std::string& path)
{
    InputFile file(path);
    PackContents contents;
    contents.header = ReadPackHeader(file);
    contents.fileSize = file.Size();
    file.Close();
    return contents;
}

// Calls visit(level, index from 1, entry, extent) for every entry in file order.
template <typename Visit> void ForEachEntry(const PackContents& contents, Visit visit)
{
    for (TrackLevel level : TrackLevels) {
        for (size_t i = 0; i < contents.header.EntryCount(level); ++i)
            visit(level, i + 1, contents.header.Entry(level, i),
                  contents.header.Extent(level, i, contents.fileSize));
    }
}

void WriteText(std::ostream& out, const PackContents& contents)
{
    std::vector<std::vector<std::string>> rows = {{"Level", "Index", "Offset", "Size", "Name"}};
    ForEachEntry(contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                               const BlockExtent& extent) {
        rows.push_back(
            {std::string(LevelName(level)), std::to_string(index), std::to_string(entry.Offset),
             extent.IsValid(contents.fileSize) ? std::to_string(extent.Size()) : "invalid",
             EscapeName(entry.Name)});
    });
    WriteColumns(out, rows, {false, true, true, true, false});
}

void WriteJsonReport(std::ostream& out, const std::string& path, const PackContents& contents)
{
    nlohmann::ordered_json document;
    document["path"] = path;
    nlohmann::ordered_json& entries = document["entries"] = nlohmann::ordered_json::array();
    ForEachEntry(contents, [&](TrackLevel level, size_t index, const TrackEntryView& entry,
                               const BlockExtent& extent) {
        nlohmann::ordered_json item;
        item["level"] = LevelName(level);
        item["index"] = index;
        item["offset"] = entry.Offset;
        item["size"] = extent.IsValid(contents.fileSize) ? nlohmann::ordered_json(extent.Size())
                                                         : nlohmann::ordered_json();
        item["name"] = entry.Name;
        item["name_hex"] = HexBytes(entry.Name);
        entries.push_back(std::move(item));
    });
    WriteJson(out, document);
}

int RunList(const ListOptions& options, CliContext& context)
{
    PackContents contents;
    try {
        contents = ReadContents(options.pack);
    } catch (const IoError& error) {
        ReportError(context, error.Path(), error.Text());
        return ExitPackError;
    }
    if (options.json)
        WriteJsonReport(context.out, options.pack, contents);
    else
        WriteText(context.out, contents);
    return ExitSuccess;
}

} // namespace

void AddListCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* command = app.add_subcommand(
        "list", "Lists every track of a pack: level, index, offset, data size and name");
    command->add_flag("--json", options->json, "Print one JSON object");
    command->add_option("PACK", options->pack, "A track pack (.lvk)")->required();
    command->callback([options, &context] { context.status = RunList(*options, context); });
}

} // namespace trackmint

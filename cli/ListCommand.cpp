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
    // arrange.encoding: empty, names escaped byte by byte; "auto", found per pack
    ArrangeOptions arrange;
    std::vector<std::string> packs;
    std::string job; // in place of packs
    bool refresh = false;
};

// A pack to list, as the first walk over its header found it.
struct ListedPack
{
    std::string path;
    int64_t fileSize = 0;
    std::optional<CodePage> page;

    const CodePage* Decoder() const { return page ? &*page : nullptr; }
};

// Calls visit(level, index from 1, offset, name, extent) for every entry of
// an open pack in file order, one name in memory at a time: an entry is
// visited once the next offset, where its block ends, has been read. Raises
// "Read beyond end of file" at a cut header, after the entries before it.
template <typename Visit> void ForEachEntry(InputFile& file, int64_t fileSize, Visit visit)
{
    struct Waiting
    {
        TrackLevel level;
        size_t index;
        int32_t offset;
    };
    std::optional<Waiting> waiting;
    std::string name;
    const auto visitWaiting = [&](int64_t end) {
        if (waiting)
            visit(waiting->level, waiting->index, waiting->offset, std::string_view(name),
                  BlockExtent{waiting->offset, end});
    };
    file.Seek(0);
    for (TrackLevel level : TrackLevels) {
        const int32_t count = ReadInt32BE(file);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t offset = ReadInt32BE(file);
            visitWaiting(offset);
            waiting = Waiting{level, static_cast<size_t>(i) + 1, offset};
            name.clear();
            for (uint8_t byte = file.ReadByte(); byte != 0; byte = file.ReadByte())
                name.push_back(static_cast<char>(byte));
        }
    }
    visitWaiting(fileSize);
}

// The cells of a row before its name.
std::vector<std::string> Cells(const ListedPack& pack, bool withPack, TrackLevel level,
                               size_t index, int32_t offset, const BlockExtent& extent)
{
    std::vector<std::string> row;
    if (withPack)
        row.push_back(EscapePath(pack.path));
    row.insert(row.end(),
               {std::string(LevelName(level)), std::to_string(index), std::to_string(offset),
                extent.IsValid(pack.fileSize) ? std::to_string(extent.Size()) : "invalid"});
    return row;
}

// A name as the text shows it, written in pieces so that a long one is
// never copied whole.
void WriteName(std::ostream& out, const ListedPack& pack, std::string_view name)
{
    if (pack.Decoder() != nullptr) {
        out << EscapeHiddenCharacters(pack.Decoder()->Decode(name));
        return;
    }
    constexpr size_t piece = 64 * 1024;
    for (size_t at = 0; at < name.size() && out; at += piece)
        out << EscapeName(name.substr(at, piece));
}

// The second walk over a pack, for what is written: visit as ForEachEntry
// calls it, for as long as out takes what is written. A pack that changed
// since its first walk is reported, and sets status.
template <typename Visit>
void WalkAgain(const ListedPack& pack, std::ostream& out, CliContext& context, int& status,
               Visit visit)
{
    try {
        InputFile file(pack.path);
        ForEachEntry(file, pack.fileSize,
                     [&](TrackLevel level, size_t index, int32_t offset, std::string_view name,
                         const BlockExtent& extent) {
                         if (out)
                             visit(level, index, offset, name, extent);
                     });
    } catch (const IoError& failure) {
        ReportError(context, failure.Path(), failure.Text());
        status = ExitPackError;
    }
}

// Several packs add a Pack column. The widths come from the first walk;
// the second writes each row as it is made.
void WriteText(std::ostream& out, const std::vector<ListedPack>& packs,
               const std::vector<size_t>& widths, const std::vector<bool>& alignRight,
               const std::vector<std::string>& titles, CliContext& context, int& status)
{
    const bool withPack = packs.size() > 1;
    WriteRow(out, titles, widths, alignRight);
    for (const ListedPack& pack : packs) {
        WalkAgain(pack, out, context, status,
                  [&](TrackLevel level, size_t index, int32_t offset, std::string_view name,
                      const BlockExtent& extent) {
                      std::vector<std::string> row =
                          Cells(pack, withPack, level, index, offset, extent);
                      row.emplace_back(); // the name, written after
                      out << RowText(row, widths, alignRight);
                      if (!name.empty()) {
                          out << "  ";
                          WriteName(out, pack, name);
                      }
                      out << '\n';
                  });
    }
}

// Every entry names its pack. With one pack, its path also heads the object,
// as it always has.
void WriteJsonReport(std::ostream& out, const std::vector<ListedPack>& packs,
                     const std::vector<PackArgument>& failures, CliContext& context, int& status)
{
    out << '{';
    if (packs.size() == 1 && failures.empty())
        out << JsonPathMembers(packs.front().path) << ',';
    out << "\"entries\":[";
    bool first = true;
    for (const ListedPack& pack : packs) {
        std::string packMember = "{\"pack\":" + JsonString(pack.path);
        if (!IsUtf8(pack.path))
            packMember += ",\"pack_hex\":\"" + HexBytes(pack.path) + '"';
        WalkAgain(pack, out, context, status,
                  [&](TrackLevel level, size_t index, int32_t offset, std::string_view name,
                      const BlockExtent& extent) {
                      std::string item = first ? packMember : "," + packMember;
                      first = false;
                      item += ",\"level\":\"" + std::string(LevelName(level)) + '"';
                      item += ",\"index\":" + std::to_string(index);
                      item += ",\"offset\":" + std::to_string(offset);
                      item +=
                          ",\"size\":" +
                          (extent.IsValid(pack.fileSize) ? std::to_string(extent.Size()) : "null");
                      item += ",\"name\":";
                      out << item;
                      if (pack.Decoder() != nullptr)
                          WriteJsonString(out, pack.Decoder()->Decode(name));
                      else
                          WriteJsonString(out, name);
                      out << ",\"name_hex\":\"";
                      constexpr size_t piece = 32 * 1024;
                      for (size_t at = 0; at < name.size() && out; at += piece)
                          out << HexBytes(name.substr(at, piece));
                      out << "\"}";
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
    WritePlannedTracks(context.out, *plan, pages, options.json, std::nullopt);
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
    const std::vector<PackArgument> words = ExpandFolders(options.packs, context);
    // The widths without the Pack column, which only several packs read add.
    std::vector<size_t> widths(5, 0);
    WidenColumns(widths, {"Level", "Index", "Offset", "Size", "Name"});
    size_t packWidth = std::string_view("Pack").size();
    // The first walk: that the header is whole, the widths of the columns,
    // and with "auto" the page of the pack's names, all together.
    for (const auto& [path, error] : words) {
        if (!error.empty()) {
            fail(path, error);
            continue;
        }
        try {
            ListedPack pack{path, 0, std::nullopt};
            InputFile file(path);
            pack.fileSize = file.Size();
            const bool detect = IsAutoEncoding(options.arrange.encoding);
            CodePage::Detection detection;
            ForEachEntry(file, pack.fileSize,
                         [&](TrackLevel level, size_t index, int32_t offset, std::string_view name,
                             const BlockExtent& extent) {
                             if (!options.json)
                                 WidenColumns(widths,
                                              Cells(pack, false, level, index, offset, extent));
                             if (detect)
                                 detection.Add(name);
                         });
            file.Close();
            if (detect)
                pack.page = CodePage::Find(detection.Page());
            else if (!options.arrange.encoding.empty())
                pack.page = CodePage::Find(options.arrange.encoding);
            packWidth = std::max(packWidth, EscapePath(path).size());
            packs.push_back(std::move(pack));
        } catch (const IoError& failure) {
            fail(failure.Path(), PackErrorText(failure));
        } catch (const std::bad_alloc&) {
            fail(path, CliText::OutOfMemory);
        }
    }
    int status = failures.empty() ? ExitSuccess : ExitPackError;
    if (options.json)
        WriteJsonReport(context.out, packs, failures, context, status);
    else if (!packs.empty()) {
        std::vector<std::string> titles = {"Level", "Index", "Offset", "Size", "Name"};
        std::vector<bool> alignRight = {false, true, true, true, false};
        if (packs.size() > 1) {
            titles.insert(titles.begin(), "Pack");
            alignRight.insert(alignRight.begin(), false);
            widths.insert(widths.begin(), packWidth);
        }
        WriteText(context.out, packs, widths, alignRight, titles, context, status);
    }
    return status;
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

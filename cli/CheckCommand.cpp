#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "format/PackCheck.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {

namespace {

struct CheckOptions
{
    bool json = false;
    std::vector<std::string> packs;
};

struct PackReport
{
    std::string path;
    std::vector<PackProblem> problems;
    std::optional<std::string> error; // the text of a pack that could not be read
};

void WriteText(std::ostream& out, const PackReport& report)
{
    if (report.error)
        return; // reported on stderr already
    if (report.problems.empty())
        out << EscapePath(report.path) << ": ok\n";
    for (const PackProblem& problem : report.problems)
        out << EscapePath(report.path) << ": " << LevelName(problem.Level) << ' ' << problem.Index
            << ": " << problem.Text << '\n';
}

// One pack at a time, so that the document needs no more memory than its
// largest pack's part.
void WriteJsonReport(std::ostream& out, const std::vector<PackReport>& reports)
{
    out << "{\"packs\":[";
    bool first = true;
    for (const PackReport& report : reports) {
        nlohmann::ordered_json item;
        AddJsonPath(item, report.path);
        item["ok"] = !report.error && report.problems.empty();
        if (report.error)
            item["error"] = *report.error;
        item["problems"] = ProblemsJson(report.problems);
        out << (first ? "" : ",")
            << item.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        first = false;
    }
    out << "]}\n";
}

int RunCheck(const CheckOptions& options, CliContext& context)
{
    std::vector<PackReport> reports;
    int status = ExitSuccess;
    for (const auto& [path, error] : ExpandFolders(options.packs)) {
        PackReport& report = reports.emplace_back();
        report.path = path;
        const auto fail = [&](const std::string& where, std::string_view text) {
            ReportError(context, where, text);
            report.error = std::string(text);
        };
        try {
            if (error.empty())
                report.problems = CheckPack(path);
            else
                fail(path, error);
        } catch (const IoError& failure) {
            fail(failure.Path(), failure.Text());
        } catch (const std::bad_alloc&) {
            // The memory of this pack's check is freed: the next may fit.
            report.problems.clear();
            fail(path, CliText::OutOfMemory);
        }
        if (report.error || !report.problems.empty())
            status = ExitPackError;
        if (!options.json)
            WriteText(context.out, report);
    }
    if (options.json)
        WriteJsonReport(context.out, reports);
    return status;
}

} // namespace

void AddCheckCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<CheckOptions>();
    CLI::App* command = app.add_subcommand("check");
    command->add_flag("--json", options->json);
    command->add_option("PACK", options->packs)->required();
    command->callback([options, &context] { context.status = RunCheck(*options, context); });
}

} // namespace trackmint

#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "format/PackCheck.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <memory>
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

void WriteJsonReport(std::ostream& out, const std::vector<PackReport>& reports)
{
    nlohmann::ordered_json document;
    nlohmann::ordered_json& packs = document["packs"] = nlohmann::ordered_json::array();
    for (const PackReport& report : reports) {
        nlohmann::ordered_json item;
        AddJsonPath(item, report.path);
        item["ok"] = !report.error && report.problems.empty();
        if (report.error)
            item["error"] = *report.error;
        nlohmann::ordered_json& problems = item["problems"] = nlohmann::ordered_json::array();
        for (const PackProblem& problem : report.problems)
            problems.push_back({{"level", LevelName(problem.Level)},
                                {"index", problem.Index},
                                {"offset", problem.Offset},
                                {"text", problem.Text}});
        packs.push_back(std::move(item));
    }
    WriteJson(out, document);
}

int RunCheck(const CheckOptions& options, CliContext& context)
{
    std::vector<PackReport> reports;
    int status = ExitSuccess;
    for (const std::string& path : options.packs) {
        PackReport& report = reports.emplace_back();
        report.path = path;
        try {
            report.problems = CheckPack(path);
        } catch (const IoError& error) {
            ReportError(context, error.Path(), error.Text());
            report.error = error.Text();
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
    CLI::App* command = app.add_subcommand(
        "check", "Checks that packs are sound: a whole header, and every data block inside the "
                 "file, after the header and in file order");
    command->add_flag("--json", options->json, "Print one JSON object");
    command->add_option("PACK", options->packs, "Track packs (.lvk)")->required();
    command->callback([options, &context] { context.status = RunCheck(*options, context); });
}

} // namespace trackmint

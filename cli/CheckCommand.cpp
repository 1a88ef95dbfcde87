#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "format/PackCheck.h"
#include "runtime/ByteFile.h"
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

// One pack's part of the JSON document.
std::string JsonItem(const std::string& path, const ListedPackProblems& problems,
                     const std::optional<std::string>& error)
{
    std::string item = "{" + JsonPathMembers(path);
    item += std::string(",\"ok\":") + (!error && problems.DamagedTracks == 0 ? "true" : "false");
    if (error)
        item += ",\"error\":" + JsonString(*error);
    item += "," + ProblemsJson(problems.Listed, problems.More) + "}";
    return item;
}

// Pack by pack, each written once it is checked: the text a line per problem
// as it is found, JSON with its first ListedProblems problems. No pack's
// report waits for the next, so memory does not grow with the packs nor with
// what is wrong with them.
int RunCheck(const CheckOptions& options, CliContext& context)
{
    int status = ExitSuccess;
    std::ostream& out = context.out;
    if (options.json)
        out << "{\"packs\":[";
    bool first = true;
    for (const auto& [path, unusable] : ExpandFolders(options.packs, context)) {
        ListedPackProblems problems;
        std::optional<std::string> error;
        const auto fail = [&](const std::string& where, std::string_view text) {
            ReportError(context, where, text);
            error = std::string(text);
        };
        const std::string shown = EscapePath(path);
        try {
            if (!unusable.empty()) {
                fail(path, unusable);
            } else {
                InputFile file(path);
                CheckPack(file, [&](const PackProblem& problem) {
                    if (options.json) {
                        problems.Add(problem, ListedProblems);
                    } else {
                        problems.Add(problem, 0);
                        if (out)
                            out << shown << ": " << LevelName(problem.Level) << ' ' << problem.Index
                                << ": " << problem.Text << '\n';
                    }
                });
                file.Close();
            }
        } catch (const IoError& failure) {
            fail(failure.Path(), failure.Text());
        } catch (const std::bad_alloc&) {
            // The memory of this pack's check is freed: the next may fit.
            problems = ListedPackProblems();
            fail(path, CliText::OutOfMemory);
        }
        const bool sound = !error && problems.DamagedTracks == 0;
        if (!sound)
            status = ExitPackError;
        if (options.json) {
            out << (first ? "" : ",") << JsonItem(path, problems, error);
            first = false;
        } else if (sound) {
            out << shown << ": ok\n";
        }
    }
    if (options.json)
        out << "]}\n";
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

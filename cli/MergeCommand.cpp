#include "cli/ArrangeOptions.h"
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/JobOptions.h"
#include "cli/Output.h"
#include "cli/Usage.h"
#include "merge/Merge.h"
#include "merge/TrackChoice.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

namespace {

struct MergeOptions
{
    std::string output;
    std::string workBase;
    std::vector<std::string> packs;
    ArrangeOptions arrange;
    bool workFiles = false; // the merge in two phases, through work files
    bool wait = false;      // for another merge using the work folder
    std::string job;        // merge what it says
    std::string saveJob;    // write the job of the rest, and merge nothing
    bool refresh = false;
};

// "-o -": the merged pack goes to standard output, so named in messages.
constexpr std::string_view StandardOutputName = "standard output";

// "Merging: DONE of TOTAL tracks" on a terminal, rewritten in place, once a
// merge has run for a second: quick merges stay quiet. The line is cleared at
// the end, so the prompt or an error message starts on a clean line.
class ProgressLine
{
public:
    using Clock = std::chrono::steady_clock;

    ProgressLine(std::ostream& err, bool enabled) : m_err(err), m_enabled(enabled) {}
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(int64_t done, int64_t total)
    {
        if (!m_enabled)
            return;
        const Clock::time_point now = Clock::now();
        if (now - m_start < std::chrono::seconds(1) ||
            (m_width > 0 && now - m_shown < std::chrono::milliseconds(100) && done < total))
            return;
        m_shown = now;
        const std::string line =
            "Merging: " + std::to_string(done) + " of " + std::to_string(total) + " tracks";
        m_err << '\r' << line;
        if (line.size() < m_width)
            m_err << std::string(m_width - line.size(), ' ');
        m_err << std::flush;
        m_width = std::max(m_width, line.size());
    }

    void Clear()
    {
        if (m_width == 0)
            return;
        m_err << '\r' << std::string(m_width, ' ') << '\r' << std::flush;
        m_width = 0;
    }

private:
    std::ostream& m_err;
    bool m_enabled;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_shown;
    size_t m_width = 0; // of the longest line shown; 0 while none is
};

std::string Tracks(size_t count)
{
    return std::to_string(count) + (count == 1 ? " track" : " tracks");
}

// "312 bytes", "4.0 KiB", "1.2 MiB", "1.9 GiB".
std::string Size(int64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const std::array<std::string_view, 3> units = {"KiB", "MiB", "GiB"};
    size_t unit = 0;
    int64_t scale = 1024;
    while (unit + 1 < units.size() && bytes >= scale * 1024) {
        scale *= 1024;
        ++unit;
    }
    // In tenths, rounded.
    const int64_t tenths = (bytes * 10 + scale / 2) / scale;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
           std::string(units[unit]);
}

// "Wrote 312 tracks (105 easy, 104 medium, 103 hard) to out.lvk, 1.2 MiB".
std::string Summary(const MergePlan& plan)
{
    std::string levels;
    for (TrackLevel level : TrackLevels)
        levels += (levels.empty() ? "" : ", ") +
                  std::to_string(plan.Tracks[LevelIndex(level)].size()) + " " +
                  std::string(LevelName(level));
    return "Wrote " + Tracks(static_cast<size_t>(plan.TrackCount())) + " (" + levels + ") to " +
           EscapePath(plan.OutputPath) + ", " + Size(plan.Length);
}

// Whether an error is one of the work folder's own, which another folder
// mends.
bool IsWorkFolderError(const IoError& error)
{
    const IoCode code = error.Code();
    return code == IoCode::WorkFolderNotOwned || code == IoCode::WorkFolderUnsafe ||
           code == IoCode::WorkFolderSymbolicLink || code == IoCode::WorkFolderNotAFolder ||
           error.Text() == IoText::WorkFolderNotEntered;
}

int RunMerge(const MergeOptions& options, CliContext& context)
{
    if (!options.job.empty())
        return RunMergeJob(
            {options.job, options.output, options.workBase, options.wait, options.refresh},
            context);
    if (!options.saveJob.empty())
        return SaveMergeJob(options.saveJob, options.packs, options.arrange, options.output,
                            context);
    std::vector<std::string> packs;
    for (const auto& [path, error] : ExpandFolders(options.packs, context)) {
        if (!error.empty()) {
            ReportError(context, path, error);
            return ExitPackError;
        }
        packs.push_back(path);
    }

    const bool toStandardOutput = options.output == "-";
    ProgressLine line(context.err, context.errIsTerminal);
    LeftOutCount leftOut;
    std::optional<InterruptRequest> interrupt;
    std::optional<std::string> summary;
    try {
        interrupt.emplace();
        // The output exactly as given: no suffix is added. Every rule is
        // checked against the packs as planned, before anything is written.
        MergePlan plan =
            PlanMerge(packs, toStandardOutput ? std::string(StandardOutputName) : options.output);
        leftOut = ApplyArrangeOptions(plan, options.arrange);
        if (context.errIsTerminal)
            summary = Summary(plan);
        const MergeProgress progress = [&line](int64_t done, int64_t total) {
            line.Show(done, total);
        };
        if (toStandardOutput) {
            // One pass, the header first: nothing to replace, and nothing
            // written before the plan passed its checks.
            OutputFile out = StandardOutputFile(std::string(StandardOutputName));
            CopyMergedPack(plan, out, progress, interrupt->Token());
            out.Close();
        } else if (options.workFiles) {
            const WorkFolders folders =
                WorkFoldersUnder(options.workBase.empty() ? DefaultWorkBase() : options.workBase);
            // As the desktop program does at start-up.
            PrepareWorkFolders(folders);
            const LockWait wait{options.wait, [&context] {
                                    if (context.errIsTerminal)
                                        context.err << "waiting for another merge to end...\n"
                                                    << std::flush;
                                }};
            RunWorkFileMerge(plan, folders, progress, interrupt->Token(), wait);
        } else {
            RunMergePlan(plan, progress, interrupt->Token());
        }
    } catch (const OptionRuleError& error) {
        // A rule that the packs refuse, as one that does not read.
        return ReportRuleError(context, "merge", error);
    } catch (const MergeStopped&) {
        line.Clear();
        context.err << "trackmint-cli: merge interrupted\n";
        const int status = interrupt ? interrupt->ExitStatus() : 0;
        return status != 0 ? status : ExitInterrupted;
    } catch (const IoError& error) {
        line.Clear();
        if (error.Code() == IoCode::MergeBusy) {
            context.err << "trackmint-cli: " << error.Text()
                        << " (wait for it to end, or pass --wait)\n";
            return ExitPackError;
        }
        // A reader of standard output that went away ends the merge quietly,
        // as it ends cat.
        if (toStandardOutput && error.Path() == StandardOutputName &&
            error.Text() == std::strerror(EPIPE))
            return ExitBrokenPipe;
        ReportError(context, error.Path(), PackErrorText(error));
        if (IsWorkFolderError(error))
            context.err << "trackmint-cli: keep the work files elsewhere with --work-base FOLDER, "
                           "or set TMPDIR to another temporary folder\n";
        return ExitPackError;
    } catch (const std::bad_alloc&) {
        line.Clear();
        ReportError(context, toStandardOutput ? std::string(StandardOutputName) : options.output,
                    CliText::OutOfMemory);
        return ExitPackError;
    }
    line.Clear(); // else what follows is written onto the last progress line
    if (!options.arrange.exclude.empty() || options.arrange.unique)
        context.err << "Left out " << Tracks(leftOut.Total()) << ": " << leftOut.Excluded
                    << " excluded, " << leftOut.Repeats << " repeated\n";
    if (summary)
        context.err << *summary << '\n';
    return ExitSuccess;
}

} // namespace

void AddMergeCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<MergeOptions>();
    CLI::App* command = app.add_subcommand("merge");
    // Whether an output and packs are needed was checked with the command line.
    command->add_option("-o,--output", options->output);
    command->add_option("--work-base", options->workBase);
    AddArrangeOptions(*command, options->arrange);
    command->add_flag("--work-files", options->workFiles);
    command->add_flag("--wait", options->wait);
    command->add_option("--job", options->job);
    command->add_option("--save-job", options->saveJob);
    command->add_flag("--refresh", options->refresh);
    command->add_option("PACK", options->packs);
    command->callback([options, &context] { context.status = RunMerge(*options, context); });
}

} // namespace trackmint

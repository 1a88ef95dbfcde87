#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "merge/Merge.h"
#include "merge/Selection.h"
#include "merge/TrackChoice.h"
#include "runtime/IoError.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trackmint {

namespace {

struct MergeOptions
{
    std::string output;
    std::string workBase;
    std::vector<std::string> packs;
    std::vector<std::string> exclude; // N:LEVEL:RANGES rules, as given
    bool unique = false;
};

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

int RunMerge(const MergeOptions& options, CliContext& context)
{
    std::vector<ExcludeRule> rules;
    try {
        for (const std::string& rule : options.exclude)
            rules.push_back(ParseExcludeRule(rule));
    } catch (const SelectionError& error) {
        ReportError(context, "--exclude " + error.Rule(), error.Text());
        return ExitUsage;
    }

    const WorkFolders folders =
        WorkFoldersUnder(options.workBase.empty() ? DefaultWorkBase() : options.workBase);
    ProgressLine line(context.err, context.errIsTerminal);
    const InterruptRequest interrupt;
    LeftOutCount leftOut;
    try {
        // The output exactly as given: no suffix is added. Every rule is
        // checked against the packs as planned, before anything is written.
        MergePlan plan = PlanMerge(options.packs, options.output);
        const TrackSelection selection(rules, TrackCounts(plan));
        leftOut = ChooseTracks(
            plan, {rules.empty() ? TrackFilter() : KeepUnselected(selection), options.unique});
        // As the desktop program does at start-up.
        PrepareWorkFolders(folders);
        RunMergePlan(
            plan, folders, [&line](int64_t done, int64_t total) { line.Show(done, total); },
            interrupt.Token());
    } catch (const SelectionError& error) {
        ReportError(context, "--exclude " + error.Rule(), error.Text());
        return ExitUsage;
    } catch (const MergeStopped&) {
        line.Clear();
        context.err << "trackmint-cli: merge interrupted\n";
        return interrupt.ExitStatus() != 0 ? interrupt.ExitStatus() : ExitInterrupted;
    } catch (const IoError& error) {
        line.Clear();
        ReportError(context, error.Path(), error.Text());
        return ExitPackError;
    } catch (const std::bad_alloc&) {
        line.Clear();
        ReportError(context, options.output, CliText::OutOfMemory);
        return ExitPackError;
    }
    if (!rules.empty() || options.unique)
        context.err << "Left out " << Tracks(leftOut.Total()) << ": " << leftOut.Excluded
                    << " excluded, " << leftOut.Repeats << " repeated\n";
    return ExitSuccess;
}

} // namespace

void AddMergeCommand(CLI::App& app, CliContext& context)
{
    auto options = std::make_shared<MergeOptions>();
    CLI::App* command = app.add_subcommand(
        "merge", "Writes one pack with every easy track of the packs in order, then every "
                 "medium, then every hard one");
    command
        ->add_option("-o,--output", options->output,
                     "The pack to write (replaced when it "
                     "exists)")
        ->required();
    command->add_option("--work-base", options->workBase,
                        "Keep the work files under this private folder instead of the user's "
                        "temporary folder");
    command
        ->add_option("--exclude", options->exclude,
                     "Leave out tracks N:LEVEL:RANGES, such as 2:hard:1-3,5: the hard tracks 1 "
                     "to 3 and 5 of the second pack, numbered as list shows them")
        ->allow_extra_args(false); // one rule each time: what follows may be a pack
    command->add_flag("--unique", options->unique,
                      "Leave out every track whose name and data repeat a track written before it "
                      "at the same level");
    command->add_option("PACK", options->packs, "Track packs (.lvk), in merge order")->required();
    command->callback([options, &context] { context.status = RunMerge(*options, context); });
}

} // namespace trackmint

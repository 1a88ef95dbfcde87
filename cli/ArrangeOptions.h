#pragma once

// Internal to trackmint-cli: the options by which merge, and info and list
// to show it beforehand, choose the tracks of a merge and arrange them.

#include "format/TrackLevel.h"
#include "merge/Merge.h"
#include "merge/TrackChoice.h"
#include "runtime/CodePage.h"

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace trackmint {

struct CliContext;

struct ArrangeOptions
{
    std::vector<std::string> exclude;          // N:LEVEL:RANGES, as given
    PerLevel<std::vector<std::string>> levels; // --easy, --medium, --hard: N:LEVEL[:RANGES]
    std::vector<std::string> rename;           // N:LEVEL:INDEX=NAME
    std::string encoding;                      // of the new names; empty: bytes as given
    bool unique = false;

    // Whether the levels hold only the tracks listed.
    bool ListsTracks() const;
    // Whether a plan is anything but every track of every pack in list order.
    bool Any() const;
};

// --exclude, --easy, --medium, --hard, --rename, --encoding and --unique.
void AddArrangeOptions(CLI::App& command, ArrangeOptions& options);

// A rule of an option that the packs refuse: a usage error.
class OptionRuleError : public std::runtime_error
{
public:
    OptionRuleError(std::string_view option, std::string_view rule, std::string_view text);

    std::string Option;
    std::string Rule;
    std::string Text;
};

// Chooses and arranges the tracks of plan, as PlanMerge made it, as options
// say, and checks what is left (CheckPlan). Raises OptionRuleError and
// IoError.
LeftOutCount ApplyArrangeOptions(MergePlan& plan, const ArrangeOptions& options);

// Prints "trackmint-cli: OPTION: 'RULE': TEXT" and where command's help is;
// ExitUsage.
int ReportRuleError(CliContext& context, std::string_view command, const OptionRuleError& error);

// The merge that options make of the packs words name, planned and checked
// as merge does, for info and list to show: nothing, with the error reported
// and status set, when a pack cannot be read or a rule does not fit.
std::optional<MergePlan> PlanChosenMerge(const std::vector<std::string>& words,
                                         const ArrangeOptions& options, std::string_view command,
                                         CliContext& context);

// The number, from 1, by which rules name the track's pack, its level and
// index: "2:hard:3".
std::string RuleName(const PlannedTrack& track);

// The tracks that merging plan writes, in its order, as list shows them: each
// with the track it comes from and its name in its pack's page (pages[pack];
// without one, the bytes escaped, or as they are in JSON). JSON is one
// object, with a "job" member first when job is given.
void WritePlannedTracks(std::ostream& out, const MergePlan& plan,
                        const std::vector<std::optional<CodePage>>& pages, bool json,
                        const std::optional<std::string>& job);

} // namespace trackmint

#pragma once

// Internal to trackmint-cli: --job and --save-job, for merge, info and list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

struct ArrangeOptions;
struct CliContext;
struct CommandUsage;
struct OptionUsage;

namespace JobOption {
inline constexpr std::string_view Job = "--job";
inline constexpr std::string_view SaveJob = "--save-job";
inline constexpr std::string_view Refresh = "--refresh";
} // namespace JobOption

// The job options' rules over a checked command line: the usage error, or
// nothing. seen holds every option given, packs whether any pack was.
std::optional<std::string> CheckJobOptions(const CommandUsage& command,
                                           const std::vector<const OptionUsage*>& seen, bool packs);

// Whether a command given these options needs packs, and merge an output.
bool NeedsPacks(const std::vector<const OptionUsage*>& seen);

struct MergeJobOptions
{
    std::string job;
    std::string output; // in place of the job's own when given
    std::string workBase;
    bool wait = false;
    bool refresh = false;
};

// merge --job: the merge the job stands for, run as its command line would.
int RunMergeJob(const MergeJobOptions& options, CliContext& context);

// merge --save-job: writes the job of the rest of the command line, and
// merges nothing.
// What merge would refuse of it is refused here, before the job is written.
int SaveMergeJob(const std::string& jobPath, const std::vector<std::string>& packWords,
                 const ArrangeOptions& arrange, const std::string& output, CliContext& context);

// info --job and list --job: the tracks the job would write, per pack or
// one by one as the merged pack holds them.
int RunInfoJob(const std::string& job, bool refresh, bool json, CliContext& context);
int RunListJob(const std::string& job, bool refresh, bool json, const std::string& encoding,
               CliContext& context);

} // namespace trackmint

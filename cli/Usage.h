#pragma once

// Internal to trackmint-cli: the commands and options as the user sees them,
// their help, and the check of a command line before it is parsed, so that
// every usage error is told in the program's own words.

#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

struct OptionUsage
{
    std::string_view Short; // "-o", or empty
    std::string_view Long;  // "--output"
    std::string_view Value; // what the value names ("OUTPUT"); empty for a flag
    bool Repeatable = false;
    std::string_view Text;
};

struct CommandUsage
{
    std::string_view Name;
    std::string_view Summary;
    std::string_view Synopsis; // after "trackmint-cli NAME "
    std::vector<OptionUsage> Options;
    std::string_view Statuses; // the exit statuses it can end with, one a line
    std::string_view Examples;
    std::string_view Operand = "PACK"; // what the words after the options name
    bool OneOperand = false;           // exactly one of them, and no folder of packs
};

// info, list, merge, check, extract and create, in the order the help lists
// them.
const std::vector<CommandUsage>& CommandUsages();
const CommandUsage* FindCommandUsage(std::string_view name);

// The help of the program (command null) or of one command.
std::string HelpText(const CommandUsage* command);

// What a command line asks for, as far as can be told before it is parsed.
struct UsageCheck
{
    enum class Outcome { Run, Help, Version, Error };
    Outcome What = Outcome::Run;
    const CommandUsage* Command = nullptr;
    std::string Error; // the usage error, its words escaped, for Error
    // For Run: the command, each option as --name or --name=value, "--" and
    // then every pack, so that the parser reads the packs as packs wherever
    // they stood.
    std::vector<std::string> Words;
};

UsageCheck CheckUsage(const std::vector<std::string>& args);

// The known name nearest to word by edit distance, or empty when none is
// near enough to be what the user meant.
std::string_view NearestName(std::string_view word, const std::vector<std::string_view>& names);

} // namespace trackmint

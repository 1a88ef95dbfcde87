#pragma once

// Internal to trackmint-cli: each subcommand registers itself on the app and
// sets status when it has run.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace trackmint {

class IoError;

namespace CliText {
inline constexpr std::string_view OutOfMemory = "Out of memory";
inline constexpr std::string_view NoThread =
    "Cannot start a thread: too little memory, or too many threads";
inline constexpr std::string_view NoPacks = "The folder holds no packs (*.lvk)";
} // namespace CliText

// The most problems of one pack that JSON lists; "more_problems" counts the
// rest, so that what a pack holds never sizes the memory of its report.
inline constexpr size_t ListedProblems = 1000;

// --encoding auto, in any case, as the code pages' names are.
inline bool IsAutoEncoding(std::string_view value)
{
    constexpr std::string_view Auto = "auto";
    if (value.size() != Auto.size())
        return false;
    for (size_t i = 0; i < Auto.size(); ++i)
        if (value[i] != Auto[i] && value[i] != Auto[i] - 'a' + 'A')
            return false;
    return true;
}

struct CliContext
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
    int status;
};

// Prints "trackmint-cli: PATH: TEXT" for an error that concerns path, with
// the path's control characters escaped.
void ReportError(CliContext& context, const std::string& path, std::string_view text);

struct CommandUsage;

// Prints "trackmint-cli: TEXT" for a usage error, then where the help of the
// command (or of the program) tells more. text has its words escaped.
void WriteUsageError(std::ostream& err, const CommandUsage* command, std::string_view text);

// A word of the command line that named packs: one pack, or a folder's packs.
struct PackArgument
{
    std::string Path;
    std::string Error; // why the pack or folder cannot be used; empty if it can
};

// The packs that words name, a folder standing for the packs directly inside
// it in natural order. A folder that cannot be read, or holds no packs, is
// one entry with its error. What a folder skips is named on err, a line per
// folder: "trackmint-cli: FOLDER: skipped 2 entries: a.lvk (a link to
// nothing), b.lvk (not a regular file)".
std::vector<PackArgument> ExpandFolders(const std::vector<std::string>& words, CliContext& context);

// The text of an error met while a pack was read. A header that ends before
// its first count says it can hold does not look like a pack at all: the text
// says so, for the file given in its place is most likely no pack.
std::string PackErrorText(const IoError& error);

void AddCheckCommand(CLI::App& app, CliContext& context);
void AddInfoCommand(CLI::App& app, CliContext& context);
void AddListCommand(CLI::App& app, CliContext& context);
void AddMergeCommand(CLI::App& app, CliContext& context);
void AddExtractCommand(CLI::App& app, CliContext& context);
void AddCreateCommand(CLI::App& app, CliContext& context);

} // namespace trackmint

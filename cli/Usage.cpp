/*
 * Checks a trackmint-cli command line against one table of commands and their options, and builds
 * the help texts from that same table. CheckUsage handles the program's own words, then passes the
 * rest to CheckCommandWords. That function splits options from operands, checks each value alone
 * and the options together, and on success returns the words normalized: the command name, each
 * option as --long or --long=value, then "--" and the operands. Error texts suggest the nearest
 * known name through NearestName, and HelpText lays the table out in columns wrapped at 79.
 */
#include "cli/Usage.h"

#include "cli/Commands.h"
#include "cli/JobOptions.h"
#include "cli/Output.h"
#include "format/TrackLevel.h"
#include "merge/Arrangement.h"
#include "merge/Selection.h"
#include "runtime/CodePage.h"
#include "runtime/Folders.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <optional>
#include <vector>

namespace trackmint {

namespace {

// Fields in order: short name, long name, value name (empty for a flag that takes no value),
// whether it may be given more than once, help text.
constexpr OptionUsage HelpOption = {"-h", "--help", "", true, "Show this help"};
constexpr OptionUsage JsonOption = {"", "--json", "", true, "Print one JSON object"};
// Not repeatable, so CheckCommandWords rejects a second --job.
constexpr OptionUsage InfoJobOption = {"", "--job", "FILE", false,
                                       "Show what the job FILE (.lvkjob) would write, in place of "
                                       "packs"};
constexpr OptionUsage RefreshOption = {"", "--refresh", "", true,
                                       "With --job: take a pack that changed since the job was "
                                       "saved as it is now, instead of refusing it"};
// The options with which info, list and merge choose and arrange the tracks,
// in the order their help gives them.
constexpr OptionUsage ArrangeOptions[] = {
    {"", "--exclude", "RULE", true,
     "Leave out tracks N:LEVEL:RANGES, such as 2:hard:1-3,5: the hard tracks 1 to 3 "
     "and 5 of the second pack, numbered as list shows them"},
    {"", "--easy", "RULE", true,
     "Write these tracks at the easy level, in the order given: N:LEVEL[:RANGES], such as "
     "2:hard (every hard track of the second pack) or 1:easy:5,1-3 (its easy tracks 5, 1, 2 "
     "and 3). Once --easy, --medium or --hard is given, every level holds exactly the tracks "
     "they list, and a level none names is empty"},
    {"", "--medium", "RULE", true, "Write these tracks at the medium level, as --easy does"},
    {"", "--hard", "RULE", true, "Write these tracks at the hard level, as --easy does"},
    {"", "--rename", "N:LEVEL:INDEX=NAME", true,
     "Write the track under NAME, such as 2:hard:3=Canyon: its bytes as given, or encoded in "
     "the --encoding given"},
};
// After those, in info and merge; list has an --encoding of its own.
constexpr OptionUsage RenameEncodingOption = {
    "", "--encoding", "ENCODING", false,
    "Encode the names of --rename in this code page: auto (each track's own pack's page), "
    "windows-1251, cp866, koi8-r, utf-8 and the like, or an alias such as cp1251"};
constexpr OptionUsage UniqueOption = {
    "", "--unique", "", true,
    "Leave out every track whose name and data repeat a track written before it at the same "
    "level"};
// Added to the help of every command whose OneOperand is false, that is, the ones that take
// several packs.
constexpr std::string_view PackFolderText =
    "A folder stands for the packs directly inside it, in natural order\n"
    "(2.lvk before 10.lvk), and for links to packs beside them; any other entry\n"
    "named as a pack is skipped and named on standard error.";

// Every word echoed back in an error goes through here, so it appears in single quotes after
// EscapePath.
std::string Quoted(std::string_view word)
{
    std::string text = "'";
    text += EscapePath(word);
    text += '\'';
    return text;
}

// A word that names a file rather than an option: the user meant a pack.
bool LooksLikePath(const std::string& word)
{
    // Any dot, slash or backslash is enough, so "-a.lvk" counts as a path even when no such file
    // exists; a word without them must name an existing file.
    return word.find_first_of("./\\") != std::string::npos || FileExists(word);
}

// Matches the long name exactly, or the short name when the option has one; an empty short name
// never matches.
const OptionUsage* FindOption(const std::vector<OptionUsage>& options, std::string_view name)
{
    for (const OptionUsage& option : options)
        if (name == option.Long || (!option.Short.empty() && name == option.Short))
            return &option;
    return nullptr;
}

// word is the whole argument and name the part looked up. Suggestions come only from long names.
// The path hint is given only inside a command, where operands exist.
std::string UnknownOption(const std::string& word, std::string_view name,
                          const std::vector<OptionUsage>& options, bool inCommand)
{
    std::vector<std::string_view> names;
    names.reserve(options.size());
    for (const OptionUsage& option : options)
        names.push_back(option.Long);
    std::string text = "unknown option " + Quoted(name);
    if (const std::string_view near = NearestName(name, names); !near.empty())
        text += "; did you mean " + Quoted(near) + "?";
    if (inCommand && LooksLikePath(word))
        text += "\ntrackmint-cli: to name a pack that begins with '-', write './" +
                EscapePath(word) + "' or put '--' before it";
    return text;
}

// "help" is added because CheckUsage accepts it as a command even though the table has no entry
// for it.
std::string UnknownCommand(std::string_view word)
{
    std::vector<std::string_view> names;
    for (const CommandUsage& command : CommandUsages())
        names.push_back(command.Name);
    names.emplace_back("help");
    std::string text = "unknown command " + Quoted(word);
    if (const std::string_view near = NearestName(word, names); !near.empty())
        text += "; did you mean " + Quoted(near) + "?";
    return text;
}

std::string KnownEncodings()
{
    std::string known = "auto";
    for (std::string_view page : CodePage::Names())
        known += ", " + std::string(page);
    return known;
}

// The value of an option, checked as far as it can be alone; the error
// text, or nothing.
std::optional<std::string> CheckValue(const OptionUsage& option, const std::string& value)
{
    const std::string name(option.Long);
    // Both the arrangement's --encoding and list's own --encoding share this long name, so this
    // one check serves both: "auto" or any name CodePage::Canonical accepts.
    if (option.Long == "--encoding") {
        if (IsAutoEncoding(value) || CodePage::Canonical(value))
            return std::nullopt;
        return name + ": " + Quoted(value) + " is no known encoding; known: " + KnownEncodings();
    }
    const bool listsTracks =
        option.Long == "--easy" || option.Long == "--medium" || option.Long == "--hard";
    const bool renames = option.Long == "--rename";
    if (option.Long == "--exclude" || listsTracks || renames) {
        // The level of a rule with as many fields as its kind takes.
        const std::string_view rule =
            renames ? std::string_view(value).substr(0, value.find('=')) : std::string_view(value);
        const auto colons = static_cast<size_t>(std::count(rule.begin(), rule.end(), ':'));
        // --exclude and --rename need exactly two colons (and --rename an '='), while --easy,
        // --medium and --hard also take one, as in "2:hard". When the count is off, the level
        // check is skipped and the parser below reports the fault.
        const bool fields = (colons == 2 || (colons == 1 && listsTracks)) &&
                            (!renames || value.find('=') != std::string::npos);
        const size_t first = rule.find(':');
        const size_t second = rule.find(':', first + 1);
        if (fields) {
            // The text between the first and second colon, or to the end when there is only one:
            // "1:easy:5,1-3" and "2:hard" both give a level. The comparison is exact, so a level
            // in other letter case fails here.
            const std::string_view level =
                rule.substr(first + 1, second == std::string::npos ? second : second - first - 1);
            if (std::none_of(TrackLevels.begin(), TrackLevels.end(),
                             [&](TrackLevel l) { return LevelName(l) == level; }))
                return name + ": " + Quoted(value) + " has no level " + Quoted(level);
        }
        // The parsed rule is thrown away; only whether it raises SelectionError matters, and that
        // error's text becomes the message.
        try {
            if (renames)
                ParseRenameRule(value);
            else if (listsTracks)
                ParseArrangeRule(value);
            else
                ParseExcludeRule(value);
        } catch (const SelectionError& error) {
            return name + ": " + Quoted(value) + ": " + error.Text();
        }
        return std::nullopt;
    }
    // Any other value is only checked for being empty: -o "" gives "--output: the OUTPUT is
    // empty".
    if (value.empty())
        return name + ": the " + std::string(option.Value) + " is empty";
    return std::nullopt;
}

// text in lines of at most 79 columns, every line after the first indented
// by indent.
std::string Wrapped(std::string_view text, size_t indent, size_t column)
{
    // at is the column the caller has already written up to. The first word always stays on the
    // current line, and a later word moves to a new line indented by indent when it would pass
    // column 79. Only spaces split words, so callers must split on '\n' themselves.
    std::string lines;
    size_t at = column;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // With column 24, a line ending at 76 and a five-letter word next: 76 + 1 + 5 = 82 > 79,
        // so the word starts a new line after 24 spaces.
        if (at > column && at + 1 + word.size() > 79) {
            lines += '\n';
            lines.append(indent, ' ');
            at = indent;
        } else if (at > column) {
            lines += ' ';
            ++at;
        }
        lines += word;
        at += word.size();
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return lines;
}

// command is null for faults found before any command was named.
UsageCheck Failed(const CommandUsage* command, std::string text)
{
    return {UsageCheck::Outcome::Error, command, std::move(text), {}};
}

// start is the index just after the command name.
UsageCheck CheckCommandWords(const CommandUsage& command, const std::vector<std::string>& args,
                             size_t start)
{
    // Help wins over any other fault, as people ask for it to mend one.
    for (size_t i = start; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == "-h" || args[i] == "--help")
            return {UsageCheck::Outcome::Help, &command, {}, {}};

    std::vector<const OptionUsage*> seen;
    std::vector<std::string> words = {std::string(command.Name)};
    std::vector<std::string> operands;
    bool onlyOperands = false;
    for (size_t i = start; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "-" and every word after "--" are operands, never options.
        if (onlyOperands || word == "-" || !word.starts_with('-')) {
            operands.push_back(word);
            continue;
        }
        if (word == "--") {
            onlyOperands = true;
            continue;
        }
        // "--name=value", "--name value", "-o value" and "-ovalue".
        std::string_view name = word;
        std::optional<std::string> value;
        // "--name=value" splits at the first '='. A short word longer than two characters splits
        // after them: "-oall.lvk" gives "-o" and "all.lvk".
        if (word.starts_with("--")) {
            if (const size_t equals = word.find('='); equals != std::string::npos) {
                name = std::string_view(word).substr(0, equals);
                value = word.substr(equals + 1);
            }
        } else if (word.size() > 2) {
            name = std::string_view(word).substr(0, 2);
            value = word.substr(2);
        }
        const OptionUsage* option = FindOption(command.Options, name);
        // A short flag with characters attached, such as "-hx", is reported as unknown under the
        // whole word; an unknown long option is reported by its part before '='.
        if (option == nullptr || (!word.starts_with("--") && value && option->Value.empty()))
            return Failed(&command, UnknownOption(word, word.starts_with("--") ? name : word,
                                                  command.Options, true));
        if (option->Value.empty()) {
            if (value)
                return Failed(&command, std::string(option->Long) + " takes no value");
        } else if (!value) {
            // The next word is taken as the value even if it begins with '-': "-o --json" writes
            // to "--json".
            if (i + 1 == args.size())
                return Failed(&command, EscapePath(name) + " needs a value: " + EscapePath(name) +
                                            " " + std::string(option->Value));
            value = args[++i];
        }
        // seen holds pointers into command.Options, so "-o a --output b" is caught as the same
        // option given twice.
        if (!option->Repeatable && std::find(seen.begin(), seen.end(), option) != seen.end())
            return Failed(&command, EscapePath(name) + " given twice");
        seen.push_back(option);
        if (value)
            if (std::optional<std::string> error = CheckValue(*option, *value))
                return Failed(&command, std::move(*error));
        // The normalized form: "-oall.lvk" is passed on as "--output=all.lvk".
        words.push_back(std::string(option->Long) + (value ? "=" + *value : ""));
    }
    // Matches by long name over the options already accepted.
    const auto given = [&seen](std::string_view name) {
        return std::any_of(seen.begin(), seen.end(),
                           [name](const OptionUsage* option) { return option->Long == name; });
    };
    if (given("--exclude"))
        for (std::string_view lists : {"--easy", "--medium", "--hard"})
            if (given(lists))
                return Failed(&command,
                              "--exclude cannot be given with " + std::string(lists) +
                                  ": once --easy, --medium or --hard is given, the merged pack "
                                  "holds only the tracks they list, so leave a track out by not "
                                  "listing it");
    const std::string commandName(command.Name);
    if (std::optional<std::string> error = CheckJobOptions(command, seen, !operands.empty()))
        return Failed(&command, std::move(*error));
    if ((command.Name == "merge" || command.Name == "create") && !given("--output") &&
        !given(JobOption::Job) && !given(JobOption::SaveJob))
        return Failed(&command, commandName + " needs an output: -o OUTPUT");
    std::string operand(command.Operand);
    // Each character is shifted from upper to lower case, so an Operand such as "FOLDER" reads
    // "folder" in the messages below.
    std::transform(operand.begin(), operand.end(), operand.begin(),
                   [](char c) { return static_cast<char>(c - 'A' + 'a'); });
    // Operands are required only when NeedsPacks says so for the options seen.
    if (operands.empty() && NeedsPacks(seen))
        return Failed(&command, commandName + " needs a " + operand + ": " + commandName + " " +
                                    std::string(command.Operand) +
                                    (command.OneOperand ? "" : "..."));
    // extract and create take one operand; the second one is named in the error.
    if (command.OneOperand && operands.size() > 1)
        return Failed(&command, commandName + " takes one " + operand + "; " + Quoted(operands[1]) +
                                    " is one too many");
    // "--" always comes before the operands, so an operand that begins with '-' is never read as
    // an option later.
    words.emplace_back("--");
    words.insert(words.end(), operands.begin(), operands.end());
    return {UsageCheck::Outcome::Run, &command, {}, std::move(words)};
}

// before, the arrangement's options (with RenameEncodingOption when
// renameEncoding) and --unique, then after.
std::vector<OptionUsage> WithArrangeOptions(std::initializer_list<OptionUsage> before,
                                            bool renameEncoding,
                                            std::initializer_list<OptionUsage> after)
{
    // The order here is the order in which the help lists the options.
    std::vector<OptionUsage> options(before);
    options.insert(options.end(), std::begin(ArrangeOptions), std::end(ArrangeOptions));
    if (renameEncoding)
        options.push_back(RenameEncodingOption);
    options.push_back(UniqueOption);
    options.insert(options.end(), after);
    return options;
}

} // namespace

// Built once, on the first call. Pointers into it, as returned by FindCommandUsage and held in
// UsageCheck, therefore stay valid for the whole run. Each entry gives name, summary, synopsis
// (forms separated by '\n'), options, exit statuses and examples; extract and create also give an
// operand name and true for taking one operand.
const std::vector<CommandUsage>& CommandUsages()
{
    static const std::vector<CommandUsage> commands = {
        {"info",
         "Shows the easy, medium and hard counts of packs and their totals. With the options "
         "of merge, the counts of what merge would write: per pack the tracks it gives each "
         "level.",
         "[--json] [--exclude RULE]... [--easy RULE]... [--medium RULE]... [--hard RULE]... "
         "[--rename N:LEVEL:INDEX=NAME]... [--encoding ENCODING] [--unique] PACK...\n"
         "[--json] --job FILE [--refresh]",
         WithArrangeOptions({JsonOption}, true, {InfoJobOption, RefreshOption, HelpOption}),
         "  0    every pack was read\n"
         "  1    a pack could not be read (the others are counted)\n"
         "  2    the command line is wrong\n"
         "  141  the output was cut off (a closed pipe)\n",
         "  trackmint-cli info a.lvk b.lvk\n"
         "  trackmint-cli info --json packs/\n"
         "  trackmint-cli info --easy 2:hard --easy 1:easy a.lvk b.lvk\n"},
        {"list",
         "Lists every track of packs: level, index, offset, data size and name. With the "
         "options of merge, the tracks merge would write, in its order, as list would show "
         "the merged pack, and where each comes from (N:LEVEL:INDEX).",
         "[--json] [--encoding ENCODING] [--exclude RULE]... [--easy RULE]... "
         "[--medium RULE]... [--hard RULE]... [--rename N:LEVEL:INDEX=NAME]... [--unique] "
         "PACK...\n"
         "[--json] [--encoding ENCODING] --job FILE [--refresh]",
         WithArrangeOptions(
             {JsonOption,
              {"", "--encoding", "ENCODING", false,
               "Show names decoded from this code page, in which --rename writes them too: auto "
               "(found from each pack's names), windows-1251, cp866, koi8-r, iso-8859-5, utf-8 "
               "and the like, or an alias such as cp1251, latin1 or ibm866"}},
             false,
             {{"", "--job", "FILE", false,
               "List the tracks the job FILE (.lvkjob) would write, as the merged pack holds "
               "them, in place of packs; auto shows each pack's names in the page the job "
               "keeps"},
              RefreshOption,
              HelpOption}),
         "  0    every pack was listed\n"
         "  1    a pack could not be read\n"
         "  2    the command line is wrong\n"
         "  141  the output was cut off (a closed pipe)\n",
         "  trackmint-cli list --encoding auto a.lvk\n"
         "  trackmint-cli list --json a.lvk b.lvk\n"
         "  trackmint-cli list --easy 1:easy:5,1-3 --rename 1:easy:5=Canyon a.lvk\n"},
        {"merge",
         "Writes one pack with every easy track of the packs in order, then every medium, "
         "then every hard one.",
         "-o OUTPUT [--exclude RULE]... [--easy RULE]... [--medium RULE]... [--hard RULE]... "
         "[--rename N:LEVEL:INDEX=NAME]... [--encoding ENCODING] [--unique] "
         "[--work-files [--wait] [--work-base FOLDER]] PACK...\n"
         "--job FILE [-o OUTPUT] [--refresh]\n"
         "--save-job FILE [-o OUTPUT] [--exclude RULE]... [--easy RULE]... [--medium RULE]... "
         "[--hard RULE]... [--rename N:LEVEL:INDEX=NAME]... [--encoding ENCODING] [--unique] "
         "PACK...",
         WithArrangeOptions(
             {{"-o", "--output", "OUTPUT", false,
               "The pack to write (replaced when it exists), or - for standard output"}},
             true,
             {{"", "--work-files", "", true,
               "Merge in two phases, through one work file per track in the work folder, as "
               "older versions did; the same output"},
              {"", "--job", "FILE", false,
               "Merge what the job FILE (.lvkjob) says: its packs, choices, arrangement and "
               "output; -o writes elsewhere"},
              {"", "--save-job", "FILE", false,
               "Write the job that the rest of the command line stands for to FILE, and merge "
               "nothing"},
              RefreshOption,
              {"", "--wait", "", true,
               "With --work-files: wait for another merge that uses the work folder to end"},
              {"", "--work-base", "FOLDER", false,
               "With --work-files: keep the work files under this private folder instead of the "
               "user's temporary folder"},
              HelpOption}),
         "  0    the output was written\n"
         "  1    a pack could not be read, or the output not written\n"
         "  2    the command line is wrong\n"
         "  130  the merge was interrupted (129 by SIGHUP, 143 by SIGTERM); the output is\n"
         "       left as it was\n",
         "  trackmint-cli merge -o all.lvk a.lvk b.lvk\n"
         "  trackmint-cli merge --unique --exclude 2:hard:1-3 -o all.lvk packs/\n"
         "  trackmint-cli merge --easy 2:hard:3 --easy 1:easy --medium 1:medium -o new.lvk "
         "a.lvk b.lvk\n"
         "  trackmint-cli merge --save-job all.lvkjob -o all.lvk a.lvk b.lvk\n"
         "  trackmint-cli merge --job all.lvkjob\n"},
        {"check",
         "Checks that packs are sound: a whole header, and every data block inside the file, "
         "after the header and in file order. The text gives every problem; JSON the first "
         "1000 of a pack, and more_problems counts the rest.",
         "[--json] PACK...",
         {JsonOption, HelpOption},
         "  0    every pack is sound\n"
         "  1    a pack is damaged or could not be read (the others are checked)\n"
         "  2    the command line is wrong\n"
         "  141  the output was cut off (a closed pipe)\n",
         "  trackmint-cli check packs/\n"
         "  trackmint-cli check --json a.lvk b.lvk\n"},
        {"extract",
         "Writes every track of a pack as a file into a folder, in easy/, medium/ and hard/, "
         "with pack.json, the manifest of their order and exact names.",
         "[-C FOLDER] [--encoding ENCODING] [--json] PACK",
         {{"-C", "--directory", "FOLDER", false,
           "The folder to write, which must not exist or be empty (default: beside the pack, "
           "named after it: a.lvk gives a)"},
          {"", "--encoding", "ENCODING", false,
           "The code page the names are decoded from for the file names and the manifest: "
           "auto (the default, found from the names), windows-1251, utf-8 and the like"},
          {"", "--json", "", true, "Print the manifest"},
          HelpOption},
         "  0    the folder was written\n"
         "  1    the pack could not be read, or the folder not written (what was written is\n"
         "       removed again)\n"
         "  2    the command line is wrong\n"
         "  130  extract was interrupted (129 by SIGHUP, 143 by SIGTERM)\n",
         "  trackmint-cli extract a.lvk\n"
         "  trackmint-cli extract -C tracks --encoding windows-1251 a.lvk\n",
         "PACK",
         true},
        {"create",
         "Writes the pack that a folder holds, following its pack.json exactly, or without "
         "one the files of easy/, medium/ and hard/ in natural order.",
         "-o OUTPUT [--encoding ENCODING] FOLDER",
         {{"-o", "--output", "OUTPUT", false, "The pack to write (replaced when it exists)"},
          {"", "--encoding", "ENCODING", false,
           "The code page that names from file names, or from a manifest's \"name\" without "
           "\"name_hex\", are written in (default: utf-8)"},
          HelpOption},
         "  0    the output was written\n"
         "  1    the folder could not be read, or the output not written\n"
         "  2    the command line is wrong\n"
         "  130  create was interrupted (129 by SIGHUP, 143 by SIGTERM); the output is left\n"
         "       as it was\n",
         "  trackmint-cli create -o a.lvk a\n"
         "  trackmint-cli create -o new.lvk --encoding windows-1251 tracks\n",
         "FOLDER",
         true},
    };
    return commands;
}

// Exact, case-sensitive match; "help" is not in the table, so it gives null.
const CommandUsage* FindCommandUsage(std::string_view name)
{
    for (const CommandUsage& command : CommandUsages())
        if (command.Name == name)
            return &command;
    return nullptr;
}

std::string HelpText(const CommandUsage* command)
{
    // Each head reads "-o, --output OUTPUT" or, with no short name, four spaces before the long
    // name. Heads are padded to the widest, so every help text starts at column width + 4: two
    // spaces of margin, the head, then two spaces.
    const auto optionLines = [](const std::vector<OptionUsage>& options) {
        std::vector<std::string> heads;
        for (const OptionUsage& option : options) {
            std::string head(option.Short.empty() ? "  " : option.Short);
            head += option.Short.empty() ? "  " : ", ";
            head += option.Long;
            if (!option.Value.empty()) {
                head += ' ';
                head += option.Value;
            }
            heads.push_back(std::move(head));
        }
        size_t width = 0;
        for (const std::string& head : heads)
            width = std::max(width, head.size());
        std::string text = "Options:\n";
        for (size_t i = 0; i < options.size(); ++i) {
            text += "  ";
            text += heads[i];
            text.append(width - heads[i].size() + 2, ' ');
            text += Wrapped(options[i].Text, width + 4, width + 4);
            text += '\n';
        }
        return text;
    };
    if (command != nullptr) {
        // One line per form of the command, the later ones after "or:".
        std::string usage;
        // Each line of Synopsis is one form. "Usage: " and "   or: " are equally wide, so wrapped
        // lines of every form line up under their first word.
        std::string_view forms = command->Synopsis;
        for (bool first = true; !forms.empty(); first = false) {
            const size_t end = forms.find('\n');
            const std::string head = std::string(first ? "Usage: " : "   or: ") + "trackmint-cli " +
                                     std::string(command->Name) + " ";
            usage += (first ? "" : "\n") + head +
                     Wrapped(forms.substr(0, end), head.size(), head.size());
            forms = end == std::string_view::npos ? std::string_view() : forms.substr(end + 1);
        }
        // Layout: usage lines, a blank line, the wrapped summary, the pack folder note for
        // commands with several operands, options, exit statuses, examples.
        return usage + "\n\n" + Wrapped(command->Summary, 0, 0) + "\n" +
               (command->OneOperand ? "" : std::string(PackFolderText) + "\n") + "\n" +
               optionLines(command->Options) + "\nExit status:\n" + std::string(command->Statuses) +
               "\nExamples:\n" + std::string(command->Examples);
    }
    std::string text = "Usage: trackmint-cli COMMAND [OPTION]... PACK...\n\n"
                       "Counts, lists, checks and merges Trackmint track packs (.lvk), and\n"
                       "takes them apart into folders of tracks and back.\n\n"
                       "Commands:\n";
    // At least as wide as "help", which is listed after the table's commands.
    size_t width = std::string_view("help").size();
    for (const CommandUsage& each : CommandUsages())
        width = std::max(width, each.Name.size());
    for (const CommandUsage& each : CommandUsages())
        text += "  " + std::string(each.Name) + std::string(width + 2 - each.Name.size(), ' ') +
                Wrapped(each.Summary, width + 4, width + 4) + "\n";
    // "help" is four letters, so width - 2 spaces pad it to width + 2, the same column as the
    // commands above: with width 7, 5 spaces put the text at column 11.
    text += "  help" + std::string(width - 2, ' ') +
            "Shows the help of the program, or of a command: help COMMAND\n\n";
    text += optionLines({{"-h", "--help", "", true, "Show this help"},
                         {"", "--version", "", true, "Show the version"}});
    text += "\nExit status:\n"
            "  0    success\n"
            "  1    a pack could not be read, or the output not written\n"
            "  2    the command line is wrong\n"
            "  130  a merge was interrupted (129 by SIGHUP, 143 by SIGTERM)\n"
            "  141  the output was cut off (a closed pipe)\n"
            "\nExamples:\n"
            "  trackmint-cli info a.lvk b.lvk\n"
            "  trackmint-cli list --json a.lvk\n"
            "  trackmint-cli merge -o all.lvk a.lvk b.lvk\n";
    return text;
}

// Every path through the loop body returns, so only the first word is looked at here; the rest
// belongs to help or to the command.
UsageCheck CheckUsage(const std::vector<std::string>& args)
{
    const std::vector<OptionUsage> ownOptions = {{"-h", "--help", "", true, ""},
                                                 {"", "--version", "", true, ""}};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "-h" || word == "--help")
            return {UsageCheck::Outcome::Help, nullptr, {}, {}};
        if (word == "--version")
            return {UsageCheck::Outcome::Version, nullptr, {}, {}};
        // Without this, "--help=x" would fall to the unknown-option case below.
        if (word.starts_with("--version=") || word.starts_with("--help="))
            return Failed(nullptr, EscapePath(word.substr(0, word.find('='))) + " takes no value");
        // Here only --help and --version are known, so these are the only suggestions; a lone "-"
        // falls through to the command lookup.
        if (word.size() > 1 && word.starts_with('-'))
            return Failed(nullptr,
                          UnknownOption(word, word.substr(0, word.find('=')), ownOptions, false));
        if (word == "help") {
            // "help" takes at most one more word: "help list extra" fails, naming 'extra'.
            if (i + 2 < args.size())
                return Failed(nullptr,
                              "help takes one command at most; unexpected " + Quoted(args[i + 2]));
            // "help help" and "help --help" ask for what "help" shows.
            if (i + 1 == args.size() || args[i + 1] == "help" || args[i + 1] == "--help" ||
                args[i + 1] == "-h")
                return {UsageCheck::Outcome::Help, nullptr, {}, {}};
            // "help merge" gives merge's own help; an unknown name gets the usual suggestion.
            if (const CommandUsage* command = FindCommandUsage(args[i + 1]))
                return {UsageCheck::Outcome::Help, command, {}, {}};
            return Failed(nullptr, UnknownCommand(args[i + 1]));
        }
        const CommandUsage* command = FindCommandUsage(word);
        if (command == nullptr)
            return Failed(nullptr, UnknownCommand(word));
        return CheckCommandWords(*command, args, i + 1);
    }
    // Reached only when there are no words at all.
    return Failed(nullptr, "a command is required: info, list, merge, check, extract or create");
}

std::string_view NearestName(std::string_view word, const std::vector<std::string_view>& names)
{
    // Edits between two words, ASCII case aside: a letter put in, left out or
    // changed, or two neighbours swapped ("hlep"), each count one.
    const auto distance = [](std::string_view a, std::string_view b) {
        const auto same = [](char x, char y) {
            const auto lower = [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            };
            return lower(x) == lower(y);
        };
        // Three rows of the table: two back, the last, and this one.
        std::vector<size_t> before(b.size() + 1);
        std::vector<size_t> last(b.size() + 1);
        // Row 0: turning the empty prefix of a into b's first j letters takes j insertions.
        std::iota(last.begin(), last.end(), size_t{0});
        std::vector<size_t> row(b.size() + 1);
        for (size_t i = 1; i <= a.size(); ++i) {
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                row[j] = std::min({last[j] + 1, row[j - 1] + 1,
                                   last[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
                // A swap of two neighbours costs one edit from two rows back: "hlep" against
                // "help" gives 1, not 2.
                if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                    row[j] = std::min(row[j], before[j - 2] + 1);
            }
            std::swap(before, last);
            std::swap(last, row);
        }
        return last[b.size()];
    };
    std::string_view best;
    size_t bestDistance = 0;
    for (const std::string_view name : names) {
        const size_t d = distance(word, name);
        // A third of the name may be wrong, and at least one letter.
        if (d <= std::max<size_t>(1, name.size() / 3) && (best.empty() || d < bestDistance)) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace trackmint

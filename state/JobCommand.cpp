/*
 * Turns a Job into the words of a "merge" command and quotes them for a POSIX shell or for a
 * Windows command line, where CommandLineToArgvW and cmd.exe both read it. MergeArguments picks
 * the track rules in one of three ways: an arrangement with no tracks gives rules that write an
 * empty pack, an arrangement gives per-level rules with renames, and otherwise the packs' left-out
 * ranges give excludes. The repeats flag, the output and the pack paths follow. QuoteCommandLine
 * quotes each word for the shell, and JobCommandLine puts the program name first. Renames that
 * cannot be typed on Windows raise std::invalid_argument.
 */
#include "state/JobCommand.h"

#include "runtime/CodePage.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace trackmint {

namespace {

// Ranges are joined with commas, and a one-track range is written as its single number:
// {1,3},{5,5} gives "1-3,5".
std::string RangesText(const std::vector<JobRange>& ranges)
{
    std::string text;
    for (const JobRange& range : ranges) {
        if (!text.empty())
            text += ',';
        text += std::to_string(range.First);
        if (range.Last != range.First)
            text += '-' + std::to_string(range.Last);
    }
    return text;
}

std::string TrackRule(size_t pack, TrackLevel level, const std::vector<JobRange>& ranges)
{
    return std::to_string(pack) + ":" + std::string(LevelName(level)) + ":" + RangesText(ranges);
}

// One output level's tracks as rules in their order: each run of tracks of
// one pack's level becomes one rule, its ranges in the order they stand.
std::vector<std::string> LevelRules(const std::vector<JobTrack>& tracks)
{
    std::vector<std::string> rules;
    // The inner loop always takes at least the track at "at", since it matches itself, so every
    // pass moves on.
    for (size_t at = 0; at < tracks.size();) {
        const JobTrack& first = tracks[at];
        std::vector<JobRange> ranges;
        for (;
             at < tracks.size() && tracks[at].Pack == first.Pack && tracks[at].Level == first.Level;
             ++at) {
            const size_t index = tracks[at].Index;
            // Only an index one past the current run extends it; a repeat or a step back starts a
            // new range, so 4,5,6,2 gives "4-6,2" and keeps the order.
            if (!ranges.empty() && ranges.back().Last + 1 == index)
                ranges.back().Last = index;
            else
                ranges.push_back({index, index});
        }
        rules.push_back(TrackRule(first.Pack, first.Level, ranges));
    }
    return rules;
}

// These characters need no quoting in a POSIX shell.
bool IsPosixSafe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
}

std::string QuotePosix(const std::string& word)
{
    // An empty word is still quoted, as '', so that it stays one argument.
    if (!word.empty() && std::all_of(word.begin(), word.end(), IsPosixSafe))
        return word;
    std::string quoted = "'";
    for (const char c : word) {
        // A single quote closes the quoting, is escaped with a backslash and reopens it: it's
        // becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// As CommandLineToArgvW reads it back: backslashes count only before a
// quote, so those are doubled, and a quote is escaped.
std::string QuoteArgv(const std::string& word, bool force)
{
    // force quotes even a plain word; an empty word becomes "" so that it is not dropped.
    if (!force && !word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos)
        return word;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : word) {
        // Backslashes are held back until the next character shows whether they must be doubled.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each held backslash is doubled and one more escapes the quote: a\"b
        // becomes "a\\\"b".
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// And as cmd.exe passes it on: its special characters are plain within
// quotes, save %, ! and the quote itself; a word that holds one of those has
// every special character escaped with ^, quotes too, so that cmd never
// takes it as quoted.
std::string QuoteWindows(const std::string& word)
{
    constexpr std::string_view special = "&|<>^()%!\"";
    if (!word.empty() && word.find_first_of(" \t\n\v") == std::string::npos &&
        word.find_first_of(special) == std::string::npos)
        return word;
    std::string quoted = QuoteArgv(word, true);
    // Without %, ! or a quote in the word, cmd reads the other special characters inside the
    // quotes as plain.
    if (word.find_first_of("%!\"") == std::string::npos)
        return quoted;
    std::string escaped;
    // The quotes added by QuoteArgv are escaped as well, so 100% becomes ^"100^%^".
    for (const char c : quoted) {
        if (special.find(c) != std::string_view::npos)
            escaped += '^';
        escaped += c;
    }
    return escaped;
}

std::string TrackName(const JobTrack& track)
{
    return std::to_string(track.Pack) + ":" + std::string(LevelName(track.Level)) + ":" +
           std::to_string(track.Index);
}

// The new names as a command line gives them: their bytes, or for Windows,
// when one is no UTF-8, all as text in the one page their packs share,
// which "--encoding" then names.
std::vector<std::string> NewNames(const Job& job, CommandShell shell,
                                  std::optional<std::string>& encoding)
{
    // This is reached only from the arranged branch of MergeArguments, so Arrangement is set.
    const std::vector<JobRename>& renames = job.Arrangement->Renames;
    std::vector<std::string> names;
    names.reserve(renames.size());
    for (const JobRename& rename : renames)
        names.push_back(rename.Name);
    // A POSIX shell takes the bytes as they are, and so does Windows when every name is UTF-8.
    if (shell == CommandShell::Posix ||
        std::all_of(names.begin(), names.end(), [](const std::string& n) { return IsUtf8(n); }))
        return names;
    const auto pageOf = [&job](const JobTrack& track) {
        const std::string& page = job.Packs.at(track.Pack - 1).NamesIn;
        return page.empty() ? std::string(CodePage::SystemName()) : page;
    };
    // Some name failed IsUtf8 here, so renames is not empty. The first rename's page is the one
    // that all of them must share.
    const std::string page = pageOf(renames.front().Track);
    const std::optional<CodePage> decoder = CodePage::Find(page);
    for (size_t i = 0; i < renames.size(); ++i) {
        const std::string text = decoder ? decoder->Decode(renames[i].Name) : std::string();
        // Decode marks what it cannot show with a backslash.
        if (pageOf(renames[i].Track) != page || !decoder || text.find('\\') != std::string::npos ||
            decoder->Encode(text).Bytes != renames[i].Name)
            throw std::invalid_argument("The new name of " + TrackName(renames[i].Track) +
                                        " cannot be typed on a Windows command line");
        names[i] = text;
    }
    // Only this path sets encoding, so "--encoding" is added only when the names were decoded.
    encoding = page;
    return names;
}

} // namespace

std::vector<std::string> MergeArguments(const Job& job, CommandShell shell)
{
    std::vector<std::string> words = {"merge"};
    const bool arrangedEmpty =
        job.Arrangement &&
        std::all_of(job.Arrangement->Levels.begin(), job.Arrangement->Levels.end(),
                    [](const std::vector<JobTrack>& tracks) { return tracks.empty(); });
    if (arrangedEmpty) {
        // A rule that lists no track: a level with none, whole; failing
        // one, every track left out writes the same empty pack.
        std::optional<std::string> none;
        // This finds the first pack level with no entries. Taking that level whole, as
        // "PACK:LEVEL" with no ranges, yields an empty pack.
        for (size_t pack = 0; pack < job.Packs.size() && !none; ++pack)
            for (TrackLevel level : TrackLevels)
                if (!none && job.Packs[pack].Tracks[LevelIndex(level)] == 0)
                    none = std::to_string(pack + 1) + ":" + std::string(LevelName(level));
        if (none) {
            words.emplace_back("--easy");
            words.push_back(*none);
        }
        // This runs only when no level is empty. It excludes every track of every level, so a pack
        // 1 with 12 tracks in a level gives "1:LEVEL:1-12".
        for (size_t pack = 0; pack < job.Packs.size() && !none; ++pack)
            for (TrackLevel level : TrackLevels)
                if (const size_t count = job.Packs[pack].Tracks[LevelIndex(level)]; count > 0) {
                    words.emplace_back("--exclude");
                    words.push_back(TrackRule(pack + 1, level, {{1, count}}));
                }
    } else if (job.Arrangement) {
        // Rules follow TrackLevels order, and each rule is preceded by its level's option.
        for (TrackLevel level : TrackLevels)
            for (std::string& rule : LevelRules(job.Arrangement->Levels[LevelIndex(level)])) {
                words.push_back("--" + std::string(LevelName(level)));
                words.push_back(std::move(rule));
            }
        std::optional<std::string> encoding;
        const std::vector<std::string> names = NewNames(job, shell, encoding);
        for (size_t i = 0; i < names.size(); ++i) {
            words.emplace_back("--rename");
            words.push_back(TrackName(job.Arrangement->Renames[i].Track) + "=" + names[i]);
        }
        if (encoding) {
            words.emplace_back("--encoding");
            words.push_back(*encoding);
        }
    } else {
        // With no arrangement, each pack level that leaves tracks out gets one --exclude. Packs
        // are numbered from 1.
        for (size_t pack = 0; pack < job.Packs.size(); ++pack)
            for (TrackLevel level : TrackLevels) {
                const std::vector<JobRange>& ranges = job.Packs[pack].LeftOut[LevelIndex(level)];
                if (ranges.empty())
                    continue;
                words.emplace_back("--exclude");
                words.push_back(TrackRule(pack + 1, level, ranges));
            }
    }
    if (job.LeaveOutRepeats)
        words.emplace_back("--unique");
    if (!job.Output.empty()) {
        words.emplace_back("-o");
        words.push_back(job.Output);
    }
    // When any path starts with '-', "--" ends the options so that the path is not taken as one.
    if (std::any_of(job.Packs.begin(), job.Packs.end(),
                    [](const JobPack& pack) { return pack.Path.starts_with('-'); }))
        words.emplace_back("--");
    for (const JobPack& pack : job.Packs)
        words.push_back(pack.Path);
    return words;
}

std::string QuoteCommandLine(const std::vector<std::string>& words, CommandShell shell)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        // Each word is quoted on its own and separated from the next by a single space.
        line += shell == CommandShell::Posix ? QuotePosix(word) : QuoteWindows(word);
    }
    return line;
}

std::string JobCommandLine(const Job& job, CommandShell shell)
{
    std::vector<std::string> words = MergeArguments(job, shell);
    // The program name holds only characters that need no quoting in either shell.
    words.insert(words.begin(), "trackmint-cli");
    return QuoteCommandLine(words, shell);
}

} // namespace trackmint

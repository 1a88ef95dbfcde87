#pragma once

// A job as the trackmint-cli command that writes the same pack, for people
// to read, copy and run.

#include "state/Job.h"

#include <string>
#include <vector>

namespace trackmint {

// The shells a command line is quoted for.
enum class CommandShell {
    Posix,   // sh and its kin
    Windows, // cmd.exe, and the program's CommandLineToArgvW
};

// The words after the program's name: "merge", the job's exclusions (or its
// arrangement's rules and new names), "--unique", "-o OUTPUT" when it has an
// output, and its packs, after "--" when one of them begins with '-'. New
// names go as their bytes; for Windows, whose command line is text, names
// that are no UTF-8 go as text with "--encoding" of their packs' page, and
// std::invalid_argument says when no one page gives them all back.
std::vector<std::string> MergeArguments(const Job& job, CommandShell shell = CommandShell::Posix);

// words as one line that the shell splits back into exactly these words.
// POSIX words keep their bytes; Windows ones are taken as UTF-8.
std::string QuoteCommandLine(const std::vector<std::string>& words, CommandShell shell);

// "trackmint-cli merge ...", quoted for shell; std::invalid_argument as
// MergeArguments raises it.
std::string JobCommandLine(const Job& job, CommandShell shell);

} // namespace trackmint

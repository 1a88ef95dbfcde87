#pragma once

// A job as the trackmint-cli command that writes the same pack, for people
// to read, copy and run.

#include "state/Job.h"

#include <string>
#include <vector>

namespace trackmint {

// The words after the program's name: "merge", the job's exclusions (or its
// arrangement's rules and new names), "--unique", "-o OUTPUT" when it has an
// output, and its packs, after "--" when one of them begins with '-'.
std::vector<std::string> MergeArguments(const Job& job);

// The shells a command line is quoted for.
enum class CommandShell {
    Posix,   // sh and its kin
    Windows, // cmd.exe, and the program's CommandLineToArgvW
};

// words as one line that the shell splits back into exactly these words.
// POSIX words keep their bytes; Windows ones are taken as UTF-8.
std::string QuoteCommandLine(const std::vector<std::string>& words, CommandShell shell);

// "trackmint-cli merge ...", quoted for shell.
std::string JobCommandLine(const Job& job, CommandShell shell);

} // namespace trackmint

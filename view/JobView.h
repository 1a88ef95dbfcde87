#pragma once

// The list as a job (.lvkjob): saved and opened again by the windows, and
// shown as the trackmint-cli command that writes the same pack.

#include "state/Job.h"
#include "state/JobCommand.h"
#include "view/PacksView.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// Whether a file named so is taken for a job: it ends in ".lvkjob", in any
// case.
bool IsJobName(std::string_view path);
// The name of the job to write: ".lvkjob" added unless it ends in it.
std::string WithJobSuffix(std::string path);

// The job of the list as the window shows it: its packs and choices, its
// arrangement when not the list's own, repeats and the last output.
Job JobOfList(const PacksView& view);
// Writes it to path. Raises IoError.
void SaveListJob(const PacksView& view, const std::string& path);

// A job and its packs as read from its file, on any thread; state is not
// touched.
struct ReadListJob
{
    std::string Path;
    std::optional<Job> Read;          // nothing when the job cannot be used
    std::vector<LoadedPack> Packs;    // in job order
    std::optional<ViewMessage> Error; // why, then
};
ReadListJob ReadJobFile(const std::string& path, const Translator& tr);

// What opening a job did.
struct JobOpenReport
{
    bool Opened = false;                // the list was replaced by the job's
    std::vector<size_t> Changed;        // rows of packs changed since the job was saved
    std::optional<ViewMessage> Error;   // the job refused whole
    std::optional<ViewMessage> Missing; // its packs that could not be read, in one box
};
// Replaces the list by the job's packs that could be read, each with its
// choice where it still fits; changed ones are marked Changed. A job that
// could not be read leaves the list as it was.
JobOpenReport OpenListJob(PacksView& view, ReadListJob read);

// The shell the program's own system runs commands in.
CommandShell NativeShell();

// The command line a window shows for the list.
struct ShownCommand
{
    std::string Line; // "trackmint-cli merge ...", quoted for the shell
    std::string Note; // what -o names: the last output, or the placeholder
};
// Without an output saved yet, "-o OUTPUT" stands for it. Raises
// std::invalid_argument as JobCommandLine does.
ShownCommand CommandLineOf(const PacksView& view, CommandShell shell);

} // namespace trackmint

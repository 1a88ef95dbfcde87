#pragma once

// The real trackmint-cli merge as a child process, for what only a process
// meets: signals, kills and limits (POSIX only).

#include "tests/merge/MergeFixture.h"

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace trackmint::testing {

// args as execv takes them; they point into args, which must outlive them.
inline std::vector<char*> ArgvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The wait status of pid, however often a signal cuts the wait short.
inline int WaitStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class MergeProcessFixture : public MergeFixture
{
protected:
    // trackmint-cli merge of packs into OutputPath(), by the fixture's method.
    std::vector<std::string> MergeArgs(const std::vector<std::string>& packs) const
    {
        std::vector<std::string> args = {TRACKMINT_CLI, "merge", "-o", OutputPath()};
        if (m_method == MergeMethod::WorkFiles)
            args.insert(args.end(), {"--work-files", "--work-base", m_folders.Base});
        args.insert(args.end(), packs.begin(), packs.end());
        return args;
    }

    // Starts the merge of packs with its output thrown away and its errors
    // written to errPath; -1 when it cannot start.
    pid_t SpawnMerge(const std::vector<std::string>& packs, const std::string& errPath) const
    {
        const std::vector<std::string> args = MergeArgs(packs);
        std::vector<char*> argv = ArgvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << std::strerror(error);
        return error == 0 ? pid : -1;
    }
};

} // namespace trackmint::testing
#endif

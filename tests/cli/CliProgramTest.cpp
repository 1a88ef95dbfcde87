#include "tests/support/PackBuilder.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace trackmint {
namespace {

struct Result
{
    int status;
    std::string out;
};

std::string Quoted(const std::string& argument)
{
#ifdef _WIN32
    return "\"" + argument + "\"";
#else
    return "'" + argument + "'";
#endif
}

// Runs the program through the shell, stderr discarded.
Result RunProgram(const std::string& arguments)
{
#ifdef _WIN32
    const std::string command = "\"\"" TRACKMINT_CLI_PROGRAM "\" " + arguments + " 2>NUL\"";
    FILE* pipe = _popen(command.c_str(), "r");
#else
    const std::string command = "'" TRACKMINT_CLI_PROGRAM "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe == nullptr)
        return {-1, ""};
    std::string out;
    std::array<char, 256> buffer;
    size_t done;
    while ((done = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), done);
#ifdef _WIN32
    const int status = _pclose(pipe);
#else
    const int raw = pclose(pipe);
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return {status, out};
}

TEST(CliProgram, VersionAndExitStatuses)
{
    const Result version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "1.0.0\n");

    testing::TempFolder folder;
    const std::string pack = folder.File("a.lvk");
    testing::WriteFileBytes(pack, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    EXPECT_EQ(RunProgram("info " + Quoted(pack)).status, 0);
    EXPECT_EQ(RunProgram("info " + Quoted(folder.File("missing.lvk"))).status, 1);
    EXPECT_EQ(RunProgram("frobnicate").status, 2);
}

} // namespace
} // namespace trackmint

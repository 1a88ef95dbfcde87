#include "tests/support/PackBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace trackmint {
namespace {

namespace fs = std::filesystem;
using testing::BuildPack;

// Runs the real trackmint-cli, so that its arguments pass through the system's
// own command line (on Windows a UTF-16 one, whatever the ANSI code page).
int RunProgram(const std::vector<fs::path>& args)
{
#ifdef _WIN32
    std::wstring commandLine = L"\"" + fs::path(TRACKMINT_CLI).wstring() + L"\"";
    for (const fs::path& arg : args)
        commandLine += L" \"" + arg.wstring() + L"\""; // no argument here holds a quote
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
#else
    std::vector<std::string> strings{TRACKMINT_CLI};
    for (const fs::path& arg : args)
        strings.push_back(arg.string());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
#endif
}

fs::path Utf8Path(const std::u8string& text)
{
    return fs::path(text);
}

// Non-ASCII file names on the command line reach their files, and names with
// bytes of 0x80 and above inside the pack come out as they went in.
TEST(UnicodePaths, MergeReachesNonAsciiPathsAndKeepsHighByteNames)
{
    testing::TempFolder folder;
    const fs::path base = fs::path(folder.Path());
    const fs::path input = base / Utf8Path(u8"pâck-ё.lvk");
    const fs::path output = base / Utf8Path(u8"вывод-ü.lvk");
    const fs::path workBase = base / Utf8Path(u8"wörk");

    // Names in a code page of their own: Latin-1 and bytes that are no UTF-8.
    const std::string pack =
        BuildPack({{{{"caf\xE9", "abc"}}, {{"\xFF\x80\xC3", "de"}}, {{"\xD0\xB5", "f"}}}});
    testing::WriteFileBytes((base / "source.lvk").string(), pack);
    fs::rename(base / "source.lvk", input);

    ASSERT_EQ(RunProgram({"merge", "--work-base", workBase, "-o", output, input}), 0);
    ASSERT_TRUE(fs::exists(output));
    fs::rename(output, base / "merged.lvk");
    EXPECT_EQ(testing::ReadFileBytes((base / "merged.lvk").string()), pack);
}

} // namespace
} // namespace trackmint

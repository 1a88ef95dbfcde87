#include "format/PackCheck.h"
#include "tests/support/PackBuilder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Under AddressSanitizer the program reserves terabytes of address space, so
// no limit on it can be set.
#if defined(__SANITIZE_ADDRESS__)
#define TRACKMINT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRACKMINT_ADDRESS_SANITIZER 1
#endif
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
    EXPECT_EQ(version.out, "trackmint-cli 1.0.0\n");

    testing::TempFolder folder;
    const std::string pack = folder.File("a.lvk");
    testing::WriteFileBytes(pack, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    EXPECT_EQ(RunProgram("info " + Quoted(pack)).status, 0);
    EXPECT_EQ(RunProgram("info " + Quoted(folder.File("missing.lvk"))).status, 1);
    EXPECT_EQ(RunProgram("frobnicate").status, 2);
}

#ifndef _WIN32

// How the program is started, and what it gave back.
struct Launch
{
    std::vector<std::string> args;
    std::string stdoutPath;      // written there, else into a pipe that is read
    bool closeAfterLine = false; // the pipe closed after a line, or 1 KiB of one
    bool ignoreSigpipe = false;
    rlim_t addressLimit = 0;
    rlim_t stackLimit = 0; // also the stack each new thread reserves
};

struct Ended
{
    int wait; // as waitpid gives it
    std::string out;
    std::string err;
};

Ended Start(const Launch& launch, const testing::TempFolder& folder)
{
    const std::string errPath = folder.File("stderr.txt");
    int pipeFds[2] = {-1, -1};
    if (launch.stdoutPath.empty() && ::pipe(pipeFds) != 0)
        return {-1, "", "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out =
            launch.stdoutPath.empty() ? pipeFds[1] : ::open(launch.stdoutPath.c_str(), O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(125);
        if (launch.stdoutPath.empty())
            ::close(pipeFds[0]);
        if (launch.ignoreSigpipe)
            std::signal(SIGPIPE, SIG_IGN); // kept across exec, as a parent may leave it
        if (launch.addressLimit != 0) {
            const rlimit limit{launch.addressLimit, launch.addressLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (launch.stackLimit != 0) {
            const rlimit limit{launch.stackLimit, launch.stackLimit};
            ::setrlimit(RLIMIT_STACK, &limit);
        }
        std::vector<char*> argv = {const_cast<char*>(TRACKMINT_CLI_PROGRAM)};
        for (const std::string& arg : launch.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    std::string out;
    if (launch.stdoutPath.empty()) {
        ::close(pipeFds[1]);
        char byte;
        while (::read(pipeFds[0], &byte, 1) == 1) {
            out += byte;
            if (launch.closeAfterLine && (byte == '\n' || out.size() == 1024))
                break;
        }
        ::close(pipeFds[0]);
    }
    int wait = 0;
    while (::waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    return {wait, out, testing::ReadFileBytes(errPath)};
}

// Output that cannot be written: a full disk is an error, a reader that went
// away is not.
TEST(CliProgram, StandardOutputThatFails)
{
    testing::TempFolder folder;
    const std::string small = folder.File("small.lvk");
    testing::WriteFileBytes(small, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    // Far more rows than a pipe and the program's buffer hold together.
    testing::PackContent many;
    for (int i = 0; i < 30000; ++i)
        many[static_cast<size_t>(i % 3)].push_back({"Track " + std::to_string(i), "x"});
    const std::string big = folder.File("big.lvk");
    testing::WriteFileBytes(big, testing::BuildPack(many));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", small}, {"list", "--json", big}}) {
        SCOPED_TRACE(args[0]);
        const Ended full = Start({args, "/dev/full"}, folder);
        ASSERT_TRUE(WIFEXITED(full.wait));
        EXPECT_EQ(WEXITSTATUS(full.wait), 1);
        EXPECT_EQ(full.err, "trackmint-cli: standard output: Disk full\n");
    }

    struct Row
    {
        std::vector<std::string> args;
        bool ignoreSigpipe;
    };
    for (const Row& row : {Row{{"list", big}, false}, Row{{"list", big}, true},
                           Row{{"list", "--json", big}, true}}) {
        SCOPED_TRACE(::testing::PrintToString(row.args) + (row.ignoreSigpipe ? " ignored" : ""));
        const Ended cut = Start({row.args, "", true, row.ignoreSigpipe}, folder);
        EXPECT_EQ(cut.err, "");
        EXPECT_FALSE(cut.out.empty());
        // Ended by SIGPIPE, or as if it had been when the signal is ignored.
        if (row.ignoreSigpipe) {
            ASSERT_TRUE(WIFEXITED(cut.wait));
            EXPECT_EQ(WEXITSTATUS(cut.wait), 141);
        } else {
            ASSERT_TRUE(WIFSIGNALED(cut.wait));
            EXPECT_EQ(WTERMSIG(cut.wait), SIGPIPE);
        }
    }
}

// What the reading of a pack needs beyond a memory limit is an error of that
// pack. list holds one name at a time, so a name larger than the limit runs
// it out; info keeps no name, and reads to the cut of a header that claims
// 2^31 - 1 entries; a merge holds every name.
TEST(CliProgram, OutOfMemoryIsAnErrorOfThePack)
{
#ifdef TRACKMINT_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#endif
    testing::TempFolder folder;
    // A count of 2^31 - 1 and then 100 MB of empty names at offset 0 (a
    // sparse file): 20 million entries, more than 64 MiB can hold.
    const std::string huge = folder.File("huge.lvk");
    testing::WriteFileBytes(huge, testing::Int32BE(INT32_MAX));
    std::filesystem::resize_file(huge, 100'000'000);
    // One track whose name is 100 MB long.
    const std::string longName = folder.File("long.lvk");
    testing::WriteFileBytes(longName, testing::Int32BE(1) + testing::Int32BE(0) +
                                          std::string(100'000'000, 'n') + '\0' +
                                          testing::Int32BE(0) + testing::Int32BE(0));
    const std::string work = folder.File("work");
    ::mkdir(work.c_str(), 0700);
    const std::string output = folder.File("out.lvk");

    struct Row
    {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string outOfMemory = "trackmint-cli: " + huge + ": Out of memory\n";
    const std::vector<Row> rows = {
        {{"list", longName}, "trackmint-cli: " + longName + ": Out of memory\n"},
        {{"list", "--json", longName}, "trackmint-cli: " + longName + ": Out of memory\n"},
        {{"info", huge},
         "trackmint-cli: " + huge +
             ": Read beyond end of file (this does not look like a track pack: its header "
             "claims 2147483647 easy tracks in 100000000 bytes)\n"},
        {{"merge", "--work-base", work, "-o", output, huge}, outOfMemory},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Ended ended = Start({row.args, "/dev/null", false, false, 64 << 20}, folder);
        ASSERT_TRUE(WIFEXITED(ended.wait)) << "ended by signal " << WTERMSIG(ended.wait);
        EXPECT_EQ(WEXITSTATUS(ended.wait), 1);
        EXPECT_EQ(ended.err, row.err);
    }
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Under a memory limit that runs out at any point of a small merge, the
// message names the file whose buffer could not be had: the pack while it
// is copied, never the output in its place. Nothing is left behind.
TEST(CliProgram, AMergeOutOfMemoryNamesTheFileItWasFor)
{
#ifdef TRACKMINT_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#endif
    testing::TempFolder folder;
    const std::string pack = folder.File("a.lvk");
    testing::WriteFileBytes(pack, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    const std::string work = folder.File("work");
    ::mkdir(work.c_str(), 0700);
    ::mkdir(folder.File("out").c_str(), 0700);
    const std::string output = folder.File("out/out.lvk");
    for (const bool throughWorkFiles : {false, true}) {
        SCOPED_TRACE(throughWorkFiles ? "--work-files" : "direct");
        std::vector<std::string> merge = {"merge", "-o", output, pack};
        if (throughWorkFiles)
            merge.insert(merge.begin() + 1, {"--work-files", "--work-base", work});
        const auto run = [&](rlim_t limit) {
            std::filesystem::remove(output);
            return Start({merge, "/dev/null", false, false, limit}, folder);
        };
        const auto succeeded = [](const Ended& ended) {
            return WIFEXITED(ended.wait) && WEXITSTATUS(ended.wait) == 0;
        };

        // The least limit, to 4 KiB, under which the merge succeeds.
        rlim_t low = 1 << 20;
        rlim_t high = 256 << 20;
        ASSERT_TRUE(succeeded(run(high)));
        while (high - low > 4096) {
            const rlim_t middle = (low + high) / 2;
            (succeeded(run(middle)) ? high : low) = middle;
        }
        const std::string workFiles = work + "/Quenlow/Temp/Assemblage/";
        std::vector<std::string> named; // what failures named, as the limit grows
        for (rlim_t limit = high - (1 << 20); limit < high; limit += 4096) {
            SCOPED_TRACE(std::to_string(limit) + " bytes");
            const Ended ended = run(limit);
            ASSERT_TRUE(WIFEXITED(ended.wait)) << "ended by signal " << WTERMSIG(ended.wait);
            if (WEXITSTATUS(ended.wait) == 127)
                continue; // the program itself could not be loaded
            if (WEXITSTATUS(ended.wait) == 0)
                continue;
            EXPECT_EQ(WEXITSTATUS(ended.wait), 1);
            EXPECT_FALSE(std::filesystem::exists(output));
            EXPECT_TRUE(std::filesystem::is_empty(folder.File("out")));
            if (ended.err.find("Cannot start a thread") != std::string::npos)
                continue;
            const std::string prefix = "trackmint-cli: ";
            const std::string suffix = ": Out of memory\n";
            ASSERT_TRUE(ended.err.starts_with(prefix) && ended.err.ends_with(suffix)) << ended.err;
            std::string path =
                ended.err.substr(prefix.size(), ended.err.size() - prefix.size() - suffix.size());
            if (path.starts_with(workFiles))
                path = "a work file";
            else {
                EXPECT_TRUE(path == pack || path == output) << path;
            }
            if (named.empty() || named.back() != path)
                named.push_back(path);
        }
        if (!throughWorkFiles) {
            // The new file is made before the pack is opened for its copy.
            EXPECT_NE(std::find(named.begin(), named.end(), pack), named.end())
                << ::testing::PrintToString(named);
            continue;
        }
        // The pack is opened for its copy just before the first work file is
        // made: the limits below those a work file runs out at name the pack.
        const auto copying = std::find(named.begin(), named.end(), "a work file");
        ASSERT_NE(copying, named.end()) << ::testing::PrintToString(named);
        ASSERT_NE(copying, named.begin()) << ::testing::PrintToString(named);
        EXPECT_EQ(*(copying - 1), pack) << ::testing::PrintToString(named);
    }
}

// A limit so tight that the merge's signal thread cannot start: an error of
// its own, with nothing written, rather than a bare system text.
TEST(CliProgram, AThreadThatCannotStartIsAnError)
{
#ifdef TRACKMINT_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#endif
    testing::TempFolder folder;
    const std::string pack = folder.File("a.lvk");
    testing::WriteFileBytes(pack, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    const std::string work = folder.File("work");
    ::mkdir(work.c_str(), 0700);
    const std::string output = folder.File("out.lvk");

    // Each thread reserves a stack of 1 GiB, more than the limit on memory.
    const Ended ended = Start({{"merge", "--work-base", work, "-o", output, pack},
                               "/dev/null",
                               false,
                               false,
                               512 << 20,
                               rlim_t{1} << 30},
                              folder);
    ASSERT_TRUE(WIFEXITED(ended.wait)) << "ended by signal " << WTERMSIG(ended.wait);
    EXPECT_EQ(WEXITSTATUS(ended.wait), 1);
    EXPECT_EQ(ended.err,
              "trackmint-cli: Cannot start a thread: too little memory, or too many threads\n");
    EXPECT_FALSE(std::filesystem::exists(output));
}

// A 5 MB pack of a million entries whose offsets run below zero and
// backwards, three problems to nearly every entry, under a limit of 64 MiB:
// check and info list the first problems, count the rest, keep their JSON
// whole and go on to the next pack; list walks it all the same.
TEST(CliProgram, ReportsOfAnyDamageStayWithinAMemoryLimit)
{
#ifdef TRACKMINT_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#endif
    testing::TempFolder folder;
    constexpr int32_t count = 1'000'000;
    std::string bytes = testing::Int32BE(count);
    for (int32_t i = 0; i < count; ++i)
        bytes += testing::Int32BE(-1 - i) + '\0';
    bytes += std::string(8, '\0');
    const std::string damaged = folder.File("dam.lvk");
    testing::WriteFileBytes(damaged, bytes);
    const std::string good = folder.File("good.lvk");
    testing::WriteFileBytes(good, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    const std::string out = folder.File("out.json");

    // Every entry starts before the file; all but the last end before they
    // start, and all but the first come before the one before them.
    constexpr int64_t problems = 3 * int64_t{count} - 2;
    for (const std::string command : {"check", "info"}) {
        SCOPED_TRACE(command);
        testing::WriteFileBytes(out, "");
        const Ended ended =
            Start({{command, "--json", damaged, good}, out, false, false, 64 << 20}, folder);
        ASSERT_TRUE(WIFEXITED(ended.wait)) << "ended by signal " << WTERMSIG(ended.wait);
        EXPECT_EQ(WEXITSTATUS(ended.wait), command == "check" ? 1 : 0);
        EXPECT_EQ(ended.err, "");
        const nlohmann::json report = nlohmann::json::parse(testing::ReadFileBytes(out));
        const nlohmann::json& first = report["packs"][0];
        ASSERT_EQ(first["problems"].size(), 1000u);
        EXPECT_EQ(first["problems"][0], (nlohmann::json{{"level", "easy"},
                                                        {"index", 1},
                                                        {"offset", -1},
                                                        {"text", CheckText::StartsBeforeFile}}));
        EXPECT_EQ(first["more_problems"], problems - 1000);
        EXPECT_EQ(report["packs"][1]["path"], good);
        EXPECT_FALSE(report["packs"][1].contains("problems") &&
                     !report["packs"][1]["problems"].empty());
    }
    const Ended listed = Start({{"list", damaged}, "/dev/null", false, false, 64 << 20}, folder);
    ASSERT_TRUE(WIFEXITED(listed.wait)) << "ended by signal " << WTERMSIG(listed.wait);
    EXPECT_EQ(WEXITSTATUS(listed.wait), 0);
    EXPECT_EQ(listed.err, "");
}

// "-o -" writes the merged pack to standard output, after its checks and in
// one pass: into a pipe or into the file it was sent to, byte for byte what a
// merge into a file writes, and no file named "-". A failure reads as other
// failed writes of standard output do.
TEST(CliProgram, MergeToStandardOutput)
{
    testing::TempFolder folder;
    // More than a pipe holds, in blocks of both packs.
    std::vector<testing::PackContent> packContents(2);
    for (int i = 0; i < 600; ++i)
        packContents[static_cast<size_t>(i % 2)][static_cast<size_t>(i % 3)].push_back(
            {std::string("T").append(std::to_string(i)),
             std::string(static_cast<size_t>(i * 7 % 1500), static_cast<char>('a' + i % 26))});
    const std::string a = folder.File("a.lvk");
    const std::string b = folder.File("b.lvk");
    testing::WriteFileBytes(a, testing::BuildPack(packContents[0]));
    testing::WriteFileBytes(b, testing::BuildPack(packContents[1]));
    const std::string merged =
        testing::BuildPack(testing::Combine({packContents[0], packContents[1], packContents[0]}));
    const std::vector<std::string> merge = {"merge", "-o", "-", a, b, a};

    const Ended piped = Start({merge, ""}, folder);
    ASSERT_TRUE(WIFEXITED(piped.wait));
    EXPECT_EQ(WEXITSTATUS(piped.wait), 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(piped.out == merged) << piped.out.size() << " bytes of " << merged.size();

    const std::string redirected = folder.File("redirected.lvk");
    testing::WriteFileBytes(redirected, "");
    const Ended toFile = Start({merge, redirected}, folder);
    ASSERT_TRUE(WIFEXITED(toFile.wait));
    EXPECT_EQ(WEXITSTATUS(toFile.wait), 0) << toFile.err;
    EXPECT_TRUE(testing::ReadFileBytes(redirected) == merged);
    EXPECT_FALSE(std::filesystem::exists("-"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("-")));

    const Ended full = Start({merge, "/dev/full"}, folder);
    ASSERT_TRUE(WIFEXITED(full.wait));
    EXPECT_EQ(WEXITSTATUS(full.wait), 1);
    EXPECT_EQ(full.err, "trackmint-cli: standard output: Disk full\n");

    const Ended cut = Start({merge, "", true, true}, folder);
    ASSERT_TRUE(WIFEXITED(cut.wait));
    EXPECT_EQ(WEXITSTATUS(cut.wait), 141);
    EXPECT_EQ(cut.err, "");

    // A damaged track kept: refused before a byte is written.
    const std::string damaged = folder.File("damaged.lvk");
    testing::WriteFileBytes(damaged, testing::Int32BE(1) + testing::Int32BE(100) + "x" + '\0' +
                                         testing::Int32BE(0) + testing::Int32BE(0));
    const Ended refused = Start({{"merge", "-o", "-", a, damaged}, ""}, folder);
    ASSERT_TRUE(WIFEXITED(refused.wait));
    EXPECT_EQ(WEXITSTATUS(refused.wait), 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "trackmint-cli: " + damaged + ": Read beyond end of file (easy track 1)\n");
}

// A merge through work files that meets another one: refused with what to
// do, or with --wait waiting until the other ends. A SIGHUP ignored by the parent (nohup) stays
// ignored while it waits; otherwise it stops the wait.
TEST(CliProgram, MergeWaitsForAnotherOne)
{
    testing::TempFolder folder;
    const std::string pack = folder.File("a.lvk");
    testing::WriteFileBytes(pack, testing::BuildPack({{{{"A", "abc"}}, {}, {}}}));
    const std::string work = folder.File("work");
    ::mkdir(work.c_str(), 0700);
    const std::string output = folder.File("out.lvk");
    const std::vector<std::string> merge = {"merge", "--work-files", "--work-base", work,
                                            "-o",    output,         pack};
    // The first merge makes the work folders; the test then holds their lock.
    ASSERT_EQ(WEXITSTATUS(Start({merge, "/dev/null"}, folder).wait), 0);
    const std::string lockPath = work + "/Quenlow/Temp/Assemblage/lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0) << lockPath;
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    const Ended refused = Start({merge, "/dev/null"}, folder);
    ASSERT_TRUE(WIFEXITED(refused.wait));
    EXPECT_EQ(WEXITSTATUS(refused.wait), 1);
    EXPECT_EQ(refused.err, "trackmint-cli: Another merge is using the work folder (wait for it "
                           "to end, or pass --wait)\n");
    // The direct merge takes no lock, and neither waits nor fails.
    const Ended direct = Start({{"merge", "--wait", "-o", output, pack}, "/dev/null"}, folder);
    ASSERT_TRUE(WIFEXITED(direct.wait));
    EXPECT_EQ(WEXITSTATUS(direct.wait), 0) << direct.err;

    std::vector<std::string> waiting = merge;
    waiting.insert(waiting.begin() + 1, "--wait");
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "SIGHUP ignored" : "SIGHUP");
        // stderr on a terminal, where the merge says that it waits: the test
        // goes on once it has said so, however slow the machine.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const std::string side = ::ptsname(terminal);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            const int err = ::open(side.c_str(), O_WRONLY | O_NOCTTY);
            ::dup2(quiet, 1);
            ::dup2(err, 2);
            if (ignored)
                std::signal(SIGHUP, SIG_IGN);
            std::vector<char*> argv = {const_cast<char*>(TRACKMINT_CLI_PROGRAM)};
            for (const std::string& arg : waiting)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(126);
        }
        std::string said;
        const std::string message = "waiting for another merge to end...";
        while (said.find(message) == std::string::npos) {
            pollfd ready = {terminal, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 60'000), 1) << "said only: " << said;
            std::array<char, 256> bytes{};
            const ssize_t count = ::read(terminal, bytes.data(), bytes.size());
            ASSERT_GT(count, 0) << "said only: " << said;
            said.append(bytes.data(), static_cast<size_t>(count));
        }
        int status = 0;
        ::kill(pid, SIGHUP);
        if (ignored) {
            // Still waiting after the signal; then the other merge ends.
            ::usleep(300'000);
            EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);
            ::flock(lock, LOCK_UN);
        }
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(terminal);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), ignored ? 0 : 129);
        if (ignored) {
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        }
    }
    ::close(lock);
}

#endif

} // namespace
} // namespace trackmint

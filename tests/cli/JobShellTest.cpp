#include "cli/Cli.h"
#include "state/Job.h"
#include "state/JobCommand.h"
#include "tests/merge/MergeFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace trackmint::testing {
namespace {

const PackContent PackA = {{{{"A1", "a1 data"}, {"A2", "a2"}}, {{"A3", "a3"}}, {{"R", "same"}}}};
const PackContent PackB = {{{{"B1", "b1"}}, {}, {{"R", "same"}, {"B3", "b3 data"}}}};

// Pack names that each shell takes for something else unless quoted.
std::vector<std::string> HostileNames()
{
    std::vector<std::string> names = {"it's a pack.lvk", "-dash.lvk", "100% & (c) ^d!.lvk"};
#ifndef _WIN32
    names.insert(names.end(), {"<b> Трасса.lvk", "$HOME `echo x` \"q\" \\.lvk", "\xE9t\xE9.lvk",
                               "tab\there.lvk"});
#endif
    return names;
}

int RunIn(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    return RunCli(args, out, err);
}

class JobShell : public MergeFixture
{
};

// The options a job is saved with: a choice, and an arrangement whose new
// name the shell would take apart unless quoted.
std::vector<std::vector<std::string>> SavedOptions()
{
    return {{"--exclude", "1:easy:2", "--unique"},
            {"--hard", "2:hard:2,1", "--easy", "1:medium", "--easy", "3:easy", "--rename",
#ifdef _WIN32
             "1:medium:1=it's \"new\" 100% & more"
#else
             "1:medium:1=it's \"new\" $HOME `x` \xE9"
#endif
            }};
}

// The command line a job shows, run by the platform's shell, writes the
// very bytes the job does.
TEST_F(JobShell, RunsTheJobsCommandLineToTheSameBytes)
{
    std::vector<std::string> packs;
    for (const std::string& name : HostileNames())
        packs.push_back(WritePack(name, packs.size() % 2 == 0 ? PackA : PackB));
    const std::string job = m_temp.File("all.lvkjob");
    for (const std::vector<std::string>& options : SavedOptions()) {
        std::vector<std::string> save = {"merge", "--save-job", job, "-o",
                                         OutputPath("shell's out.lvk")};
        save.insert(save.end(), options.begin(), options.end());
        save.emplace_back("--");
        save.insert(save.end(), packs.begin(), packs.end());
        ASSERT_EQ(RunIn(save), ExitSuccess);
        ASSERT_EQ(RunIn({"merge", "--work-base", m_folders.Base, "--job", job, "-o",
                         OutputPath("job.lvk")}),
                  ExitSuccess);

        std::vector<std::string> words = MergeArguments(ReadJob(job));
        words.insert(words.begin(), TRACKMINT_CLI_PROGRAM);
        words.insert(words.begin() + 2, {"--work-base", m_folders.Base});
#ifdef _WIN32
        // cmd takes the whole line between one more pair of quotes.
        std::string line = "\"";
        line += QuoteCommandLine(words, CommandShell::Windows);
        line += '"';
#else
        const std::string line = QuoteCommandLine(words, CommandShell::Posix);
#endif
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        EXPECT_EQ(ReadFileBytes(OutputPath("shell's out.lvk")),
                  ReadFileBytes(OutputPath("job.lvk")));
        std::filesystem::remove(OutputPath("shell's out.lvk"));
    }
}

} // namespace
} // namespace trackmint::testing

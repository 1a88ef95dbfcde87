/*
 * Runs the merge command in-process through RunCli, checking exit codes, messages and what is left
 * in the output folder. RunMerge puts the merge verb and the fixture's private work base in front
 * of each argument list and keeps both captured streams in m_out and m_err for the checks after
 * the call. The tests cover a repeated pack, a missing pack, a work base open to others, and
 * missing arguments.
 */
#include "cli/Cli.h"
#include "tests/merge/MergeFixture.h"

#include <gtest/gtest.h>
#include <sstream>

namespace trackmint::testing {
namespace {

const PackSpec PackA = {{{{"A1", "a1 data"}}, {{"A2", "a2"}}, {}}};
// PackA's third list and PackB's second are empty, so each merge meets empty lists.
const PackSpec PackB = {{{{"B1", "b1"}}, {}, {{"B3", "b3 data"}}}};

class MergeCommand : public MergeFixture
{
protected:
    int RunMerge(std::vector<std::string> args, bool errIsTerminal = false)
    {
        // Put in front, so the caller's own arguments follow the verb and the work base.
        args.insert(args.begin(), {"merge", "--work-base", m_folders.Base});
        std::ostringstream out;
        std::ostringstream err;
        // errIsTerminal is passed on so the error stream can count as a terminal.
        const int status = RunCli(args, out, err, errIsTerminal);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::string m_out;
    std::string m_err;
};

TEST_F(MergeCommand, WritesExactlyTheOutputItIsGiven)
{
    const std::string a = WritePack("a.lvk", PackA);
    const std::string b = WritePack("b.lvk", PackB);
    const std::string output = OutputPath("all");

    // A terminal, but the merge is too quick for a progress line.
    EXPECT_EQ(RunMerge({"-o", output, a, b, a}, true), ExitSuccess);

    // a is given twice, and twice in the expected pack: a repeated pack is merged again, not
    // dropped.
    EXPECT_EQ(ReadFileBytes(output), BuildPack(Combine({PackA, PackB, PackA})));
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"all"});
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(m_err, "");
}

TEST_F(MergeCommand, ReportsAFailureAndLeavesTheOutputAlone)
{
    const std::string a = WritePack("a.lvk", PackA);
    // PackPath only names the file and nothing writes it, so the second pack is missing.
    const std::string missing = PackPath("missing.lvk");
    const std::string output = OutputPath();
    WriteFileBytes(output, "an earlier merge");

    EXPECT_EQ(RunMerge({"-o", output, a, missing}), ExitPackError);

    EXPECT_EQ(m_err, "trackmint-cli: " + missing + ": File not found\n");
    EXPECT_EQ(ReadFileBytes(output), "an earlier merge");
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
}

TEST_F(MergeCommand, ReportsAnUnsafeWorkFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "the per-user temporary folder is private already";
#endif
    std::filesystem::create_directory(m_folders.Base); // as the umask leaves it: open to others
    std::filesystem::permissions(m_folders.Base, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);

    EXPECT_EQ(RunMerge({"-o", OutputPath(), WritePack("a.lvk", PackA)}), ExitPackError);

    // The message names the work base itself, and no output is made.
    EXPECT_EQ(m_err, "trackmint-cli: " + m_folders.Base + ": Work folder has unsafe permissions\n");
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

TEST_F(MergeCommand, NeedsAnOutputAndAtLeastOnePack)
{
    // Without -o the usage message names --output; with -o but no pack it is a usage error too.
    EXPECT_EQ(RunMerge({WritePack("a.lvk", PackA)}), ExitUsage);
    EXPECT_NE(m_err.find("--output"), std::string::npos) << m_err;
    EXPECT_EQ(RunMerge({"-o", OutputPath()}), ExitUsage);
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

} // namespace
} // namespace trackmint::testing

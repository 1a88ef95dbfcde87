/*
 * These tests cover the folder tree that merging works in. They check how paths below the base are
 * named, how the private base and the folders under it are made, and that a base or tree folder
 * that is a link, a file, open to others or owned by someone else is refused. They also cover the
 * default base taken from TMPDIR and the exclusive merge lock. Each WorkFolder test gets a fresh
 * TempFolder and a WorkFolders built on its "base" entry. Tests that refuse a base check that
 * nothing was made below it. The POSIX-only tests fork children, either to act as another user or
 * to hold a lock until the child is killed.
 */
#include "merge/WorkFolder.h"

#include "runtime/FileLock.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "tests/support/PackBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace trackmint::testing {
namespace {

namespace fs = std::filesystem;

class WorkFolder : public ::testing::Test
{
protected:
    // Tests index into this list by position: 0 is the program folder, 1 its Temp, 2 the WorkRoot,
    // and 3 to 5 the level folders e, m and h.
    std::vector<std::string> Tree() const
    {
        const std::string program = JoinPath(m_folders.Base, "Quenlow");
        return {program,
                JoinPath(program, "Temp"),
                m_folders.WorkRoot,
                JoinPath(m_folders.WorkRoot, "e"),
                JoinPath(m_folders.WorkRoot, "m"),
                JoinPath(m_folders.WorkRoot, "h")};
    }

    TempFolder m_temp;
    // m_temp is declared first, so it is built before this line calls File on it. The base is not
    // made here; PrepareWorkFolders makes it.
    WorkFolders m_folders = WorkFoldersUnder(m_temp.File("base"));
};

TEST_F(WorkFolder, NamesWorkFilesByLevelFolderAndNumber)
{
    EXPECT_EQ(m_folders.WorkRoot,
              JoinPath(JoinPath(JoinPath(m_folders.Base, "Quenlow"), "Temp"), "Assemblage"));
    // For example, Easy with number 3 gives WorkRoot/e/3.
    EXPECT_EQ(m_folders.WorkFile(TrackLevel::Easy, 3),
              JoinPath(JoinPath(m_folders.WorkRoot, "e"), "3"));
    EXPECT_EQ(m_folders.WorkFile(TrackLevel::Hard, 12),
              JoinPath(JoinPath(m_folders.WorkRoot, "h"), "12"));
}

TEST_F(WorkFolder, CreatesAPrivateBaseAndTheTreeBelowIt)
{
    PrepareWorkFolders(m_folders);

#ifndef _WIN32
    // Only owner read, write and enter (0700) is accepted, so the base is private.
    EXPECT_EQ(fs::status(m_folders.Base).permissions(), fs::perms::owner_all);
#endif
    for (const std::string& folder : Tree())
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST_F(WorkFolder, CreatesOnlyWhatIsMissing)
{
    PrepareWorkFolders(m_folders);
    // With WorkRoot removed, Temp still holds "kept". Two more calls then show that preparing
    // again rebuilds only what is missing and leaves existing content alone.
    fs::remove_all(m_folders.WorkRoot);
    const std::string kept = JoinPath(Tree()[1], "kept");
    WriteFileBytes(kept, "x");

    PrepareWorkFolders(m_folders);
    PrepareWorkFolders(m_folders);

    EXPECT_EQ(ReadFileBytes(kept), "x");
    for (const std::string& folder : Tree())
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST_F(WorkFolder, StopsAtTheFirstFolderThatCannotBeCreated)
{
    PrepareWorkFolders(m_folders);
    const std::vector<std::string> tree = Tree();
    // This removes e, m and h, then puts a file where m belongs. Preparing must make e again, fail
    // on m, and never reach h.
    for (size_t level = 3; level < tree.size(); ++level)
        fs::remove(tree[level]);
    WriteFileBytes(tree[4], "a file where a folder should be");

    try {
        PrepareWorkFolders(m_folders);
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), tree[4]);
    }
    EXPECT_TRUE(fs::is_directory(tree[3]));
    EXPECT_FALSE(fs::exists(tree[5]));
}

#ifndef _WIN32

// Each row builds one kind of refused base at the base path, and gives the IoError text expected
// for it.
struct UnsafeBase
{
    const char* name;
    std::function<void(const std::string& base)> arrange;
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const UnsafeBase& row)
{
    return out << row.name;
}

const UnsafeBase UnsafeBases[] = {
    {"SymbolicLink",
     [](const std::string& base) {
         fs::create_directory(base + ".real");
         // The real folder is private, so only the link itself can be the reason for refusal.
         fs::permissions(base + ".real", fs::perms::owner_all);
         fs::create_directory_symlink(base + ".real", base);
     },
     WorkFolderText::SymbolicLink},
    {"GroupMayEnter",
     [](const std::string& base) {
         fs::create_directory(base);
         // Group enter alone (0710) is enough to refuse the base.
         fs::permissions(base, fs::perms::owner_all | fs::perms::group_exec);
     },
     WorkFolderText::Unsafe},
    {"OthersMayWrite",
     [](const std::string& base) {
         fs::create_directory(base);
         fs::permissions(base, fs::perms::owner_all | fs::perms::others_write);
     },
     WorkFolderText::Unsafe},
    {"AFile", [](const std::string& base) { WriteFileBytes(base, ""); },
     WorkFolderText::NotAFolder},
    {"OwnedByAnotherUser",
     [](const std::string& base) {
         // GTEST_SKIP here returns only from this lambda, which is why the test checks IsSkipped
         // afterwards.
         if (::geteuid() != 0)
             GTEST_SKIP() << "giving a folder away needs root";
         fs::create_directory(base);
         fs::permissions(base, fs::perms::owner_all);
         ASSERT_EQ(::chown(base.c_str(), 54321, 54321), 0);
     },
     WorkFolderText::NotOwned},
};

class RefusedBase : public WorkFolder, public ::testing::WithParamInterface<UnsafeBase>
{
};

TEST_P(RefusedBase, IsNeitherUsedNorChanged)
{
    GetParam().arrange(m_folders.Base);
    // Skipped rows (OwnedByAnotherUser without root) must not go on to expect a refusal.
    if (IsSkipped())
        return;

    try {
        PrepareWorkFolders(m_folders);
        FAIL() << "the base was accepted";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Text(), GetParam().text);
        EXPECT_EQ(error.Path(), m_folders.Base);
    }
    EXPECT_FALSE(fs::exists(Tree()[0]));
}

// The row name becomes the test's suffix, for example
// RefusedBase.IsNeitherUsedNorChanged/SymbolicLink.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedBase, ::testing::ValuesIn(UnsafeBases),
                         [](const auto& test) { return std::string(test.param.name); });

// Seen by another user, who cannot enter what root made 0700: a folder of
// someone else's is "not owned by you", and one's own that one may not enter
// says so, never only "File access denied".
TEST_F(WorkFolder, AClosedFolderIsRefusedForWhatItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    // Others' enter permission on the temp folder lets the unprivileged child reach the base.
    fs::permissions(m_temp.Path(), fs::perms::owner_all | fs::perms::others_exec);
    constexpr uid_t other = 54321;
    struct Row
    {
        const char* name;
        uid_t owner;
        fs::perms mode;
        std::string_view text;
    };
    // In AnotherUsers, root owns a 0700 base, so the child is not its owner. In OwnButClosed, the
    // child owns the base but has no permissions on it.
    const Row rows[] = {
        {"AnotherUsers", 0, fs::perms::owner_all, IoText::WorkFolderNotOwned},
        {"OwnButClosed", other, fs::perms::none, IoText::WorkFolderNotEntered},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(m_folders.Base);
        fs::create_directory(m_folders.Base);
        fs::permissions(m_folders.Base, row.mode);
        ASSERT_EQ(::chown(m_folders.Base.c_str(), row.owner, row.owner), 0);
        // The child's exit code reports the outcome: 125 if it could not switch user, 0 for the
        // expected error, 1 for a different error, 2 for no error.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group is changed first, because after setuid the process no longer has the right
            // to change it.
            if (::setgid(other) != 0 || ::setuid(other) != 0)
                ::_exit(125);
            try {
                PrepareWorkFolders(m_folders);
            } catch (const IoError& error) {
                ::_exit(error.Text() == row.text && error.Path() == m_folders.Base ? 0 : 1);
            }
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(fs::exists(Tree()[0]));
    }
}

// A folder of the tree below the base that is a link or a file is named for
// what it is, not "Invalid filename", and nothing is made through it.
TEST_F(WorkFolder, AFolderOfTheTreeThatIsALinkOrAFileIsRefused)
{
#ifdef _WIN32
    GTEST_SKIP() << "the tree is used by path on Windows";
#else
    const std::string elsewhere = m_temp.File("elsewhere");
    fs::create_directory(elsewhere);
    // Each of the six folders is tried both as a link and as a file, on a tree rebuilt from
    // nothing each time.
    for (const std::string& folder : Tree()) {
        for (const bool link : {true, false}) {
            SCOPED_TRACE(folder + (link ? " as a link" : " as a file"));
            fs::remove_all(m_folders.Base);
            PrepareWorkFolders(m_folders);
            fs::remove_all(folder);
            if (link)
                fs::create_directory_symlink(elsewhere, folder);
            else
                WriteFileBytes(folder, "");
            try {
                PrepareWorkFolders(m_folders);
                ADD_FAILURE() << "the tree was accepted";
            } catch (const IoError& error) {
                EXPECT_EQ(error.Text(),
                          link ? WorkFolderText::SymbolicLink : WorkFolderText::NotAFolder);
                EXPECT_EQ(error.Path(), folder);
            }
            // An empty target shows that nothing was created through the link.
            EXPECT_TRUE(fs::is_empty(elsewhere));
        }
    }
#endif
}

TEST(DefaultWorkBase, IsTheUsersOwnFolderInTheTemporaryDirectory)
{
    // TMPDIR is restored before any check, so a failing check cannot leave the changed value for
    // later tests.
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", "/some/tmp", 1);
    const std::string base = DefaultWorkBase();
    previous ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");

    // For example, an effective user id of 1000 gives /some/tmp/trackmint-1000.
    EXPECT_EQ(base, "/some/tmp/trackmint-" + std::to_string(::geteuid()));
}

TEST(MergeLock, IsExclusiveAndFreedWhenItsHolderIsKilled)
{
    TempFolder temp;
    const std::string path = temp.File("lock");
    {
        // While this lock is held, even the same process cannot take it again. Leaving the scope
        // releases it.
        std::optional<FileLock> first = FileLock::TryLock(path);
        ASSERT_TRUE(first);
        EXPECT_FALSE(FileLock::TryLock(path));
    }
    EXPECT_TRUE(FileLock::TryLock(path));

    // The child reports through the pipe whether it got the lock. Reading that report keeps the
    // parent from testing the lock before the child holds it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<FileLock> held = FileLock::TryLock(path);
        const char byte = held ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_FALSE(FileLock::TryLock(path));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The killed child never ran its destructor, so the lock was freed by the system when the
    // process ended.
    EXPECT_TRUE(FileLock::TryLock(path));
}

#endif

} // namespace
} // namespace trackmint::testing

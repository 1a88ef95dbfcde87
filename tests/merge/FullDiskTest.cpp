// A merge on a disk that is really full: a small tmpfs, mounted for the test
// when the machine lets it (root on Linux). The run-time layer's fault seam
// only pretends; this shows the kernel's own ENOSPC, which may come from a
// write, a copy_file_range or the final sync, keeps the same promises.

#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#ifdef __linux__
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace trackmint::testing {
namespace {

namespace fs = std::filesystem;

#ifdef __linux__

constexpr int64_t DiskSize = 1 << 20;

// A tmpfs mounted on a folder for the guard's lifetime. Detached on the way
// out, so a file still open by a failed check cannot keep it mounted.
class TmpfsMount
{
public:
    explicit TmpfsMount(std::string folder) : m_folder(std::move(folder))
    {
        const std::string options = "size=" + std::to_string(DiskSize) + ",mode=0700";
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            m_error = errno;
    }
    ~TmpfsMount()
    {
        if (m_error == 0)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    int Error() const { return m_error; }

private:
    std::string m_folder;
    int m_error = 0;
};

// Writes a file until the disk refuses, then gives back room bytes of it
// (rounded to the pages tmpfs counts in).
void FillDisk(const std::string& path, int64_t room)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string chunk(4096, 'f');
    int64_t written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.data(), chunk.size());
        if (n <= 0)
            break;
        written += n;
    }
    const int error = errno;
    EXPECT_EQ(error, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, std::max<int64_t>(0, written - room)), 0) << std::strerror(errno);
    ::close(fd);
}

struct FullDiskCase
{
    const char* name;
    bool outputOnDisk; // else the work folder lies on it
    int64_t room;      // bytes left free once the disk is filled
    MergeMethod method = MergeMethod::Direct;
};

std::ostream& operator<<(std::ostream& out, const FullDiskCase& row)
{
    return out << row.name;
}

// Packs of 60 tracks of about 3 KiB: some 360 KiB merged, more than the room
// left, while the work files of both (a 4 KiB page each) fit on the empty disk.
PackContent LargePack(char tag)
{
    PackContent packContent;
    for (int i = 0; i < 60; ++i)
        packContent[static_cast<size_t>(i % 3)].push_back(
            {std::string(1, tag).append(std::to_string(i)),
             std::string(static_cast<size_t>(3000 + i), tag)});
    return packContent;
}

const std::string OldOutput = BuildPack({{{{"old", "previous merge"}}, {}, {}}});

const FullDiskCase FullDiskCases[] = {
    {"OutputOnAFullDisk", true, 0},
    {"OutputWithRoomForPartOfThePack", true, 128 * 1024},
    {"OutputWithRoomForPartOfThePackThroughWorkFiles", true, 128 * 1024, MergeMethod::WorkFiles},
    {"WorkFolderOnAFullDisk", false, 0, MergeMethod::WorkFiles},
    {"WorkFolderWithRoomForSomeTracks", false, 128 * 1024, MergeMethod::WorkFiles},
};

class FullDisk : public MergeFixture, public ::testing::WithParamInterface<FullDiskCase>
{
};

TEST_P(FullDisk, LosesNothing)
{
    const FullDiskCase& row = GetParam();
    m_method = row.method;
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = m_temp.File("disk");
    fs::create_directory(disk);
    const TmpfsMount mount(disk);
    if (mount.Error() != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(mount.Error());

    const std::vector<std::string> packs = {WritePack("a.lvk", LargePack('a')),
                                            WritePack("b.lvk", LargePack('b'))};
    const std::string merged = BuildPack(Combine({LargePack('a'), LargePack('b')}));
    ASSERT_LT(merged.size(), static_cast<size_t>(DiskSize)); // fits once there is room
    ASSERT_GT(merged.size(), static_cast<size_t>(row.room)); // but not in the room left

    const std::string outputFolder = row.outputOnDisk ? disk : m_temp.File("out");
    const std::string output = JoinPath(outputFolder, "out.lvk");
    if (!row.outputOnDisk)
        m_folders = WorkFoldersUnder(JoinPath(disk, "base"));
    PrepareWorkFolders(m_folders);
    WriteFileBytes(output, OldOutput);
    const std::string filler = JoinPath(disk, "filler");
    FillDisk(filler, row.room);

    std::map<std::string, std::string> packsBefore;
    for (const std::string& pack : packs)
        packsBefore[pack] = ReadFileBytes(pack);
    const std::vector<std::string> besideOutput = NamesIn(outputFolder);

    try {
        Merge(packs, output);
        FAIL() << "the merge fit on a full disk";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Text(), IoText::DiskFull);
        if (row.outputOnDisk)
            EXPECT_EQ(error.Path(), output);
        else
            EXPECT_EQ(error.Path().rfind(m_folders.WorkRoot, 0), 0u) << error.Path();
    }

    EXPECT_EQ(ReadFileBytes(output), OldOutput);
    EXPECT_EQ(NamesIn(outputFolder), besideOutput); // no temporary file left
    for (const std::string& pack : packs)
        EXPECT_EQ(ReadFileBytes(pack), packsBefore[pack]);

    // Once there is room again the same work folder serves the next merge.
    fs::remove(filler);
    ASSERT_NO_THROW(Merge(packs, output));
    EXPECT_EQ(ReadFileBytes(output), merged);
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, ::testing::ValuesIn(FullDiskCases),
                         [](const auto& test) { return std::string(test.param.name); });

#else

TEST(FullDisk, LosesNothing)
{
    GTEST_SKIP() << "a small tmpfs can only be mounted on Linux";
}

#endif

} // namespace
} // namespace trackmint::testing

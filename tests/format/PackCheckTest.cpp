/*
 * Feeds CheckPack hand-built packs, most with one kind of damage, and compares the list of
 * problems it reports. Each problem gives the level, the 1-based entry, the stored offset and a
 * CheckText. Sound packs, odd but readable ones included, must give an empty list. A header that
 * cannot be read whole is reported as a HeaderCut problem instead of an error, while a pack that
 * cannot be opened raises IoError.
 */
#include "format/PackCheck.h"

#include "runtime/IoError.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::Int32BE;
using testing::TempFolder;
using testing::WriteFileBytes;

// One header entry as it is stored: the offset, the name and its 0 byte.
std::string Entry(int32_t offset, const std::string& name)
{
    return Int32BE(offset) + name + '\0';
}

} // namespace

// Lets gtest print a PackProblem in failure messages. It sits in trackmint, outside the anonymous
// namespace, beside PackProblem so argument-dependent lookup finds it.
void PrintTo(const PackProblem& problem, std::ostream* out)
{
    *out << LevelName(problem.Level) << ' ' << problem.Index << " at " << problem.Offset << ": "
         << problem.Text;
}

namespace {

struct Row
{
    const char* what;
    std::string bytes;
    std::vector<PackProblem> problems;
};

constexpr TrackLevel Easy = TrackLevel::Easy;
constexpr TrackLevel Medium = TrackLevel::Medium;
constexpr TrackLevel Hard = TrackLevel::Hard;

TEST(PackCheck, FindsEveryKindOfDamage)
{
    namespace T = CheckText;
    const std::vector<Row> rows = {
        {"as written by a merge",
         BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "fghi"}}}}),
         {}},
        {"empty file", "", {}},
        // Header of 30 bytes; a gap before the first block, no medium
        // tracks, and an empty block.
        {"gaps, empty level, empty block",
         Int32BE(1) + Entry(35, "a") + Int32BE(0) + Int32BE(2) + Entry(40, "b") + Entry(40, "c") +
             std::string(15, 'd'),
         {}},
        {"negative count", Int32BE(-3) + Int32BE(0) + Int32BE(0), {}},
        // The medium and hard counts are missing: the header ends with the
        // file, where the empty block starts.
        {"counts cut short", Int32BE(1) + Entry(10, "a"), {}},
        {"name without its 0 byte", Int32BE(1) + Int32BE(10) + "ab", {{Easy, 1, 10, T::HeaderCut}}},
        {"offset cut short",
         Int32BE(1) + Entry(17, "a") + Int32BE(1) + std::string(2, '\0'),
         {{Medium, 1, 0, T::HeaderCut}}},
        {"starts before the file",
         Int32BE(1) + Entry(-1, "a") + Int32BE(0) + Int32BE(0) + "data",
         {{Easy, 1, -1, T::StartsBeforeFile}}},
        {"starts inside the header",
         Int32BE(0) + Int32BE(1) + Entry(3, "a") + Int32BE(0) + "data",
         {{Medium, 1, 3, T::StartsInHeader}}},
        // Header of 24 bytes, file of 30.
        {"ends and starts past the end",
         Int32BE(2) + Entry(24, "a") + Entry(100, "b") + Int32BE(0) + Int32BE(0) + "123456",
         {{Easy, 1, 24, T::EndsPastEnd}, {Easy, 2, 100, T::StartsPastEnd}}},
        {"out of file order across levels",
         Int32BE(1) + Entry(40, "a") + Int32BE(0) + Int32BE(1) + Entry(30, "b") +
             std::string(26, 'd'),
         {{Easy, 1, 40, T::EndsBeforeStart}, {Hard, 1, 30, T::OutOfOrder}}},
        {"one block with two faults",
         Int32BE(2) + Entry(30, "a") + Entry(-5, "b") + Int32BE(0) + Int32BE(0) +
             std::string(12, 'd'),
         {{Easy, 1, 30, T::EndsBeforeStart},
          {Easy, 2, -5, T::StartsBeforeFile},
          {Easy, 2, -5, T::OutOfOrder}}},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = folder.File("pack.lvk");
        WriteFileBytes(path, row.bytes);
        EXPECT_EQ(CheckPack(path), row.problems);
        // A header that could be read whole is checked alike once read.
        if (row.problems.empty() || row.problems[0].Text != CheckText::HeaderCut) {
            EXPECT_EQ(CheckPack(ReadPackHeader(path), static_cast<int64_t>(row.bytes.size())),
                      row.problems);
        }
    }
}

TEST(PackCheck, AHugeCountOnAShortFileIsACutHeader)
{
    TempFolder folder;
    const std::string path = folder.File("pack.lvk");
    // A 16-byte file claiming INT32_MAX easy tracks: two entries read, then the third cuts off
    // before its offset, hence easy 3 at offset 0.
    WriteFileBytes(path, Int32BE(INT32_MAX) + Entry(20, "a") + Entry(20, "b"));
    EXPECT_EQ(CheckPack(path), (std::vector<PackProblem>{{Easy, 3, 0, CheckText::HeaderCut}}));
}

TEST(PackCheck, AnUnreadablePackRaises)
{
    TempFolder folder;
    try {
        CheckPack(folder.File("missing.lvk"));
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Text(), IoText::FileNotFound);
    }
}

} // namespace
} // namespace trackmint

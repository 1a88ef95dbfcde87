/*
 * Reads a three-level pack made by the test builder back through ReadPackHeader and DataExtents.
 * Each level holds one track, so the header is three 10-byte groups of count, offset, one-letter
 * name and 0 byte, 30 bytes in all. The data of 3, 2 and 4 bytes follows it, and the hard block
 * runs from 35 to the end of the 39-byte file.
 */
#include "format/PackHeader.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

namespace trackmint {
namespace {

using testing::BuildPack;

TEST(PackHeader, ReadsThePackTrackmintWrites)
{
    const std::string bytes = BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "fghi"}}}});
    // The explicit length 30 keeps the embedded 0 bytes; a plain literal would stop at the first
    // one.
    const std::string expectedHeader("\0\0\0\1\0\0\0\x1e"
                                     "A\0"
                                     "\0\0\0\1\0\0\0\x21"
                                     "B\0"
                                     "\0\0\0\1\0\0\0\x23"
                                     "C\0",
                                     30);
    ASSERT_EQ(bytes.size(), 39u);
    EXPECT_EQ(bytes.substr(0, 30), expectedHeader);

    testing::TempFolder folder;
    testing::WriteFileBytes(folder.File("a.lvk"), bytes);
    const PackHeader header = ReadPackHeader(folder.File("a.lvk"));
    EXPECT_EQ(header.Counts, (PerLevel<int32_t>{1, 1, 1}));
    EXPECT_EQ(header.EntriesOf(TrackLevel::Medium), (std::vector<TrackEntry>{{33, "B"}}));
    const auto extents = DataExtents(header, 39);
    EXPECT_EQ(extents[2][0].Begin, 35);
    EXPECT_EQ(extents[2][0].Size(), 4);
}

} // namespace
} // namespace trackmint

/*
 * Tests the pack header code: ReadPackHeader from a path or from an open InputFile at its current
 * position, big-endian 32-bit reads and writes, WritePackHeader, ReadPackSummary, and DataExtents.
 * Two parameterised tables do most of the work. HeaderCase rows write raw bytes and expect either
 * counts and entries or an IoError text, under a FaultPlan that counts I/O calls. ExtentCase rows
 * build a PackHeader in memory with AddEntry and compare each block's begin and end for a given
 * file size.
 */
#include "format/PackHeader.h"

#include "runtime/ByteFile.h"
#include "runtime/Faults.h"
#include "runtime/IoError.h"
#include "tests/support/PackBuilder.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace trackmint::testing {
namespace {

using Entries = std::vector<TrackEntry>;

TEST(PackHeader, ReadsThePackTrackmintWrites)
{
    const std::string bytes = BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "fghi"}}}});
    const std::string expectedHeader("\0\0\0\1\0\0\0\x1e"
                                     "A\0"
                                     "\0\0\0\1\0\0\0\x21"
                                     "B\0"
                                     "\0\0\0\1\0\0\0\x23"
                                     "C\0",
                                     30);
    ASSERT_EQ(bytes.size(), 39u);
    EXPECT_EQ(bytes.substr(0, 30), expectedHeader);
    // Blocks follow the header in level order with no gaps.
    EXPECT_EQ(bytes.substr(30), "abcdefghi");

    TempFolder folder;
    WriteFileBytes(folder.File("a.lvk"), bytes);
    const PackHeader header = ReadPackHeader(folder.File("a.lvk"));
    EXPECT_EQ(header.Counts, (PerLevel<int32_t>{1, 1, 1}));
    EXPECT_EQ(EntriesOf(header), (PerLevel<Entries>{{{{30, "A"}}, {{33, "B"}}, {{35, "C"}}}}));

    const auto extents = DataExtents(header, 39);
    const PerLevel<std::pair<int64_t, int64_t>> expected = {{{30, 3}, {33, 2}, {35, 4}}};
    for (TrackLevel level : TrackLevels) {
        const BlockExtent& extent = extents[LevelIndex(level)].at(0);
        EXPECT_EQ(std::make_pair(extent.Begin, extent.Size()), expected[LevelIndex(level)]);
        // Every block of a pack written this way lies within the file.
        EXPECT_TRUE(extent.IsValid(39));
    }
}

TEST(PackHeader, ReadsFromTheCurrentPositionOfAnOpenPack)
{
    TempFolder folder;
    const std::string pack = BuildPack({{{{"x", "1"}}, {}, {{"y", "22"}}}});
    WriteFileBytes(folder.File("a.lvk"), "junk" + pack);
    InputFile file(folder.File("a.lvk"));
    // The header is read from the current position, past 4 junk bytes, not from the start of the
    // file.
    file.Seek(4);
    const PackHeader header = ReadPackHeader(file);
    EXPECT_EQ(header.Counts, (PerLevel<int32_t>{1, 0, 1}));
    // The reader stops right after the header: 4 junk bytes, three 4-byte counts, and two entries
    // of offset, 1-byte name and 0 byte.
    EXPECT_EQ(file.Position(), 4 + 12 + 6 + 6);
}

TEST(PackHeader, WritesBigEndianSignedValues)
{
    TempFolder folder;
    const std::vector<int32_t> values = {0, 0x1E, 0x01020304, -1, -2, INT32_MIN, INT32_MAX};
    {
        OutputFile file(folder.File("ints"));
        for (int32_t value : values)
            WriteInt32BE(file, value);
        file.Close();
    }
    // Bytes 8..15 hold the third and fourth values, showing most-significant-first order and two's
    // complement for -1.
    EXPECT_EQ(ReadFileBytes(folder.File("ints")).substr(8, 8),
              std::string("\x01\x02\x03\x04\xff\xff\xff\xff"));
    InputFile file(folder.File("ints"));
    for (int32_t value : values)
        EXPECT_EQ(ReadInt32BE(file), value);
    // A read at the end of the file gives 0 instead of throwing.
    EXPECT_EQ(ReadInt32BE(file), 0); // at the end
}

// The writer's header is byte for byte the one the tests' builder lays out,
// a level without entries and an empty name included, and as long as the
// header-length formula says.
TEST(PackHeader, WritesTheHeaderOfAPackAsLongAsItsFormula)
{
    const PackContent packContent = {{{{"A", "abc"}, {"", "de"}}, {}, {{"Hard one", "f"}}}};
    const std::string pack = BuildPack(packContent);
    TempFolder folder;
    WriteFileBytes(folder.File("a.lvk"), pack);
    const PackSummary summary = ReadPackSummary(folder.File("a.lvk"));
    EXPECT_EQ(summary.FileSize, static_cast<int64_t>(pack.size()));

    PerLevel<size_t> counts{};
    // The expected length is the empty header plus HeaderEntryLength of each name's size; the
    // empty name still costs a full entry.
    int64_t length = EmptyPackHeaderLength;
    for (TrackLevel level : TrackLevels) {
        counts[LevelIndex(level)] = summary.Header.EntryCount(level);
        for (size_t i = 0; i < summary.Header.EntryCount(level); ++i)
            length += HeaderEntryLength(summary.Header.Entry(level, i).Name.size());
    }
    {
        OutputFile file(folder.File("header"));
        // The writer pulls each entry through the callback by level and index, so here it gets the
        // entries just read back.
        WritePackHeader(file, counts, [&summary](TrackLevel level, size_t index) {
            return summary.Header.Entry(level, index);
        });
        file.Close();
    }
    const std::string header = ReadFileBytes(folder.File("header"));
    EXPECT_EQ(static_cast<int64_t>(header.size()), length);
    EXPECT_EQ(header, pack.substr(0, header.size()));
    // Everything after the header is the data, so the written header must end exactly where the
    // data starts.
    EXPECT_EQ(pack.substr(header.size()), "abcdef");
}

TEST(PackHeader, SummaryOfAMissingPackNamesIt)
{
    TempFolder folder;
    try {
        ReadPackSummary(folder.File("gone.lvk"));
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), folder.File("gone.lvk"));
    }
}

TEST(PackHeader, ReadInt32BEGivesZeroAndKeepsWhatItReadWhenCut)
{
    TempFolder folder;
    // 0x80 followed by three 0 bytes, then only 2 more bytes.
    WriteFileBytes(folder.File("cut"), std::string("\x80\0\0\0\x12\x34", 6));
    InputFile file(folder.File("cut"));
    EXPECT_EQ(ReadInt32BE(file), INT32_MIN);
    // The cut read still consumes the 2 bytes it found, as the position 6 shows.
    EXPECT_EQ(ReadInt32BE(file), 0);
    EXPECT_EQ(file.Position(), 6);
}

TEST(PackHeader, ReadOnlyPackIsRead)
{
    TempFolder folder;
    const std::string path = folder.File("ro.lvk");
    WriteFileBytes(path, BuildPack({{{{"A", "abc"}}, {}, {}}}));
    // With no write permission anywhere, the header must still read; the reader opens for reading
    // only.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_EQ(ReadPackHeader(path).Counts, (PerLevel<int32_t>{1, 0, 0}));
}

// Damaged, cut and odd headers. A row either reads (counts and entries) or
// fails with a text.
struct HeaderCase
{
    const char* name;
    std::string bytes;
    PerLevel<int32_t> counts{};
    PerLevel<Entries> entries{};
    std::optional<std::string_view> error{};
};

void PrintTo(const HeaderCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReadPackHeaderCases : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(ReadPackHeaderCases, ReadsOrFails)
{
    const HeaderCase& row = GetParam();
    TempFolder folder;
    const std::string path = folder.File("pack.lvk");
    WriteFileBytes(path, row.bytes);

    FaultPlan plan; // counts the I/O calls, fails none
    ScopedFaultPlan scope(plan);
    // A row with an error must throw, with that text and the pack's path; otherwise counts and
    // entries must match.
    if (row.error) {
        try {
            ReadPackHeader(path);
            ADD_FAILURE() << "read without an error";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Text(), *row.error);
            EXPECT_EQ(error.Path(), path);
        }
    } else {
        const PackHeader header = ReadPackHeader(path);
        EXPECT_EQ(header.Counts, row.counts);
        EXPECT_EQ(EntriesOf(header), row.entries);
    }
    // However large a count claims to be, a small file costs a few calls.
    EXPECT_LT(plan.calls, 20);
}

// Builds a byte string from small integers, so 0 bytes and partial integers can be written inline.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

const std::string_view ReadBeyondEnd = IoText::ReadBeyondEnd;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPackHeaderCases,
    ::testing::Values(
        HeaderCase{"EmptyFile", ""}, HeaderCase{"ShorterThanACount", Bytes({0, 0, 1})},
        HeaderCase{"OnlyMediumCountTwo", Bytes({0, 0, 0, 0, 0, 0, 0, 2}), {}, {}, ReadBeyondEnd},
        HeaderCase{"HighByteAndEmptyNames",
                   Int32BE(2) + Int32BE(40) + "\xE9\x80\xFF" + '\0' + Int32BE(41) + '\0' +
                       Int32BE(0) + Int32BE(1) + Int32BE(-7) + "\x01\x7F" + '\0' + Int32BE(0),
                   {2, 0, 1},
                   {Entries{{40, "\xE9\x80\xFF"}, {41, ""}}, Entries{}, Entries{{-7, "\x01\x7F"}}}},
        HeaderCase{"NegativeCountHasNoEntries",
                   Int32BE(-3) + Int32BE(INT32_MIN) + Int32BE(1) + Int32BE(17) + "C" + '\0',
                   {-3, INT32_MIN, 1},
                   {Entries{}, Entries{}, Entries{{17, "C"}}}},
        HeaderCase{"CutInsideACountReadsZeroFromThereOn",
                   Int32BE(1) + Int32BE(11) + "A" + '\0' + Bytes({0, 0}),
                   {1, 0, 0},
                   {Entries{{11, "A"}}, Entries{}, Entries{}}},
        HeaderCase{"CutInsideAnOffset", Int32BE(1) + Bytes({0, 0}), {}, {}, ReadBeyondEnd},
        HeaderCase{
            "CutRightAfterAnOffset", Int32BE(0) + Int32BE(1) + Int32BE(9), {}, {}, ReadBeyondEnd},
        HeaderCase{"CutInsideAName", Int32BE(1) + Int32BE(9) + "abc", {}, {}, ReadBeyondEnd},
        HeaderCase{"TenBytesClaimingTwoBillion",
                   Int32BE(2'000'000'000) + Int32BE(9) + "ab",
                   {},
                   {},
                   ReadBeyondEnd}),
    [](const auto& test) { return std::string(test.param.name); });

// The extent rule: each block runs to the next entry in file order, skipping
// levels without entries; the last one runs to the end of the file.
struct ExtentCase
{
    const char* name;
    PerLevel<std::vector<int32_t>> offsets;
    int64_t fileSize;
    // Per level and entry: {begin, end}, or {-1, -1} for an invalid block.
    PerLevel<std::vector<std::pair<int64_t, int64_t>>> expected;
};

void PrintTo(const ExtentCase& row, std::ostream* out)
{
    *out << row.name;
}

class DataExtentCases : public ::testing::TestWithParam<ExtentCase>
{
};

// Counts are set to the number of offsets, and every entry is named "t", because only offsets and
// file size matter for extents.
TEST_P(DataExtentCases, FollowTheNextEntryInFileOrder)
{
    const ExtentCase& row = GetParam();
    PackHeader header;
    for (TrackLevel level : TrackLevels) {
        const auto& offsets = row.offsets[LevelIndex(level)];
        header.Counts[LevelIndex(level)] = static_cast<int32_t>(offsets.size());
        for (int32_t offset : offsets)
            header.AddEntry(level, offset, "t");
    }
    const auto extents = DataExtents(header, row.fileSize);
    for (TrackLevel level : TrackLevels) {
        const auto& got = extents[LevelIndex(level)];
        const auto& want = row.expected[LevelIndex(level)];
        ASSERT_EQ(got.size(), want.size()) << LevelName(level);
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(std::string(LevelName(level)) + " " + std::to_string(i + 1));
            // A negative expected begin marks a block that only has to be invalid; its begin and
            // end are not compared.
            if (want[i].first < 0) {
                EXPECT_FALSE(got[i].IsValid(row.fileSize));
            } else {
                EXPECT_TRUE(got[i].IsValid(row.fileSize));
                EXPECT_EQ(std::make_pair(got[i].Begin, got[i].End), want[i]);
            }
        }
    }
}

constexpr std::pair<int64_t, int64_t> Invalid{-1, -1};

INSTANTIATE_TEST_SUITE_P(
    Cases, DataExtentCases,
    ::testing::Values(
        ExtentCase{
            "WorkedExample", {{{30}, {33}, {35}}}, 39, {{{{30, 33}}, {{33, 35}}, {{35, 39}}}}},
        ExtentCase{"EmptyMiddleLevel",
                   {{{20, 22}, {}, {25}}},
                   30,
                   {{{{20, 22}, {22, 25}}, {}, {{25, 30}}}}},
        ExtentCase{"OnlyTheFirstLevel", {{{20, 23}, {}, {}}}, 24, {{{{20, 23}, {23, 24}}, {}, {}}}},
        ExtentCase{"NoEntries", {{{}, {}, {}}}, 12, {}},
        ExtentCase{"EmptyBlocks",
                   {{{20, 20}, {20}, {24}}},
                   24,
                   {{{{20, 20}, {20, 20}}, {{20, 24}}, {{24, 24}}}}},
        ExtentCase{"InvalidBlocks",
                   {{{-5, 30}, {20}, {25, 40}}},
                   35,
                   // below 0, ends before it starts; valid; past the end, ends before it starts
                   {{{Invalid, Invalid}, {{20, 25}}, {Invalid, Invalid}}}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace trackmint::testing

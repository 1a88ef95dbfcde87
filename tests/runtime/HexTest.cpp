#include "runtime/Hex.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {
namespace {

TEST(Hex, WritesUpperCasePairsAndReadsThemBack)
{
    const std::string bytes("\x00\x0F\x7F\x80\xA5\xFF", 6);
    EXPECT_EQ(HexOf(bytes), "000F7F80A5FF");
    EXPECT_EQ(BytesOfHex("000F7F80A5FF"), bytes);
    EXPECT_EQ(HexOf(""), "");
}

TEST(Hex, ReadsEitherCaseAndRefusesWhatIsNoPair)
{
    struct Row
    {
        const char* hex;
        std::optional<std::string> bytes;
    };
    const std::vector<Row> rows = {
        {"", std::string()},   {"aBcD", std::string("\xAB\xCD")},
        {"abc", std::nullopt}, // odd length
        {"0g", std::nullopt},  // past 'f'
        {"G0", std::nullopt},  // past 'F'
        {"0 ", std::nullopt},  // no digit at all
        {"/0", std::nullopt},  // just below '0'
        {":0", std::nullopt},  // just above '9'
        {"`0", std::nullopt},  // just below 'a'
        {"@0", std::nullopt},  // just below 'A'
    };
    for (const Row& row : rows)
        EXPECT_EQ(BytesOfHex(row.hex), row.bytes) << row.hex;
}

} // namespace
} // namespace trackmint

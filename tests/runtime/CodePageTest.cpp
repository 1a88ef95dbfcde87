#include "runtime/CodePage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trackmint {
namespace {

const std::string Privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // "Привет" in UTF-8

TEST(CodePage, DecodesNamesToUtf8)
{
    struct Row
    {
        const char* page;
        std::string bytes;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", Privet},
        {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", Privet},
        {"cp866", "\x8F\xE0\xA8\xA2\xA5\xE2", Privet},
        {"iso-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2", Privet},
        {"koi8-u", "\xA4", "\xD1\x94"}, // Ukrainian ie, which KOI8-R lacks
        {"windows-1252", "Caf\xE9 1", "Caf\xC3\xA9 1"},
        {"iso-8859-15", "\xA4", "\xE2\x82\xAC"},
        {"iso-8859-10", "\xA1\xFF", "\xC4\x84\xC4\xB8"},
        {"iso-8859-11", "\xA1\x80", "\xE0\xB8\x81\\x80"},
        {"iso-8859-14", "\xA1", "\xE1\xB8\x82"},
        {"iso-8859-16", "\xA4\xDE", "\xE2\x82\xAC\xC8\x9A"},
        {"utf-8", "caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
        {"windows-1251", "", ""},
        // What does not decode, and what would not print, as \xNN; a real
        // backslash doubled so that it never reads as an escape.
        {"windows-1251",
         "\x98"
         "a",
         "\\x98a"},
        {"windows-1251", "a\\x98\t", "a\\\\x98\\x09"},
        {"iso-8859-1", "\x85\x7F", "\\x85\\x7F"},
        {"utf-8", "\xC3(", "\\xC3("},
        {"utf-8", "a\xE2\x82", "a\\xE2\\x82"},        // cut short by the end
        {"utf-8", "\xC0\xAF", "\\xC0\\xAF"},          // overlong
        {"utf-8", "\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"utf-8", "\xC2\x85", "\\xC2\\x85"},          // a control character
        {"utf-8", "\xFF\xE9t\xC3\xA9", "\\xFF\\xE9t\xC3\xA9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.page) + " " + ::testing::PrintToString(row.bytes));
        const std::optional<CodePage> page = CodePage::Find(row.page);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Decode(row.bytes), row.text);
    }
}

TEST(CodePage, FindsEveryNameItListsInAnyCaseAndNoOther)
{
    for (std::string_view name : CodePage::Names())
        EXPECT_TRUE(CodePage::Find(name)) << name;
    EXPECT_TRUE(CodePage::Find("Windows-1251"));
    EXPECT_TRUE(CodePage::Find("KOI8-R"));
    for (const char* name : {"", "klingon", "iso-8859-12", "windows-1259", "utf-8 "})
        EXPECT_FALSE(CodePage::Find(name)) << name;
}

} // namespace
} // namespace trackmint

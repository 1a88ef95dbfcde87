#include "runtime/CodePage.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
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
        // What decodes whole is written back as the same bytes.
        if (row.text.find('\\') == std::string::npos) {
            const CodePage::Encoded encoded = page->Encode(row.text);
            EXPECT_EQ(encoded.Bytes, row.bytes);
            EXPECT_EQ(encoded.Missing, std::vector<std::string>{});
        }
    }
}

// Text back in a page's bytes: whatever Decode gives reads back as the bytes
// it came from, in every page; a character the page lacks has no bytes.
TEST(CodePage, EncodesWhatItDecodes)
{
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    for (const std::string_view name : CodePage::Names()) {
        SCOPED_TRACE(std::string(name));
        const std::optional<CodePage> page = CodePage::Find(name);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->EncodeDecoded(page->Decode(every)), every);
    }
    const std::optional<CodePage> cp1251 = CodePage::Find("windows-1251");
    ASSERT_TRUE(cp1251);
    EXPECT_EQ(cp1251->EncodeDecoded(Privet), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(cp1251->EncodeDecoded("a\\\\x\\x0"), "a\\x\\x0"); // a backslash, then no escape
    EXPECT_EQ(cp1251->EncodeDecoded("\\xE9\\xe9"), "\xE9\xE9");
    EXPECT_EQ(cp1251->EncodeDecoded("caf\xC3\xA9"), std::nullopt); // "é" is not in the page
    EXPECT_EQ(cp1251->EncodeDecoded("\xFF\xC3("), "\xFF\xC3(");    // bytes that are no UTF-8 as they are
}

TEST(CodePage, NamesEachCharacterItCannotWriteOnce)
{
    const std::optional<CodePage> cyrillic = CodePage::Find("windows-1251");
    ASSERT_TRUE(cyrillic);
    // "Жé€é" and a byte that is no UTF-8: the euro sign is in Windows-1251.
    const CodePage::Encoded encoded = cyrillic->Encode("\xD0\x96\xC3\xA9\xE2\x82\xAC\xC3\xA9\xFF");
    EXPECT_EQ(encoded.Missing, (std::vector<std::string>{"\xC3\xA9", "\\xFF"}));
    EXPECT_EQ(encoded.Bytes, "\xC6\x88");
    const std::optional<CodePage> utf8 = CodePage::Find("utf-8");
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->Encode(std::string("a\0b", 3)).Missing, std::vector<std::string>{"\\x00"});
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

TEST(CodePage, TakesAliasesAndWindowsNumbers)
{
    const std::vector<std::pair<const char*, std::string_view>> rows = {
        {"cp1251", "windows-1251"}, {"WIN1251", "windows-1251"},  {"windows1251", "windows-1251"},
        {"1251", "windows-1251"},   {"latin1", "iso-8859-1"},     {"Latin-9", "iso-8859-15"},
        {"koi8r", "koi8-r"},        {"IBM866", "cp866"},          {"utf8", "utf-8"},
        {"cp28595", "iso-8859-5"},  {"ISO_8859-5", "iso-8859-5"},
    };
    for (const auto& [alias, name] : rows) {
        EXPECT_EQ(CodePage::Canonical(alias), name) << alias;
        EXPECT_TRUE(CodePage::Find(alias)) << alias;
    }
    for (const auto& [alias, name] : CodePage::Aliases())
        EXPECT_EQ(CodePage::Canonical(alias), name) << alias;
    EXPECT_FALSE(CodePage::Canonical("latin 1"));
}

TEST(CodePage, DetectsThePageOfAllNamesTogether)
{
    // UTF-8 names, and ASCII ones, are UTF-8 whatever else they could be.
    EXPECT_EQ(CodePage::Detect({"\xD0\x9C\xD0\xB8\xD1\x80", "plain"}), "utf-8");
    EXPECT_EQ(CodePage::Detect({}), "utf-8");
    // "Привет, мир", "Дорога домой", "Тихая река" in Windows-1251: found from
    // all of them, on a system that can detect; else the system's page.
    const std::string_view found = CodePage::Detect(
        {"\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0", "\xC4\xEE\xF0\xEE\xE3\xE0 \xE4\xEE\xEC\xEE\xE9",
         "\xD2\xE8\xF5\xE0\xFF \xF0\xE5\xEA\xE0"});
#ifdef _WIN32
    EXPECT_TRUE(found == "windows-1251" || found == CodePage::SystemName()) << found;
#else
    EXPECT_EQ(found, "windows-1251");
#endif
}

} // namespace
} // namespace trackmint

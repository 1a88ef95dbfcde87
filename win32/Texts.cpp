/*
 * Looks up the program's texts in the string tables of its own executable, taking the Russian
 * string when the user's language is Russian and the English one when Russian has none. TextTable
 * keys the view's texts by their context and English, from TextEntries, to string ids, so
 * Translate and Plural send a known text to the tables and any other to Translator. Plural picks
 * one of three consecutive ids by the Russian count rules and puts the count in for %n. WideText
 * turns UTF-8 into UTF-16 for the windows, and FormatText puts arguments in for %1 to %9.
 */
#include "win32/Texts.h"

#include "runtime/Utf16.h"

#include <string_view>

namespace trackmint {

namespace {

constexpr LANGID English = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID Russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);

// A string table block holds 16 strings, each a length and its characters.
std::wstring_view FindText(unsigned id, LANGID language)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    // String table blocks are numbered from 1, so id 35 is in block 3, at index 35 % 16 = 3.
    const HRSRC block = FindResourceExW(module, MAKEINTRESOURCEW(6), // RT_STRING
                                        MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!block)
        return {};
    const HGLOBAL loaded = LoadResource(module, block);
    const auto* at = static_cast<const wchar_t*>(LockResource(loaded));
    const wchar_t* end = at + SizeofResource(module, block) / sizeof(wchar_t);
    if (!at)
        return {};
    for (unsigned index = 0; at < end; ++index) {
        // A zero length marks a string that is absent, so its id yields an empty view, which Get
        // takes as none in this language.
        const size_t length = static_cast<uint16_t>(*at++);
        // A length that runs past the block's end stops the walk with nothing.
        if (length > static_cast<size_t>(end - at))
            return {};
        if (index == id % 16)
            return {at, length};
        at += length;
    }
    return {};
}

// Which of the three Russian forms a count takes: 1, 21 "байт"; 2-4, 22
// "байта"; the rest "байт".
unsigned RussianForm(int64_t count)
{
    // Traced: 21 gives n % 10 == 1 and n % 100 == 21, so form 0; 104 gives 4 and 4, so form 1; 12
    // gives 2 but n % 100 == 12, so form 2.
    const int64_t n = count < 0 ? -count : count;
    if (n % 10 == 1 && n % 100 != 11)
        return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return 1;
    return 2;
}

} // namespace

// The keys are views into TextEntries, which must outlive the table; of two entries with the same
// pair, emplace keeps the first id.
TextTable::TextTable(LANGID language) : m_russian(PRIMARYLANGID(language) == LANG_RUSSIAN)
{
    for (const TextEntry& entry : TextEntries)
        m_ids.emplace(std::pair<std::string_view, std::string_view>(entry.Context, entry.English),
                      entry.Id);
}

std::optional<unsigned> TextTable::IdOf(const Text& text) const
{
    const auto found =
        m_ids.find(std::pair<std::string_view, std::string_view>(text.Context, text.English));
    if (found == m_ids.end())
        return std::nullopt;
    return found->second;
}

std::string TextTable::Translate(const Text& text) const
{
    const std::optional<unsigned> id = IdOf(text);
    return id ? Narrow(Get(*id)) : Translator::Translate(text);
}

std::string TextTable::Plural(const Text& text, int64_t count) const
{
    const std::optional<unsigned> id = IdOf(text);
    return id ? Narrow(Plural(*id, count)) : Translator::Plural(text, count);
}

TextTable TextTable::ForUser()
{
    return TextTable(GetUserDefaultUILanguage());
}

// If the English string is also absent, the result is empty.
std::wstring TextTable::Get(unsigned id) const
{
    if (m_russian) {
        const std::wstring_view text = FindText(id, Russian);
        if (!text.empty())
            return std::wstring(text);
    }
    return std::wstring(FindText(id, English));
}

// Russian plurals take three consecutive ids, id to id + 2, in the order RussianForm returns;
// English always uses id itself.
std::wstring TextTable::Plural(unsigned id, int64_t count) const
{
    // English has one form for the program's plurals with %n.
    std::wstring text = Get(id + (m_russian ? RussianForm(count) : 0));
    const std::wstring number = std::to_wstring(count);
    // The search resumes after the inserted number, so "%n файлов" with 5 becomes "5 файлов"
    // without scanning the digits again.
    for (size_t at = text.find(L"%n"); at != std::wstring::npos;
         at = text.find(L"%n", at + number.size()))
        text.replace(at, 2, number);
    return text;
}

std::wstring WideText(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures; the second fills the string of that length. A failed measure
    // gives an empty string.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::wstring FormatText(std::wstring text, const std::vector<std::wstring>& args)
{
    // One pass, so that an argument holding "%2" stays as it is.
    std::wstring out;
    for (size_t at = 0; at < text.size(); ++at) {
        // A % that is followed by no digit, by 0, or by a number beyond args stays as written, so
        // "%1 of %2" with one argument "a" gives "a of %2".
        if (text[at] == L'%' && at + 1 < text.size() && text[at + 1] >= L'1' &&
            text[at + 1] <= L'9') {
            const size_t arg = static_cast<size_t>(text[at + 1] - L'1');
            if (arg < args.size()) {
                out += args[arg];
                ++at;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

} // namespace trackmint

/*
 * Translates between the bytes of a known code page and UTF-8 text. A name goes through a fixed
 * table of pages and aliases (FindKnownPage), and Find opens the system's decoder for that page:
 * iconv to UTF-32LE, or MultiByteToWideChar on Windows, with built-in upper halves where Windows
 * lacks an ISO-8859 page. Decode turns bytes into printable UTF-8, writing each byte it cannot
 * show as \xNN and each backslash as two. EncodeDecoded reverses that. Encode maps plain text to
 * bytes and lists the characters the page lacks. A single-byte page decodes all 256 bytes once,
 * when the CodePage is built.
 */
#include "runtime/CodePage.h"

#include "runtime/Hex.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace trackmint {

namespace {

// A page the program knows. Name is its canonical lower-case name, which Canonical and Names
// return, and IconvName is what iconv_open is given. WindowsNumber is the Windows code page, and
// it is also an accepted spelling of the name, as "1251" or "cp1251".
struct KnownPage
{
    std::string_view Name;
    std::string_view IconvName;
    unsigned WindowsNumber;
};

constexpr std::array<KnownPage, 28> KnownPages = {{
    {"utf-8", "UTF-8", 65001},
    {"windows-1250", "WINDOWS-1250", 1250},
    {"windows-1251", "WINDOWS-1251", 1251},
    {"windows-1252", "WINDOWS-1252", 1252},
    {"windows-1253", "WINDOWS-1253", 1253},
    {"windows-1254", "WINDOWS-1254", 1254},
    {"windows-1255", "WINDOWS-1255", 1255},
    {"windows-1256", "WINDOWS-1256", 1256},
    {"windows-1257", "WINDOWS-1257", 1257},
    {"windows-1258", "WINDOWS-1258", 1258},
    {"cp866", "CP866", 866},
    {"koi8-r", "KOI8-R", 20866},
    {"koi8-u", "KOI8-U", 21866},
    {"iso-8859-1", "ISO-8859-1", 28591},
    {"iso-8859-2", "ISO-8859-2", 28592},
    {"iso-8859-3", "ISO-8859-3", 28593},
    {"iso-8859-4", "ISO-8859-4", 28594},
    {"iso-8859-5", "ISO-8859-5", 28595},
    {"iso-8859-6", "ISO-8859-6", 28596},
    {"iso-8859-7", "ISO-8859-7", 28597},
    {"iso-8859-8", "ISO-8859-8", 28598},
    {"iso-8859-9", "ISO-8859-9", 28599},
    {"iso-8859-10", "ISO-8859-10", 28600},
    {"iso-8859-11", "ISO-8859-11", 28601},
    {"iso-8859-13", "ISO-8859-13", 28603},
    {"iso-8859-14", "ISO-8859-14", 28604},
    {"iso-8859-15", "ISO-8859-15", 28605},
    {"iso-8859-16", "ISO-8859-16", 28606},
}};

// The other names people give the pages, beside each page's own name, its
// Windows number and "cp" with that number.
struct PageAlias
{
    std::string_view Alias;
    std::string_view Name;
};

// Each alias names a page by its canonical Name, which FindKnownPage folds again, so an alias must
// spell an entry of KnownPages.
constexpr std::array<PageAlias, 25> KnownAliases = {{
    {"utf8", "utf-8"},           {"win1250", "windows-1250"}, {"win1251", "windows-1251"},
    {"win1252", "windows-1252"}, {"win1253", "windows-1253"}, {"win1254", "windows-1254"},
    {"win1255", "windows-1255"}, {"win1256", "windows-1256"}, {"win1257", "windows-1257"},
    {"win1258", "windows-1258"}, {"ibm866", "cp866"},         {"dos866", "cp866"},
    {"latin1", "iso-8859-1"},    {"latin2", "iso-8859-2"},    {"latin3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},    {"cyrillic", "iso-8859-5"},  {"arabic", "iso-8859-6"},
    {"greek", "iso-8859-7"},     {"hebrew", "iso-8859-8"},    {"latin5", "iso-8859-9"},
    {"latin6", "iso-8859-10"},   {"tis620", "iso-8859-11"},   {"latin7", "iso-8859-13"},
    {"latin9", "iso-8859-15"},
}};

// A name in lower case without "-" and "_": "Windows_1251" and
// "windows1251" read as "windows-1251" does.
std::string FoldedName(std::string_view name)
{
    std::string folded;
    for (const char c : name) {
        if (c == '-' || c == '_')
            continue;
        // Only A to Z are lowered; every other byte is kept as it is, so UTF-8 bytes pass through
        // untouched.
        folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return folded;
}

const KnownPage* FindKnownPage(std::string_view name)
{
    // Example: "Latin_1" folds to "latin1", which the alias table turns into "iso-8859-1". That
    // folds to "iso88591" and matches the page's folded name. A name that is empty or made only of
    // "-" and "_" matches nothing.
    const std::string folded = FoldedName(name);
    if (folded.empty())
        return nullptr;
    std::string_view own = folded;
    for (const PageAlias& alias : KnownAliases)
        if (FoldedName(alias.Alias) == folded)
            own = alias.Name;
    const std::string ownFolded = FoldedName(own);
    for (const KnownPage& page : KnownPages) {
        const std::string number = std::to_string(page.WindowsNumber);
        // The number tests use folded, not the alias result. So "CP1251" (folded "cp1251") names
        // windows-1251, and "28591" names iso-8859-1.
        if (FoldedName(page.Name) == ownFolded || folded == number || folded == "cp" + number)
            return &page;
    }
    return nullptr;
}

// How many bytes a UTF-8 sequence that starts with lead takes; 0 when no
// sequence starts with it.
size_t Utf8SequenceLength(uint8_t lead)
{
    // Leads C0 and C1 could only start overlong two-byte forms, and leads F5 and up would give
    // values beyond U+10FFFF. Those leads and the continuation bytes 80 to BF all get 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

void AppendEscape(std::string& text, uint8_t byte)
{
    text += "\\x";
    AppendHexByte(text, byte);
}

// Larger than any value four UTF-8 bytes can carry, so a table slot holding it never matches a
// character looked up in EncodeDecoded.
constexpr char32_t NoCharacter = 0xFFFFFFFF;

// Covers the C0 controls, DEL and the C1 range. Decode shows these as escapes, not as raw
// characters.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

#ifdef _WIN32
namespace {

// Bytes A0 to FF of the ISO-8859 pages that Windows may lack; below A0 each
// byte is its own code point.
using UpperHalf = std::array<char16_t, 96>;

// Indexed by the byte minus A0 in DecodeOne.
constexpr UpperHalf Iso8859_10 = {
    0x00A0, 0x0104, 0x0112, 0x0122, 0x012A, 0x0128, 0x0136, 0x00A7, 0x013B, 0x0110, 0x0160, 0x0166,
    0x017D, 0x00AD, 0x016A, 0x014A, 0x00B0, 0x0105, 0x0113, 0x0123, 0x012B, 0x0129, 0x0137, 0x00B7,
    0x013C, 0x0111, 0x0161, 0x0167, 0x017E, 0x2015, 0x016B, 0x014B, 0x0100, 0x00C1, 0x00C2, 0x00C3,
    0x00C4, 0x00C5, 0x00C6, 0x012E, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x0116, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x0145, 0x014C, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x0168, 0x00D8, 0x0172, 0x00DA, 0x00DB,
    0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x0101, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x0146, 0x014D, 0x00F3,
    0x00F4, 0x00F5, 0x00F6, 0x0169, 0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x0138,
};
constexpr UpperHalf Iso8859_14 = {
    0x00A0, 0x1E02, 0x1E03, 0x00A3, 0x010A, 0x010B, 0x1E0A, 0x00A7, 0x1E80, 0x00A9, 0x1E82, 0x1E0B,
    0x1EF2, 0x00AD, 0x00AE, 0x0178, 0x1E1E, 0x1E1F, 0x0120, 0x0121, 0x1E40, 0x1E41, 0x00B6, 0x1E56,
    0x1E81, 0x1E57, 0x1E83, 0x1E60, 0x1EF3, 0x1E84, 0x1E85, 0x1E61, 0x00C0, 0x00C1, 0x00C2, 0x00C3,
    0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0174, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x1E6A, 0x00D8, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x00DD, 0x0176, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0175, 0x00F1, 0x00F2, 0x00F3,
    0x00F4, 0x00F5, 0x00F6, 0x1E6B, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x0177, 0x00FF,
};
constexpr UpperHalf Iso8859_16 = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB,
    0x0179, 0x00AD, 0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

} // namespace
#endif

// The system's decoder for one page, asked one character at a time, so that
// a byte it refuses costs only that byte.
#ifdef _WIN32
struct CodePage::Converter
{
    UINT Number = 0;
    const UpperHalf* Upper = nullptr; // decodes instead of the system
    bool Iso = false;                 // bytes 80 to 9F are control characters

    std::optional<char32_t> DecodeOne(std::string_view bytes) const
    {
        const auto byte = static_cast<uint8_t>(bytes[0]);
        // A Windows single-byte page may put characters at 80 to 9F. For an ISO page these bytes
        // stay their C1 control code points, which Decode then escapes.
        if (Iso && bytes.size() == 1 && byte >= 0x80 && byte < 0xA0)
            return byte;
        // With a built-in half the system is not asked at all, and no byte is refused.
        if (Upper)
            return byte < 0xA0 ? char32_t{byte} : char32_t{(*Upper)[byte - 0xA0]};
        wchar_t units[2];
        // MB_ERR_INVALID_CHARS makes the call return 0 on bytes the page does not define, so they
        // come back as no character rather than a replacement.
        const int count = MultiByteToWideChar(Number, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), units, 2);
        if (count == 1)
            return static_cast<char32_t>(units[0]);
        // Example: the units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (count == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 &&
            units[1] < 0xE000)
            return static_cast<char32_t>(0x10000 +
                                         ((static_cast<uint32_t>(units[0]) - 0xD800) << 10) +
                                         (static_cast<uint32_t>(units[1]) - 0xDC00));
        return std::nullopt;
    }
};
#else
struct CodePage::Converter
{
    struct Closer
    {
        void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
    };
    std::unique_ptr<void, Closer> Handle;

    std::optional<char32_t> DecodeOne(std::string_view bytes) const
    {
        const auto handle = static_cast<iconv_t>(Handle.get());
        std::array<char, 4> in{};
        std::copy(bytes.begin(), bytes.end(), in.begin());
        std::array<unsigned char, 8> out{};
        char* inPos = in.data();
        size_t inLeft = bytes.size();
        char* outPos = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size();
        // A call with null input resets iconv's state, so a sequence left unfinished by an earlier
        // call cannot join this one.
        iconv(handle, nullptr, nullptr, nullptr, nullptr); // forget any earlier failure
        // Success needs all input consumed and exactly one UTF-32 unit out, which is 4 of the 8
        // output bytes. A lone lead byte of a multi-byte sequence fails here, and so does a byte
        // the page lacks.
        if (iconv(handle, &inPos, &inLeft, &outPos, &outLeft) == static_cast<size_t>(-1) ||
            inLeft != 0 || outLeft != out.size() - 4)
            return std::nullopt;
        // Bytes are assembled in little-endian order, as Find asked for UTF-32LE.
        return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }
};
#endif

std::optional<CodePage> CodePage::Find(std::string_view name)
{
    const KnownPage* known = FindKnownPage(name);
    if (known == nullptr)
        return std::nullopt;
#ifdef _WIN32
    auto converter = std::make_unique<Converter>();
    converter->Number = known->WindowsNumber;
    // Iso marks the ISO-8859 pages, so that DecodeOne keeps their bytes 80 to 9F as control codes.
    converter->Iso = known->Name.starts_with("iso-");
    if (!IsValidCodePage(converter->Number)) {
        // Windows has no page for ISO-8859-10, 14 and 16; its Thai page is
        // ISO-8859-11 with more above 7F, where ISO-8859 has control codes.
        if (converter->Number == 28600)
            converter->Upper = &Iso8859_10;
        else if (converter->Number == 28604)
            converter->Upper = &Iso8859_14;
        else if (converter->Number == 28606)
            converter->Upper = &Iso8859_16;
        else if (converter->Number == 28601 && IsValidCodePage(874))
            converter->Number = 874;
        else
            return std::nullopt;
    }
#else
    // A page the local iconv does not know makes Find return nullopt rather than raise.
    const iconv_t handle = iconv_open("UTF-32LE", std::string(known->IconvName).c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own failure value
    if (handle == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    auto converter = std::make_unique<Converter>();
    converter->Handle.reset(handle);
#endif
    // UTF-8 is recognised by its number 65001. Every other page goes through the byte table that
    // the constructor fills.
    return CodePage(known->WindowsNumber == 65001, std::move(converter));
}

// Canonical names in KnownPages order, without aliases or numbers.
std::vector<std::string_view> CodePage::Names()
{
    std::vector<std::string_view> names;
    names.reserve(KnownPages.size());
    for (const KnownPage& page : KnownPages)
        names.push_back(page.Name);
    return names;
}

// Resolves any accepted spelling without opening a decoder, so it succeeds even where the system
// lacks the page.
std::optional<std::string_view> CodePage::Canonical(std::string_view name)
{
    const KnownPage* known = FindKnownPage(name);
    if (known == nullptr)
        return std::nullopt;
    return known->Name;
}

std::vector<std::pair<std::string_view, std::string_view>> CodePage::Aliases()
{
    std::vector<std::pair<std::string_view, std::string_view>> aliases;
    aliases.reserve(KnownAliases.size());
    for (const PageAlias& alias : KnownAliases)
        aliases.emplace_back(alias.Alias, alias.Name);
    return aliases;
}

std::string_view CodePage::SystemName()
{
#ifdef _WIN32
    // The user's locale's ANSI page, not GetACP: a program whose manifest
    // asks for UTF-8 gets 65001 from that, whatever the user reads.
    DWORD page = 0;
    // With LOCALE_RETURN_NUMBER the answer is a DWORD written into the buffer, whose size is
    // counted in wchar_t units: 4 bytes are 2 units.
    const bool found =
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
                        LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&page), sizeof(page) / sizeof(wchar_t)) != 0;
    // The number is looked up as a name, so 1251 becomes "windows-1251". A page that is not in the
    // table falls back to UTF-8.
    const std::optional<std::string_view> own =
        found ? Canonical(std::to_string(page)) : std::nullopt;
#else
    // The locale's character set as the environment names it ("ru_RU.CP1251"),
    // without making the process's locale depend on it.
    std::string_view locale;
    // The first non-empty variable wins, in POSIX's order of precedence.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable); // NOLINT(concurrency-mt-unsafe): read only
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    const size_t dot = locale.find('.');
    const std::string_view set =
        dot == std::string_view::npos ? std::string_view() : locale.substr(dot + 1);
    // Example: "de_DE.ISO-8859-15@euro" gives "ISO-8859-15". A locale without a dot, such as "C",
    // gives an empty set, which matches nothing and so reads as UTF-8.
    const std::optional<std::string_view> own = Canonical(set.substr(0, set.find('@')));
#endif
    return own.value_or("utf-8");
}

CodePage::CodePage(bool utf8, std::unique_ptr<Converter> converter)
    : m_utf8(utf8), m_converter(std::move(converter))
{
    // Every page but UTF-8 has one byte per character: its table is 256 of
    // them, read once.
    if (m_utf8)
        return;
    // Bytes the decoder refuses keep NoCharacter.
    m_characters.resize(256, NoCharacter);
    for (size_t byte = 0; byte < m_characters.size(); ++byte) {
        const char c = static_cast<char>(byte);
        if (const std::optional<char32_t> decoded = m_converter->DecodeOne(std::string_view(&c, 1)))
            m_characters[byte] = *decoded;
    }
}

CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&& other) noexcept = default;
CodePage& CodePage::operator=(CodePage&& other) noexcept = default;

std::string CodePage::Decode(std::string_view bytes) const
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        // Every page but UTF-8 has one byte per character.
        const size_t length = m_utf8 ? Utf8SequenceLength(lead) : 1;
        std::optional<char32_t> c;
        // A sequence cut off by the end of bytes is not decoded. Only its lead byte is escaped,
        // and the bytes after it are tried on their own. Example: a trailing E2 82 becomes \xE2,
        // then \x82, since 82 starts no sequence.
        if (length > 0 && i + length <= bytes.size())
            c = m_converter->DecodeOne(bytes.substr(i, length));
        if (!c) {
            AppendEscape(text, lead);
            ++i;
            continue;
        }
        if (IsControl(*c)) {
            // Each byte of a control character is escaped, so the UTF-8 C1 control C2 85 shows as
            // \xC2\x85, and EncodeDecoded restores the same two bytes.
            for (size_t k = 0; k < length; ++k)
                AppendEscape(text, static_cast<uint8_t>(bytes[i + k]));
        } else if (*c == U'\\') {
            // The backslash is doubled so that a name which already holds "\x41" is not read back
            // by EncodeDecoded as an escape.
            text += "\\\\";
        } else {
            AppendUtf8(text, *c);
        }
        i += length;
    }
    return text;
}

std::optional<std::string> CodePage::EncodeDecoded(std::string_view text) const
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            i += 2;
            continue;
        }
        // Needs two hex digits after "\x". A shorter or malformed escape falls through and is
        // encoded as ordinary characters.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            HexDigitValue(text[i + 2]) >= 0 && HexDigitValue(text[i + 3]) >= 0) {
            bytes +=
                static_cast<char>(HexDigitValue(text[i + 2]) * 16 + HexDigitValue(text[i + 3]));
            i += 4;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        // For UTF-8, and for any byte that starts no valid sequence, the bytes are copied
        // unchanged. Taking the max with 1 makes an invalid byte advance by one instead of
        // stalling the loop.
        if (length == 0 || m_utf8) {
            bytes.append(text.substr(i, std::max<size_t>(length, 1)));
            i += std::max<size_t>(length, 1);
            continue;
        }
        // Example: "é" is C3 A9. Length 2 keeps C3 & 0x1F = 0x03, and then (0x03 << 6) | (0xA9 &
        // 0x3F) = 0xE9.
        char32_t c = static_cast<uint8_t>(text[i]) & (length == 1 ? 0x7Fu : 0x3Fu >> (length - 1));
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
        // The first byte that decodes to the character is used, so where two bytes decode alike
        // the lower one is written.
        const auto found = std::find(m_characters.begin(), m_characters.end(), c);
        // A character the page lacks fails the whole text, rather than giving it partly encoded.
        if (found == m_characters.end())
            return std::nullopt;
        bytes += static_cast<char>(found - m_characters.begin());
        i += length;
    }
    return bytes;
}

CodePage::Encoded CodePage::Encode(std::string_view text) const
{
    Encoded encoded;
    // Each missing character is listed once, in order of first appearance.
    const auto missing = [&encoded](std::string character) {
        if (std::find(encoded.Missing.begin(), encoded.Missing.end(), character) ==
            encoded.Missing.end())
            encoded.Missing.push_back(std::move(character));
    };
    // Every page but UTF-8 has one byte per character: what each byte stands
    // for, asked of the same decoder that shows names.
    std::array<std::optional<char32_t>, 256> decoded{};
    // Slot 0 is never filled, so no character maps to byte 0; NUL is handled below.
    if (!m_utf8)
        for (size_t byte = 1; byte < decoded.size(); ++byte)
            decoded[byte] = m_converter->DecodeOne(std::string(1, static_cast<char>(byte)));
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        // A byte that is not valid UTF-8 is reported as its escape and is not copied.
        if (length == 0) {
            std::string escape;
            AppendEscape(escape, static_cast<uint8_t>(text[i]));
            missing(std::move(escape));
            ++i;
            continue;
        }
        const std::string_view character = text.substr(i, length);
        i += length;
        // A NUL is refused on every page, UTF-8 included.
        if (character == std::string_view("\0", 1)) {
            missing("\\x00");
            continue;
        }
        if (m_utf8) {
            encoded.Bytes += character;
            continue;
        }
        char32_t code = static_cast<uint8_t>(character[0]);
        if (length > 1) {
            code &= 0x3Fu >> (length - 1);
            for (size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<uint8_t>(character[k]) & 0x3Fu);
        }
        // Empty slots compare unequal to any code, and the lowest matching byte is used.
        const auto byte = std::find(decoded.begin(), decoded.end(), code);
        if (byte == decoded.end())
            missing(std::string(character));
        else
            encoded.Bytes += static_cast<char>(byte - decoded.begin());
    }
    return encoded;
}

} // namespace trackmint

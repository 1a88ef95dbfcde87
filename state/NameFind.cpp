/*
 * Folds the case of UTF-8 text so that names can be searched without regard to case. FoldCase
 * walks the bytes, Decode turns each well-formed sequence into one character, Lower maps capitals
 * of ASCII, Latin-1 and Cyrillic to their small letters, and Append writes the result back as
 * UTF-8. A byte that starts no valid sequence is copied on its own, so folding never fails.
 * NameHolds folds both sides and then searches with a plain byte find.
 */
#include "state/NameFind.h"

#include <cstdint>

namespace trackmint {

namespace {

// Maps a capital to its small letter by a fixed offset per range; 'A' (0x41) gives 0x61 and 0xC0
// gives 0xE0, while 0xD7 is excluded from the Latin-1 range.
char32_t Lower(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) // А to Я
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) // Ѐ to Џ, Ё among them
        return c + 0x50;
    // Ѡ to ҁ and Ҋ to ӿ come in pairs, the capital first; Ӏ stands alone.
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) &&
        c % 2 == 0)
        return c + 1;
    // In this range the capitals are the odd code points, so 0x4C1 gives 0x4C2.
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1)
        return c + 1;
    if (c == 0x4C0)
        return 0x4CF;
    return c;
}

// The length of the UTF-8 sequence at text[at] and its character; 0 for a
// byte that starts none.
size_t Decode(std::string_view text, size_t at, char32_t& c)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t first = byte(0);
    if (first < 0x80) {
        c = first;
        return 1;
    }
    // The lead byte gives the length: 0xC2 to 0xDF two, 0xE0 to 0xEF three, 0xF0 and up four; 0x80
    // to 0xC1 start no sequence.
    const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || at + length > text.size())
        return 0;
    // Keeps the lead's payload bits: the mask is 0x7F >> 2 = 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    c = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return length;
}

// Example: 0x44F is written as 0xD1 0x8F, since 0xC0 | (0x44F >> 6) = 0xD1 and 0x80 | 0x0F = 0x8F.
void Append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string FoldCase(std::string_view text)
{
    std::string folded;
    // Every mapping in Lower keeps a character's UTF-8 length, since all its results lie below
    // 0x800, so folded ends up the same size as text.
    folded.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const size_t length = Decode(text, at, c);
        if (length == 0) {
            folded += text[at++];
            continue;
        }
        Append(folded, Lower(c));
        at += length;
    }
    return folded;
}

bool NameHolds(std::string_view name, std::string_view text)
{
    return FoldCase(name).find(FoldCase(text)) != std::string::npos;
}

} // namespace trackmint

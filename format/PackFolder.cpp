/*
 * Lists the pack files of one folder and puts them in natural order. ReadPackFolder takes the
 * folder's entry names and drops hidden ones and those not ending in ".lvk". It sorts the rest
 * with NaturalLess, then asks the kind of each entry: regular files and links inside the folder
 * become joined paths, and every other kind is recorded as skipped with its reason. NaturalLess
 * rests on CompareNatural, which walks both names one UTF-8 code point at a time, compares digit
 * runs as numbers and folds case on everything else.
 */
#include "format/PackFolder.h"

#include "runtime/Folders.h"
#include "runtime/IoError.h"

#include <algorithm>
#include <cstdint>

namespace trackmint {

namespace {

bool IsAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// The code point that starts text[at], and its length in bytes. A byte that
// starts no UTF-8 sequence stands for itself, past every code point.
char32_t NextCodePoint(std::string_view text, size_t at, size_t& length)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    length = 1;
    // Only ASCII returns here with length 1; every other lead byte picks its sequence length from
    // its range, and the bytes 0x80 to 0xC1 and 0xF5 to 0xFF pick none.
    if (lead < 0x80)
        return lead;
    size_t count = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        code = lead & 0x07u;
    }
    // An invalid lead, or a sequence the text ends inside, yields 0x110000 plus the lead byte,
    // above every Unicode code point, with length left at 1 so the walk moves on by one byte.
    if (count == 0 || text.size() - at < count)
        return 0x110000 + lead;
    for (size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0u) != 0x80)
            return 0x110000 + lead;
        // Each continuation byte adds six bits: "é" is C3 A9, so code goes 0x03, then (0x03 << 6)
        // | 0x29 = 0xE9, with length 2.
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    length = count;
    return code;
}

// Upper case to lower for the scripts that pack names use: Latin, Greek and
// Cyrillic.
char32_t FoldCase(char32_t c)
{
    // Adding 0x20 lowers A to Z, U+00C0 to U+00DE except the multiplication sign, Greek U+0391 to
    // U+03AB and Cyrillic U+0410 to U+042F.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // In U+0100 to U+017F each even code point is taken as the upper case of the next one, so
    // U+0100 folds to U+0101.
    if (c >= 0x100 && c <= 0x17F && c % 2 == 0)
        return c + 1;
    return c;
}

// The digits from start on, without their leading zeros; end is set past
// the run.
std::string_view DigitRun(std::string_view text, size_t start, size_t& end)
{
    end = start;
    while (end < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[end])))
        ++end;
    size_t first = start;
    // At least one digit is kept, so "007" gives "7" and "000" gives "0"; end still lies past all
    // the zeros.
    while (first + 1 < end && text[first] == '0')
        ++first;
    return text.substr(first, end - first);
}

int CompareNatural(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        size_t lengthA = 0;
        size_t lengthB = 0;
        const char32_t charA = NextCodePoint(a, i, lengthA);
        const char32_t charB = NextCodePoint(b, j, lengthB);
        // Both names stand at ASCII digits, so the whole runs are compared as numbers: for "2.lvk"
        // and "10.lvk" the runs "2" and "10" differ in length, and the result is -1.
        if (IsAsciiDigit(charA) && IsAsciiDigit(charB)) {
            size_t endA = 0;
            size_t endB = 0;
            const std::string_view numberA = DigitRun(a, i, endA);
            const std::string_view numberB = DigitRun(b, j, endB);
            // Without leading zeros the longer run is the larger number, so
            // numbers of any length compare without overflow.
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            // Runs of equal length and no leading zeros compare digit by digit in the same order
            // as their values.
            if (const int order = numberA.compare(numberB); order != 0)
                return order;
            // Both names move past their whole runs, zeros included, so "a07" and "a7" go on
            // comparing as equal.
            i = endA;
            j = endB;
            continue;
        }
        const char32_t foldedA = FoldCase(charA);
        const char32_t foldedB = FoldCase(charB);
        if (foldedA != foldedB)
            return foldedA < foldedB ? -1 : 1;
        i += lengthA;
        j += lengthB;
    }
    // The name that still has code points left sorts after the other; 0 means the names differ
    // only in case or leading zeros.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

bool IsHidden(std::string_view name)
{
#ifdef _WIN32
    (void)name;
    return false;
#else
    return name.starts_with('.');
#endif
}

} // namespace

bool IsPackFileName(std::string_view name)
{
    constexpr std::string_view extension = ".lvk";
    if (name.size() < extension.size())
        return false;
    const std::string_view end = name.substr(name.size() - extension.size());
    // Only ASCII A to Z in the name are lowered, so ".LVK" and ".Lvk" both match.
    return std::equal(end.begin(), end.end(), extension.begin(), [](char c, char e) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) == e;
    });
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    const int order = CompareNatural(a, b);
    if (order != 0)
        return order < 0;
    // A byte-wise tie-break gives equal names under CompareNatural a fixed order, which std::sort
    // needs from its comparison.
    return a < b;
}

FolderPacks ReadPackFolder(const std::string& folder)
{
    std::vector<std::string> names = FolderEntries(folder);
    // Names are filtered before any entry kind is asked for, so only entries named as packs cost a
    // lookup or can appear as skipped.
    std::erase_if(names,
                  [](const std::string& name) { return IsHidden(name) || !IsPackFileName(name); });
    // Sorting the names before the kinds are looked up leaves both Packs and Skipped in natural
    // order.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    FolderPacks found;
    found.Packs.reserve(names.size());
    for (const std::string& name : names) {
        FolderEntryKind kind;
        try {
            kind = KindOfFolderEntry(folder, name);
        } catch (const IoError& error) {
            // Denied access to the folder itself still raises; any other error drops only that
            // entry, from both lists.
            if (error.Code() == IoCode::AccessDenied && error.Path() == folder)
                throw;
            continue; // gone since the folder was read
        }
        switch (kind) {
        case FolderEntryKind::RegularFile:
        case FolderEntryKind::LinkInside:
            found.Packs.push_back(JoinPath(folder, name));
            break;
        case FolderEntryKind::LinkOutside:
            found.Skipped.push_back({name, SkipText::LinkOutside});
            break;
        case FolderEntryKind::LinkNowhere:
            found.Skipped.push_back({name, SkipText::LinkNowhere});
            break;
        case FolderEntryKind::LinkLoop:
            found.Skipped.push_back({name, SkipText::LinkLoop});
            break;
        case FolderEntryKind::Other:
            found.Skipped.push_back({name, SkipText::NotAFile});
            break;
        }
    }
    return found;
}

std::vector<std::string> PacksInFolder(const std::string& folder)
{
    // The skipped entries are read as well and then dropped.
    return ReadPackFolder(folder).Packs;
}

} // namespace trackmint

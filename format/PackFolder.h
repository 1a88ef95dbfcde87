#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// A pack's name ends in ".lvk", in any case.
bool IsPackFileName(std::string_view name);

// File names in the order people count: digit runs compare as numbers
// ("2.lvk" before "10.lvk"), letters without regard to case. Names that
// differ only in case or leading zeros still have a fixed order. Names are
// taken as UTF-8; a byte that is no UTF-8 sorts after every letter.
bool NaturalLess(std::string_view a, std::string_view b);

namespace SkipText {
inline constexpr std::string_view NotAFile = "not a regular file";
inline constexpr std::string_view LinkOutside = "a link that leads out of the folder";
inline constexpr std::string_view LinkNowhere = "a link to nothing";
inline constexpr std::string_view LinkLoop = "a link that leads back to itself";
} // namespace SkipText

// An entry named as a pack that adding its folder leaves out, and why (one
// of SkipText).
struct SkippedEntry
{
    std::string Name;
    std::string_view Reason;

    bool operator==(const SkippedEntry&) const = default;
};

struct FolderPacks
{
    std::vector<std::string> Packs;    // paths, in natural order
    std::vector<SkippedEntry> Skipped; // in natural order
};

// What adding a folder adds: the regular files named *.lvk directly inside
// it (not in its subfolders, nor hidden ones), and links to such files in the
// same folder, as paths in the natural order of their names; and every other
// entry of such a name, skipped: a folder, a FIFO, a socket, a device, a link
// out of the folder, to nothing or in a loop. Raises IoError when the folder
// cannot be read or entered ("File access denied").
FolderPacks ReadPackFolder(const std::string& folder);
// Its packs alone.
std::vector<std::string> PacksInFolder(const std::string& folder);

} // namespace trackmint

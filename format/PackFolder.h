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

// The packs directly inside folder (not in its subfolders, nor hidden ones),
// as paths in the natural order of their names: what adding a folder adds.
// Raises IoError when the folder cannot be read.
std::vector<std::string> PacksInFolder(const std::string& folder);

} // namespace trackmint

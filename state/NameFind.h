#pragma once

#include <string>
#include <string_view>

namespace trackmint {

// The UTF-8 text with its letters in lower case: those of ASCII, Latin-1 and
// Cyrillic, where the names of packs are written; every other character,
// and every byte that is not UTF-8, as it stands.
std::string FoldCase(std::string_view text);

// Whether the decoded name (UTF-8) holds text, ignoring case as FoldCase
// does; every name holds the empty text.
bool NameHolds(std::string_view name, std::string_view text);

} // namespace trackmint

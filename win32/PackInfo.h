#pragma once

#include "format/TrackLevel.h"
#include "state/CollectionState.h"

#include <cstdint>
#include <string>

namespace trackmint {

class TextTable;

// "Easy: ", "Medium: ", "Hard: " in the window's language.
std::wstring LevelCaptionText(const TextTable& texts, TrackLevel level);

// "easy", "medium", "hard" in the window's language.
std::wstring LevelWordText(const TextTable& texts, TrackLevel level);

// One problem the check found, as "hard 2: The track's data start past the
// end of the file.", in the window's language.
std::wstring ProblemText(const TextTable& texts, const PackProblem& problem);

// A file size as people read it: "12,345 bytes" below a mebibyte, then
// "1.2 MiB (1,234,567 bytes)" and the like, with the separators of the
// window's language.
std::wstring SizeText(const TextTable& texts, int64_t bytes);

// What a listed pack holds, shown when the pointer rests on it: its easy,
// medium and hard counts and its size as they were when it was added.
std::wstring PackToolTip(const TextTable& texts, const LevelCounts& counts, int64_t size);

} // namespace trackmint

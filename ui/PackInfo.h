#pragma once

#include "format/PackCheck.h"
#include "state/CollectionState.h"

#include <QString>

#include <cstdint>

namespace trackmint {

// "Easy: ", "Medium: ", "Hard: " in the window's language.
QString LevelCaptionText(TrackLevel level);

// "easy", "medium", "hard", as a track is named in a sentence.
QString LevelWordText(TrackLevel level);

// One problem the check found, as "hard 2: The track's data start past the
// end of the file." in the window's language.
QString ProblemText(const PackProblem& problem);

// A file size as people read it: "12,345 bytes" below a mebibyte, then
// "1.2 MiB (1,234,567 bytes)" and the like, the same in every locale that the
// program has no translation for; a translation brings its own separators.
QString SizeText(int64_t bytes);

// What a listed pack holds, shown when the pointer rests on it: its easy,
// medium and hard counts and its size as they were when it was added.
QString PackToolTip(const LevelCounts& counts, int64_t size);

} // namespace trackmint

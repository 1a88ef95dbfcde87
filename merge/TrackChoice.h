#pragma once

#include "format/TrackLevel.h"
#include "merge/Merge.h"
#include "merge/Selection.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trackmint {

// The tracks a merge of packs leaves out: first those that exclusion rules
// name, then, when asked, every track whose name and data repeat a track
// written before it at the same level.
class LeftOutTracks
{
public:
    // pack and index from 0.
    bool IsLeftOut(size_t pack, TrackLevel level, size_t index) const;
    size_t Excluded() const { return m_excluded; }
    size_t Repeats() const { return m_repeats; }
    size_t Count() const { return m_excluded + m_repeats; }

    // The merge's filter; it refers to this object, which must outlive it.
    TrackFilter Filter() const;

private:
    friend LeftOutTracks ChooseTracks(const std::vector<std::string>&,
                                      const std::vector<ExcludeRule>&, bool);

    // Per pack, level and track, sized by the entries the headers really hold.
    std::vector<PerLevel<std::vector<bool>>> m_leftOut;
    size_t m_excluded = 0;
    size_t m_repeats = 0;
};

// Reads the packs' headers, and the data of the tracks that may repeat, to
// tell what a merge of packs leaves out. Raises SelectionError for a rule
// whose pack or tracks do not exist, and IoError for a pack that cannot be
// read or holds an invalid block.
LeftOutTracks ChooseTracks(const std::vector<std::string>& packs,
                           const std::vector<ExcludeRule>& rules, bool leaveOutRepeats);

} // namespace trackmint

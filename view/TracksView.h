#pragma once

#include "state/CollectionState.h"
#include "view/Texts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// One row of the Tracks window, its texts made when asked for.
struct TrackRow
{
    TrackLevel Level = TrackLevel::Easy;
    size_t Index = 0;       // within the level, from 0
    std::string LevelText;  // "Easy"
    std::string NumberText; // from 1
    std::string Name;       // in the chosen page, cut short past ShownNameLength
    std::string SizeText;   // "invalid" for a block outside its pack
    bool Kept = false;      // as the merge takes it: a repeat is out with "Leave out repeats"
    bool Checkable = false; // false for a repeat while "Leave out repeats" is on
    bool Damaged = false;   // the merge cannot take it
    bool Problems = false;  // the check found something at it
    bool Repeat = false;    // repeats an earlier track of its level
    std::string ToolTip;    // its problems, or the track it repeats
};

// The longest name a row shows, in bytes of UTF-8; Find looks at the whole
// name all the same.
inline constexpr size_t ShownNameLength = 1024;

// The Tracks window's view of one listed pack: every track a row in file
// order, the rows Find shows as an index vector, the choice being made, and
// the texts. A copy: the list may take hashes while the window is open, and
// the choice goes back only through Ok (PacksView::SetChoice).
class TracksView
{
public:
    TracksView(const CollectionState& state, size_t pack, const Translator& tr);

    // "Tracks of FILE".
    std::string Title() const;
    // All the pack's tracks, and those Find shows.
    size_t TrackCount() const { return m_tracks.size(); }
    size_t ShownCount() const { return m_shown.size(); }
    // The row shown at place shown.
    TrackRow Row(size_t shown) const;
    // Whether the track at place shown is kept, as its check box shows.
    bool Kept(size_t shown) const;

    // Shows only the rows whose name, decoded, holds text, ignoring case;
    // every row for an empty text.
    void SetFind(std::string_view text);
    const std::string& FindText() const { return m_find; }
    // Decodes the names from page (a name CodePage knows; empty for the
    // system's) and finds again. False, changing nothing, for an unknown one.
    bool SetNamesIn(const std::string& page);
    const std::string& NamesIn() const { return m_namesIn; }

    // Keeps or leaves out the rows at places shown.
    void SetKept(const std::vector<size_t>& shown, bool keep);
    // Space, or a click on a check box within the selection: every row takes
    // the opposite of what the current row (a place shown) has now.
    void Toggle(const std::vector<size_t>& shown, size_t current);
    // "Keep all" and "Leave out all": every row shown, none that Find hides.
    void SetAllShownKept(bool keep);
    // "Leave them out": every damaged track; how many were still kept.
    size_t LeaveOutDamaged();

    // The tracks a merge cannot take.
    size_t DamagedCount() const { return m_damaged.size(); }
    // "N damaged tracks cannot be merged."; empty when none is.
    std::string DamagedText() const;
    // "Keeping N of M tracks", repeats out with "Leave out repeats".
    std::string KeepingText() const;
    // The choice, for Ok.
    const TrackKeep& Keep() const { return m_keep; }
    size_t KeptCount() const;

private:
    struct Track
    {
        TrackLevel Level;
        size_t Index;
    };

    bool KeptAt(const Track& track) const;
    const std::optional<ListedTrack>& RepeatOf(const Track& track) const;

    const Translator& m_tr;
    PackTracks m_pack;
    std::string m_fileName;
    std::vector<std::string> m_packNames; // of every listed pack
    size_t m_packRow = 0;
    TrackKeep m_keep;
    ListRepeats m_repeats;
    bool m_leaveOutRepeats = false;
    std::vector<TrackAt> m_damaged;
    std::vector<Track> m_tracks;
    std::vector<std::string> m_names; // decoded, per track
    std::vector<size_t> m_shown;      // into m_tracks
    std::string m_find;
    std::string m_namesIn;
};

} // namespace trackmint

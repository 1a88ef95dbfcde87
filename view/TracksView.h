#pragma once

#include "merge/TrackFolder.h"
#include "runtime/Memory.h"
#include "state/CollectionState.h"
#include "view/Texts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

class TrackNamesReader;
struct TrackNames;
struct TrackNamesResult;

// What a batch of results taken from the reader changed in the rows shown.
struct ShownChange
{
    bool Reset = false; // the rows shown are new: Find or the page changed
    size_t Added = 0;   // otherwise, rows added at the end
};

// How a TracksView comes by its tracks' names.
enum class NamesRead {
    Now,      // decoded as it is made, Find answering at once
    OnWorker, // decoded on a thread of its own once StartReading is called,
              // Find answering through it too
};

// The Tracks window's view of one listed pack: every track a row in file
// order, the rows Find shows as an index vector, the choice being made, and
// the texts. A copy: the list may take hashes while the window is open, and
// the choice goes back only through Ok (PacksView::SetChoice). The tracks
// themselves are the list's, shared as they were read when it opened: a pack
// read again meanwhile leaves them alone.
//
// With NamesRead::OnWorker the rows come as the names are decoded, and each
// Find is one pass over them on the worker, a newer text stopping an older
// pass: the window never waits for either. The worker calls ready on its own
// thread when results wait; the shell hands that on to its window thread,
// where TakeResults takes them.
class TracksView
{
public:
    TracksView(const CollectionState& state, size_t pack, const Translator& tr,
               NamesRead read = NamesRead::Now);
    // Stops the worker, if any, and waits for it.
    ~TracksView();
    TracksView(const TracksView&) = delete;
    TracksView& operator=(const TracksView&) = delete;

    // Starts decoding the names on the worker (NamesRead::OnWorker only).
    void StartReading(std::function<void()> ready);
    // Stops the worker and waits for it; ready is not called after.
    void StopReading();
    // Takes what the worker has done; window thread only.
    ShownChange TakeResults();
    // Whether names are still being decoded, or a Find is under way.
    bool Reading() const { return m_decoded < m_count; }
    bool Finding() const { return m_shownGeneration != m_generation; }
    // The tracks whose names are decoded so far.
    size_t ReadCount() const { return m_decoded; }
    // "Reading tracks..." while the names are decoded; empty after.
    std::string ReadingText() const;

    // "Tracks of FILE".
    std::string Title() const;
    // All the pack's tracks, and those Find shows.
    size_t TrackCount() const { return m_count; }
    size_t ShownCount() const { return m_shown.size(); }
    // The row shown at place shown.
    TrackRow Row(size_t shown) const;
    // Whether the track at place shown is kept, as its check box shows.
    bool Kept(size_t shown) const;

    // Shows only the rows whose name, decoded, holds text, ignoring case;
    // every row for an empty text. On the worker, the rows shown change when
    // its result is taken.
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

    // The texts the Level and # columns must have room for: the widest level
    // name and the largest number, whatever Find shows.
    std::vector<std::string> LevelTexts() const;
    std::string WidestNumberText() const;
    std::vector<std::string> SizeTexts() const; // the largest size, and "invalid"

    // The tracks a merge cannot take.
    size_t DamagedCount() const { return m_damaged.size(); }
    // "N damaged tracks cannot be merged."; empty when none is.
    std::string DamagedText() const;
    // "Keeping N of M tracks", repeats out with "Leave out repeats".
    std::string KeepingText() const;
    // "Export...": the tracks at places shown, every track when none is, with
    // their names in the page the window shows them in. ExtractPack of
    // ExportPack() with these writes them.
    ExtractOptions ExportOptions(const std::vector<size_t>& shown) const;
    const std::string& ExportPack() const { return m_path; }

    // The choice, for Ok.
    const TrackKeep& Keep() const { return m_keep; }
    size_t KeptCount() const;

private:
    struct Track
    {
        TrackLevel Level;
        size_t Index;
    };

    Track TrackOf(size_t at) const;
    std::string_view NameOf(size_t at) const;
    bool KeptAt(const Track& track) const;
    const std::optional<ListedTrack>& RepeatOf(const Track& track) const;
    void AskReader();

    // First: the names and rows freed by the members below go back to the
    // system when the window closes.
    FreeMemoryReturned m_returned;
    const Translator& m_tr;
    std::shared_ptr<const PackTracks> m_pack;
    std::string m_fileName;
    std::string m_path;                   // as the pack is opened by
    std::vector<std::string> m_packNames; // of every listed pack
    size_t m_packRow = 0;
    TrackKeep m_keep;
    ListRepeats m_repeats;
    bool m_leaveOutRepeats = false;
    std::vector<TrackAt> m_damaged;
    size_t m_count = 0;                 // tracks, level after level
    std::array<size_t, 3> m_levelEnd{}; // where each level's tracks end
    // The names decoded so far, in track order.
    std::vector<std::shared_ptr<const TrackNames>> m_names;
    size_t m_decoded = 0;
    std::vector<uint32_t> m_shown; // tracks in order, level after level
    std::string m_find;
    std::string m_namesIn;
    // Each Find or page asked of the reader counts one; the rows shown are
    // those of m_shownGeneration, the names those since m_pageGeneration.
    uint64_t m_generation = 0;
    uint64_t m_shownGeneration = 0;
    uint64_t m_pageGeneration = 0;
    bool m_onWorker = false;
    std::unique_ptr<TrackNamesReader> m_reader;
};

} // namespace trackmint

#pragma once

#include "format/TrackLevel.h"
#include "state/Arrangement.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace trackmint {

struct ListedPack;

// A track of the listed packs as an arrangement keeps it: by its pack's id,
// so that it stays itself wherever the pack moves in the list.
struct ArrangementEntry
{
    uint64_t Pack = 0;                   // the pack's PackId
    TrackLevel Level = TrackLevel::Easy; // in its pack
    uint32_t Index = 0;
    std::optional<std::string> Name; // the bytes written instead of its own name
    bool ByHand = false;             // moved by hand: it keeps its place as packs move

    bool operator==(const ArrangementEntry&) const = default;
};

// The arrangement of the merge of the listed packs, kept whole as the list
// changes. At first, and after Reset, it is the list's own: per level every
// kept track of every pack in list order. Follow brings it up to the list:
// - a pack added puts its kept tracks at the end of each level;
// - a pack removed takes its tracks out, and so does a track left out;
// - a track kept again goes back where the list's order would put it, among
//   the tracks not moved by hand;
// - moving packs reorders only the tracks not moved by hand, in the places
//   they hold.
// Moves by hand, within a level or to another, mark the tracks moved.
//
// While it is the list's own, it holds no track at all, so that a list of
// any size costs nothing to follow; Unfold lays its tracks out for the
// window, and Fold gives them up again when nothing is moved or renamed.
class TrackArrangement
{
public:
    using Levels = PerLevel<std::vector<ArrangementEntry>>;

    void Follow(const std::vector<ListedPack>& packs);
    // Back to the list's own order and names, every track laid out.
    void Reset(const std::vector<ListedPack>& packs);
    // Lays the tracks out as levels has them, each taken as moved by hand
    // (as a job opened again gives them).
    void Lay(Levels levels, const std::vector<ListedPack>& packs);
    // Lays out every track, when it is the list's own.
    void Unfold(const std::vector<ListedPack>& packs);
    // Holds no track again when nothing is moved or renamed.
    void Fold();

    // The tracks per level, once unfolded.
    const Levels& Tracks() const { return m_levels; }
    const std::vector<ArrangementEntry>& Tracks(TrackLevel level) const
    {
        return m_levels[LevelIndex(level)];
    }
    // Whether it is the list's own, folded: nothing moved by hand, nothing
    // renamed.
    bool IsListOrder() const { return m_listOrder; }
    size_t MovedCount() const;
    size_t RenamedCount() const;

    // Moves the rows (of from) to stand before row before of to, counted as
    // to stands before the move (its size for the end). The rows they stand
    // at afterwards, in to.
    std::vector<size_t> MoveTo(TrackLevel from, const std::vector<size_t>& rows, TrackLevel to,
                               size_t before);
    // Moves each row one place up (step -1) or down (step 1) past the
    // unselected neighbour on that side; a row at the end stays. The rows
    // they stand at afterwards.
    std::vector<size_t> MoveBy(TrackLevel level, const std::vector<size_t>& rows, int step);
    // Gives the track at row a new name, or its own back with nothing.
    void Rename(TrackLevel level, size_t row, std::optional<std::string> name);
    // Takes the rows out and gives them back: tracks to leave out of the
    // merge, so that Follow does not put them back.
    std::vector<ArrangementEntry> LeaveOut(TrackLevel level, const std::vector<size_t>& rows);

    // For the merge: each pack by its place in packs.
    Arrangement ForMerge(const std::vector<ListedPack>& packs) const;
    // Per level, the tracks the merge writes; with leaveOutRepeats less
    // those whose name (as written), size and hash repeat one before them
    // at their level. Packs not hashed yet repeat nothing.
    PerLevel<int64_t> Counts(const std::vector<ListedPack>& packs, bool leaveOutRepeats) const;

    bool operator==(const TrackArrangement&) const = default;

private:
    Levels m_levels;
    std::set<uint64_t> m_known; // the packs it has followed, once unfolded
    bool m_listOrder = true;    // folded: m_levels is empty
};

} // namespace trackmint

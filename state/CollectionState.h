#pragma once

#include "format/PackCheck.h"
#include "format/TrackLevel.h"
#include "runtime/ByteFile.h"
#include "state/PackTracks.h"
#include "state/TrackArrangement.h"
#include "state/TrackChoice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {

// The three counts of one pack, as its header gives them.
using LevelCounts = PerLevel<int32_t>;

// The number of tracks a count stands for: a count below zero has no entries
// behind it, so it is 0 wherever tracks are counted.
constexpr int32_t TracksOf(int32_t count)
{
    return count < 0 ? 0 : count;
}

// Names a listed pack for as long as it stays in the list, wherever it is
// moved; never given to another pack of the same collection.
using PackId = uint64_t;

// How far a listed pack's hashes are.
enum class HashState {
    Wanted, // not asked for yet: TakeHashRequests hands it out
    Asked,  // handed out, no result back yet
    Done,
    Failed, // the pack could not be read through; its repeats count none
};

// One listed pack: its path as shown, its tracks as read, their hashes once
// in, which of its tracks go into the merge and what the check found.
struct ListedPack
{
    PackId Id = 0;
    std::string ShownPath; // as the user chose it (UTF-8)
    // Tracks->Path is the path the pack is opened by. Never null, and never
    // changed once read: a fresh reading replaces it, so that a window still
    // showing the old one keeps it without a copy.
    std::shared_ptr<const PackTracks> Tracks;
    std::optional<BlockHashes> Hashes;
    HashState Hashing = HashState::Wanted;
    TrackKeep Keep;
    // The code page its names are shown in, as CodePage::Names() spells it,
    // or empty for the system's: at first the page CodePage::Detect finds.
    std::string NamesIn;

    const std::vector<PackProblem>& Problems() const { return Tracks->Problems; }
};

// A track of the list: the pack's place in it and the entry's place in its
// level, both from 0.
struct ListedTrack
{
    size_t Pack = 0;
    size_t Index = 0;

    bool operator==(const ListedTrack&) const = default;
};

// Per level and entry of one pack, the first track of the same level before
// it in the list (in an earlier pack, or earlier in its own) whose name,
// size and hash it shares, or nothing.
using ListRepeats = PerLevel<std::vector<std::optional<ListedTrack>>>;

// A damaged track that is kept: the pack's place in the list and the track.
struct KeptDamage
{
    size_t Pack = 0;
    TrackAt Track;

    bool operator==(const KeptDamage&) const = default;
};

// What a choice of tracks comes to where repeats are left out: keep less
// every track that repeats, across the list, when leaveOutRepeats is set.
TrackKeep KeepShown(TrackKeep keep, const ListRepeats& repeats, bool leaveOutRepeats);

// The blocks of one listed pack to be hashed, with all that the work needs,
// so that it runs on any thread without the collection; the result goes
// back to TakeHashes with the same Pack and Stamp.
struct HashRequest
{
    PackId Pack = 0;
    std::string Path;
    std::shared_ptr<const PackTracks> Tracks; // its header, shared with the list
    FileStamp Stamp;
};

// What the main window shows, and what the merge writes: per level the
// tracks kept (less the repeats with LeaveOutRepeats), all of them, and the
// number of listed packs.
struct ShownTotals
{
    PerLevel<int64_t> Levels{};
    int64_t Tracks = 0;
    int64_t Files = 0;

    bool operator==(const ShownTotals&) const = default;
};

// The listed packs, in list order, beneath every window; and the pack to
// write. Each front end shows what it answers and forwards what the user does
// to it; it has no thread of its own and is used from one thread only. The
// totals are always sums over the list: a negative count adds nothing, as it
// holds no tracks, and the sums wrap around in 32 bits.
//
// Hashing is asked for, not done: after every change TakeHashRequests gives
// the packs whose blocks are wanted, the front end hashes them on its own
// threads (HashBlocks) and hands each result back to TakeHashes, which drops
// it when the pack is gone, has been read again since, or is hashed already.
class CollectionState
{
public:
    // Reads the pack at path (header and file length) and lists it at the
    // end, all its tracks kept; shownPath defaults to path. Raises IoError
    // and lists nothing when it cannot be read.
    const ListedPack& Add(const std::string& path, std::string shownPath = {});
    // Lists a pack read already, at the end.
    const ListedPack& Add(PackTracks tracks, std::string shownPath = {});
    void Remove(size_t pack);
    // Moves the pack at from to stand at place to, counted after it is taken
    // out; the others keep their order.
    void Move(size_t from, size_t to);
    // Puts the packs in a new order: order[n] is the place now of the pack
    // to stand at n, every place once. False, changing nothing, otherwise.
    bool Reorder(const std::vector<size_t>& order);
    // False, changing nothing, when keep was not made for the pack's header.
    bool SetChoice(size_t pack, TrackKeep keep);
    // Takes tracks as the pack's fresh reading: its choice is kept where it
    // still fits the new header (all tracks kept otherwise) and its hashes are
    // wanted again.
    void Refresh(size_t pack, PackTracks tracks);
    // Reads the pack again, and refreshes it when its file has changed; true
    // then. Raises IoError when it cannot be read.
    bool Refresh(size_t pack);
    // Leaves out the pack's damaged tracks; the number left out by it.
    size_t LeaveOutDamaged(size_t pack);
    // Shows the pack's names in page (a name or alias CodePage knows, or
    // empty for the system's) for as long as it stays listed. False, changing
    // nothing, for a page that is not known.
    bool SetNamesIn(size_t pack, const std::string& page);
    void SetLeaveOutRepeats(bool leaveOut);
    bool LeaveOutRepeats() const { return m_leaveOutRepeats; }

    // Called after every change of what the collection answers.
    void OnChange(std::function<void()> changed) { m_changed = std::move(changed); }

    std::vector<HashRequest> TakeHashRequests();
    // hashes is nothing when hashing failed. True when taken.
    bool TakeHashes(PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes);
    // Whether no listed pack waits for its hashes.
    bool HashingDone() const;

    size_t Count() const { return m_packs.size(); }
    bool Empty() const { return m_packs.empty(); }
    const ListedPack& Pack(size_t pack) const { return m_packs.at(pack); }
    std::optional<size_t> IndexOf(PackId id) const;
    // The paths the listed packs are opened by, in list order.
    std::vector<std::string> Paths() const;

    // The pack's header counts, less the tracks left out.
    LevelCounts KeptCounts(size_t pack) const;
    size_t LeftOut(size_t pack) const;

    // The sums over the list of the tracks kept, repeats among them.
    int32_t Total(TrackLevel level) const;
    int32_t EasyTotal() const { return Total(TrackLevel::Easy); }
    int32_t MediumTotal() const { return Total(TrackLevel::Medium); }
    int32_t HardTotal() const { return Total(TrackLevel::Hard); }
    int32_t TrackTotal() const;
    // Per level, the kept tracks that repeat a kept one before them in the
    // list, by name, size and hash; packs not hashed count none.
    PerLevel<int64_t> RepeatCounts() const;
    ShownTotals Totals() const;

    // Within the pack, per level and entry, the earlier entry it repeats;
    // empty until its hashes are in.
    TrackRepeats RepeatsWithin(size_t pack) const;
    // Across the list, whatever is kept; packs not hashed repeat nothing and
    // are repeated by nothing.
    ListRepeats RepeatsAcross(size_t pack) const;
    // The problems the check found at one entry (index from 0).
    std::vector<PackProblem> ProblemsAt(size_t pack, TrackLevel level, size_t index) const;
    // The damaged tracks still kept, in the order a merge meets them: level
    // by level, then pack by pack in list order, then track by track.
    std::vector<KeptDamage> KeptDamages() const;
    // The first of them: the one a merge fails at, as its data cannot be read.
    std::optional<KeptDamage> FirstKeptDamage() const;

    // The first pack with tracks left out whose file has changed so that its
    // choice no longer fits; nothing when every choice holds. Reads the
    // changed files; raises IoError when one cannot be read.
    std::optional<size_t> UnfitChoice() const;
    // What the merge writes of the listed packs: the tracks chosen (no
    // filter when every track is kept), in the arrangement's order unless it
    // is the list's own, and with LeaveOutRepeats no repeat.
    TrackChoice Choice() const;

    // The arrangement of the merge, kept up to the list after every change;
    // the totals and the merge follow it.
    const TrackArrangement& Arrangement() const { return m_arrangement; }
    // The same with every track laid out, list order included, to edit.
    TrackArrangement UnfoldedArrangement() const;
    // Takes an arrangement edited from this one (its tracks left out first
    // cleared from their packs' choices).
    void SetArrangement(TrackArrangement arrangement);
    void ResetArrangement();
    // Lays the listed packs' tracks out as levels has them, as moved by hand.
    void LayArrangement(TrackArrangement::Levels levels);

    std::string OutputPath;

private:
    void Changed();

    std::vector<ListedPack> m_packs;
    PackId m_nextId = 1;
    bool m_leaveOutRepeats = false;
    std::function<void()> m_changed;
    TrackArrangement m_arrangement;
};

} // namespace trackmint

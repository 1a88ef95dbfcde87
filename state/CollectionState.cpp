/*
 * Holds the list of packs to merge and the user's choices about them, and works out what follows
 * from that list. Each ListedPack carries its tracks as shared, immutable data, a keep mask per
 * level, a code page for its names and the state of its hashing. Refresh marks hashing Wanted,
 * TakeHashRequests moves it to Asked, and TakeHashes moves it to Done or Failed. Answers are
 * matched by PackId and stamp, so an answer made for replaced data is dropped. Repeats are found
 * by comparing name, size and hash within a level. Each change ends in Changed, which makes the
 * arrangement follow the list and then fires the callback.
 */
#include "state/CollectionState.h"

#include "runtime/CodePage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace trackmint {

namespace {
// Signed 32-bit sums that wrap instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    // The unsigned sum wraps modulo 2^32 and is cast back, so INT32_MAX + 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// What two tracks of a level must share to be taken for one another.
using TrackKey = std::tuple<std::string_view, int64_t, uint64_t>;

// Only valid for a pack whose Hashes are present. The name view points into the shared Tracks and
// lives as long as they do.
TrackKey KeyOf(const ListedPack& listed, TrackLevel level, size_t index)
{
    const size_t l = LevelIndex(level);
    return {listed.Tracks->Header.Entry(level, index).Name, listed.Tracks->Sizes[l][index],
            (*listed.Hashes)[l][index]};
}
} // namespace

const ListedPack& CollectionState::Add(const std::string& path, std::string shownPath)
{
    return Add(ReadPackTracks(path), std::move(shownPath));
}

const ListedPack& CollectionState::Add(PackTracks tracks, std::string shownPath)
{
    // Ids come from a counter that only grows, so a removed pack's id is never handed out again.
    ListedPack& listed = m_packs.emplace_back();
    listed.Id = m_nextId++;
    // An empty shownPath falls back to the path the tracks were read from.
    listed.ShownPath = shownPath.empty() ? tracks.Path : std::move(shownPath);
    listed.Keep = KeepAll(tracks.Header);
    listed.Tracks = std::make_shared<const PackTracks>(std::move(tracks));
    std::vector<std::string_view> names;
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < listed.Tracks->Header.EntryCount(level); ++i)
            names.push_back(listed.Tracks->Header.Entry(level, i).Name);
    // Detection looks at every level's names together, in level order.
    listed.NamesIn = std::string(CodePage::Detect(names));
    Changed();
    return m_packs.back();
}

void CollectionState::Remove(size_t pack)
{
    if (pack >= m_packs.size())
        throw std::out_of_range("no such listed pack");
    // Packs after this one shift down by one index; their PackIds stay the same.
    m_packs.erase(m_packs.begin() + static_cast<std::ptrdiff_t>(pack));
    Changed();
}

void CollectionState::Move(size_t from, size_t to)
{
    if (from >= m_packs.size() || to >= m_packs.size())
        throw std::out_of_range("no such listed pack");
    if (from == to)
        return;
    const auto begin = m_packs.begin();
    // The pack moves to `to` and the packs in between close up. For [A,B,C,D], moving 1 to 3 gives
    // [A,C,D,B], and moving 3 to 1 gives [A,D,B,C].
    if (from < to)
        std::rotate(begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from) + 1,
                    begin + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(begin + static_cast<std::ptrdiff_t>(to),
                    begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from) + 1);
    Changed();
}

// order[place] is the old index of the pack that is to stand at place, and it must be a
// permutation. [2,0,1] turns [A,B,C] into [C,A,B]. A bad order returns false with the list
// untouched, and the identity order calls no Changed.
bool CollectionState::Reorder(const std::vector<size_t>& order)
{
    if (order.size() != m_packs.size())
        return false;
    std::vector<bool> taken(order.size(), false);
    for (size_t at : order) {
        if (at >= order.size() || taken[at])
            return false;
        taken[at] = true;
    }
    std::vector<ListedPack> packs;
    packs.reserve(m_packs.size());
    bool moved = false;
    for (size_t place = 0; place < order.size(); ++place) {
        packs.push_back(std::move(m_packs[order[place]]));
        moved = moved || order[place] != place;
    }
    m_packs = std::move(packs);
    if (moved)
        Changed();
    return true;
}

bool CollectionState::SetChoice(size_t pack, TrackKeep keep)
{
    ListedPack& listed = m_packs.at(pack);
    // A mask whose shape does not match the header is refused, and the old choice stays.
    if (!KeepFits(keep, listed.Tracks->Header))
        return false;
    listed.Keep = std::move(keep);
    Changed();
    return true;
}

void CollectionState::Refresh(size_t pack, PackTracks tracks)
{
    ListedPack& listed = m_packs.at(pack);
    // The choice survives only while its shape still fits the new header. The hashes are dropped
    // and marked Wanted, so the next TakeHashRequests asks for them again.
    if (!KeepFits(listed.Keep, tracks.Header))
        listed.Keep = KeepAll(tracks.Header);
    listed.Tracks = std::make_shared<const PackTracks>(std::move(tracks));
    listed.Hashes.reset();
    listed.Hashing = HashState::Wanted;
    Changed();
}

bool CollectionState::Refresh(size_t pack)
{
    PackTracks tracks = ReadPackTracks(Pack(pack).Tracks->Path);
    // An unchanged stamp means nothing happened: false, and no Changed.
    if (tracks.Stamp == Pack(pack).Tracks->Stamp)
        return false;
    Refresh(pack, std::move(tracks));
    return true;
}

size_t CollectionState::LeaveOutDamaged(size_t pack)
{
    ListedPack& listed = m_packs.at(pack);
    // Changed fires only when something was actually unticked.
    const size_t unticked = trackmint::LeaveOutDamaged(listed.Keep, *listed.Tracks);
    if (unticked > 0)
        Changed();
    return unticked;
}

bool CollectionState::SetNamesIn(size_t pack, const std::string& page)
{
    ListedPack& listed = m_packs.at(pack);
    std::string name;
    // An empty page stores an empty name. Any other page must have a canonical name, or false is
    // returned with the pack untouched.
    if (!page.empty()) {
        const std::optional<std::string_view> canonical = CodePage::Canonical(page);
        if (!canonical)
            return false;
        name = *canonical;
    }
    // Names are compared in canonical form, so another spelling of the same page fires no Changed.
    if (name != listed.NamesIn) {
        listed.NamesIn = std::move(name);
        Changed();
    }
    return true;
}

void CollectionState::SetLeaveOutRepeats(bool leaveOut)
{
    if (leaveOut == m_leaveOutRepeats)
        return;
    m_leaveOutRepeats = leaveOut;
    Changed();
}

std::vector<HashRequest> CollectionState::TakeHashRequests()
{
    std::vector<HashRequest> requests;
    for (ListedPack& listed : m_packs)
        if (listed.Hashing == HashState::Wanted) {
            // Marked Asked here, so a second call does not request the same pack twice. The
            // request shares the Tracks, which keeps them alive even if the pack is removed
            // meanwhile.
            listed.Hashing = HashState::Asked;
            requests.push_back(
                {listed.Id, listed.Tracks->Path, listed.Tracks, listed.Tracks->Stamp});
        }
    return requests;
}

bool CollectionState::TakeHashes(PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes)
{
    const std::optional<size_t> index = IndexOf(pack);
    if (!index)
        return false;
    ListedPack& listed = m_packs[*index];
    // Stale answers are dropped: the pack was refreshed (its stamp differs or it is Wanted again)
    // or it was never asked.
    if (listed.Tracks->Stamp != stamp || listed.Hashing != HashState::Asked)
        return false;
    // Hashes of another shape than the header were not made for it.
    if (hashes && !std::all_of(TrackLevels.begin(), TrackLevels.end(), [&](TrackLevel level) {
            return (*hashes)[LevelIndex(level)].size() == listed.Tracks->Header.EntryCount(level);
        }))
        hashes.reset();
    // A missing or misshapen result leaves the pack Failed, with no hashes.
    listed.Hashing = hashes ? HashState::Done : HashState::Failed;
    listed.Hashes = std::move(hashes);
    Changed();
    return true;
}

bool CollectionState::HashingDone() const
{
    return std::none_of(m_packs.begin(), m_packs.end(), [](const ListedPack& listed) {
        // True on an empty list, and when every pack is Done or Failed.
        return listed.Hashing == HashState::Wanted || listed.Hashing == HashState::Asked;
    });
}

std::optional<size_t> CollectionState::IndexOf(PackId id) const
{
    const auto found = std::find_if(m_packs.begin(), m_packs.end(),
                                    [id](const ListedPack& listed) { return listed.Id == id; });
    if (found == m_packs.end())
        return std::nullopt;
    return static_cast<size_t>(found - m_packs.begin());
}

std::vector<std::string> CollectionState::Paths() const
{
    std::vector<std::string> paths;
    paths.reserve(m_packs.size());
    for (const ListedPack& listed : m_packs)
        paths.push_back(listed.Tracks->Path);
    return paths;
}

LevelCounts CollectionState::KeptCounts(size_t pack) const
{
    const ListedPack& listed = Pack(pack);
    // Each level's count from the header, less the tracks left out of that level.
    LevelCounts counts = listed.Tracks->Header.Counts;
    for (TrackLevel level : TrackLevels)
        counts[LevelIndex(level)] -= static_cast<int32_t>(LeftOutOf(listed.Keep, level));
    return counts;
}

size_t CollectionState::LeftOut(size_t pack) const
{
    size_t total = 0;
    for (TrackLevel level : TrackLevels)
        total += LeftOutOf(Pack(pack).Keep, level);
    return total;
}

int32_t CollectionState::Total(TrackLevel level) const
{
    int32_t total = 0;
    for (size_t pack = 0; pack < m_packs.size(); ++pack)
        total = WrappingAdd(total, TracksOf(KeptCounts(pack)[LevelIndex(level)]));
    return total;
}

int32_t CollectionState::TrackTotal() const
{
    int32_t total = 0;
    for (TrackLevel level : TrackLevels)
        total = WrappingAdd(total, Total(level));
    return total;
}

// Per level, the first kept track with a given key, in list order, is the original, and each later
// kept track with the same key adds one repeat. Three kept copies give 2 repeats. Packs without
// hashes are skipped entirely: they are neither seen nor counted.
PerLevel<int64_t> CollectionState::RepeatCounts() const
{
    PerLevel<int64_t> repeats{};
    for (TrackLevel level : TrackLevels) {
        const size_t l = LevelIndex(level);
        std::set<TrackKey> seen;
        for (const ListedPack& listed : m_packs) {
            if (!listed.Hashes)
                continue;
            for (size_t i = 0; i < listed.Tracks->Header.EntryCount(level); ++i)
                if (listed.Keep[l][i] && !seen.insert(KeyOf(listed, level, i)).second)
                    ++repeats[l];
        }
    }
    return repeats;
}

ShownTotals CollectionState::Totals() const
{
    // Every repeat is also counted in the sums, as one of the kept tracks.
    const PerLevel<int64_t> repeats = m_leaveOutRepeats ? RepeatCounts() : PerLevel<int64_t>{};
    ShownTotals totals;
    int64_t allRepeats = 0;
    for (TrackLevel level : TrackLevels) {
        const int64_t repeated = repeats[LevelIndex(level)];
        allRepeats += repeated;
        // Total still holds the repeats, so they are subtracted here, level by level.
        totals.Levels[LevelIndex(level)] = Total(level) - repeated;
    }
    totals.Tracks = TrackTotal() - allRepeats;
    totals.Files = static_cast<int64_t>(m_packs.size());
    // Under a custom arrangement, the level counts come from it and Tracks becomes their sum;
    // Files stays the number of listed packs.
    if (!m_arrangement.IsListOrder()) {
        totals.Levels = m_arrangement.Counts(m_packs, m_leaveOutRepeats);
        totals.Tracks = totals.Levels[0] + totals.Levels[1] + totals.Levels[2];
    }
    return totals;
}

TrackRepeats CollectionState::RepeatsWithin(size_t pack) const
{
    const ListedPack& listed = Pack(pack);
    // A pack not yet hashed reports no repeats.
    return listed.Hashes ? trackmint::RepeatsWithin(*listed.Tracks, *listed.Hashes)
                         : TrackRepeats();
}

ListRepeats CollectionState::RepeatsAcross(size_t pack) const
{
    const ListedPack& target = Pack(pack);
    ListRepeats repeats;
    for (TrackLevel level : TrackLevels) {
        const size_t l = LevelIndex(level);
        // nullopt means the track is the first of its kind. Otherwise the entry is set to the
        // earliest track with the same key among packs 0 to pack, including earlier tracks in the
        // same pack. Keep masks play no part here, unlike in RepeatCounts.
        repeats[l].assign(target.Tracks->Header.EntryCount(level), std::nullopt);
        if (!target.Hashes)
            continue;
        std::map<TrackKey, ListedTrack> firsts;
        for (size_t p = 0; p <= pack; ++p) {
            const ListedPack& listed = m_packs[p];
            if (!listed.Hashes)
                continue;
            for (size_t i = 0; i < listed.Tracks->Header.EntryCount(level); ++i) {
                const auto [first, added] =
                    firsts.try_emplace(KeyOf(listed, level, i), ListedTrack{p, i});
                // try_emplace keeps the first entry, so a repeat always points back to the
                // earliest occurrence.
                if (p == pack && !added)
                    repeats[l][i] = first->second;
            }
        }
    }
    return repeats;
}

std::vector<PackProblem> CollectionState::ProblemsAt(size_t pack, TrackLevel level,
                                                     size_t index) const
{
    std::vector<PackProblem> problems;
    for (const PackProblem& problem : Pack(pack).Problems())
        if (problem.Level == level && problem.Index == index + 1)
            problems.push_back(problem);
    return problems;
}

std::vector<KeptDamage> CollectionState::KeptDamages() const
{
    // The result is grouped by level first, then by pack order within each level. at throws if a
    // damaged track lies outside the keep mask.
    PerLevel<std::vector<KeptDamage>> levels;
    for (size_t pack = 0; pack < m_packs.size(); ++pack)
        for (const TrackAt& track : DamagedTracks(*m_packs[pack].Tracks))
            if (m_packs[pack].Keep[LevelIndex(track.Level)].at(track.Index))
                levels[LevelIndex(track.Level)].push_back(KeptDamage{pack, track});
    std::vector<KeptDamage> kept;
    for (std::vector<KeptDamage>& level : levels)
        kept.insert(kept.end(), level.begin(), level.end());
    return kept;
}

std::optional<KeptDamage> CollectionState::FirstKeptDamage() const
{
    // The whole list is built just to take its first entry.
    std::vector<KeptDamage> kept = KeptDamages();
    if (kept.empty())
        return std::nullopt;
    return kept.front();
}

// Works on a copy. Only indexes present in both keep and repeats are looked at, so a shorter list
// of repeats leaves the rest kept.
TrackKeep KeepShown(TrackKeep keep, const ListRepeats& repeats, bool leaveOutRepeats)
{
    if (!leaveOutRepeats)
        return keep;
    for (TrackLevel level : TrackLevels) {
        const size_t l = LevelIndex(level);
        for (size_t i = 0; i < keep[l].size() && i < repeats[l].size(); ++i)
            if (repeats[l][i])
                keep[l][i] = false;
    }
    return keep;
}

std::optional<size_t> CollectionState::UnfitChoice() const
{
    for (size_t pack = 0; pack < m_packs.size(); ++pack) {
        const ListedPack& listed = m_packs[pack];
        // A pack that keeps every track can never be unfit.
        if (LeftOut(pack) == 0)
            continue;
        // A pack that changed is read again: its choice still holds if its
        // levels hold as many tracks as they did.
        if (InputFile(listed.Tracks->Path).Stamp() == listed.Tracks->Stamp)
            continue;
        // The header alone is read, which is enough to compare the track counts.
        if (KeepFits(listed.Keep, ReadPackHeader(listed.Tracks->Path)))
            continue;
        return pack;
    }
    return std::nullopt;
}

TrackChoice CollectionState::Choice() const
{
    TrackChoice choice;
    choice.LeaveOutRepeats = m_leaveOutRepeats;
    auto keep = std::make_shared<std::vector<TrackKeep>>();
    bool leftOut = false;
    for (size_t pack = 0; pack < m_packs.size(); ++pack) {
        // The masks are copied into a snapshot, so later edits to the list do not change a filter
        // that is already handed out.
        keep->push_back(m_packs[pack].Keep);
        leftOut = leftOut || LeftOut(pack) > 0;
    }
    // Nothing left out is no filter at all, as for a merge without rules.
    if (leftOut)
        choice.Keep = [keep = std::shared_ptr<const std::vector<TrackKeep>>(std::move(keep))](
                          size_t pack, TrackLevel level, size_t index) {
            // A pack or index past the snapshot counts as kept.
            if (pack >= keep->size())
                return true;
            const std::vector<bool>& kept = (*keep)[pack][LevelIndex(level)];
            return index >= kept.size() || kept[index];
        };
    // An Order is given only for a custom arrangement; list order stays empty.
    if (!m_arrangement.IsListOrder())
        choice.Order =
            std::make_shared<const trackmint::Arrangement>(m_arrangement.ForMerge(m_packs));
    return choice;
}

void CollectionState::SetArrangement(TrackArrangement arrangement)
{
    m_arrangement = std::move(arrangement);
    // Folded as soon as it is set, as Changed does after each change.
    m_arrangement.Fold();
    Changed();
}

TrackArrangement CollectionState::UnfoldedArrangement() const
{
    TrackArrangement arrangement = m_arrangement;
    // Unfolded against the current packs on a copy, so the stored arrangement stays folded.
    arrangement.Unfold(m_packs);
    return arrangement;
}

void CollectionState::LayArrangement(TrackArrangement::Levels levels)
{
    m_arrangement.Lay(std::move(levels), m_packs);
    Changed();
}

void CollectionState::ResetArrangement()
{
    m_arrangement = {};
    Changed();
}

void CollectionState::Changed()
{
    // The arrangement follows the list first, so it reflects the change before the callback runs;
    // the callback may be empty.
    m_arrangement.Follow(m_packs);
    m_arrangement.Fold(); // the moved and renamed tracks may all be gone
    if (m_changed)
        m_changed();
}

} // namespace trackmint

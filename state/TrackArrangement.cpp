/*
 * Keeps the merge's order of tracks per level as ArrangementEntry rows that name their pack by id,
 * and brings that order up to date with the listed packs. While m_listOrder is set, the levels are
 * empty and Follow does nothing; Reset and Unfold clear the flag and lay out every kept track, and
 * Fold sets it again only when no row is moved or renamed. Once laid out, Follow drops the rows of
 * packs gone or tracks no longer kept, sorts the rows not moved by hand into list order within the
 * slots they hold, and adds the kept tracks that are missing. m_known records the packs seen at
 * the last Follow, to tell a track kept again from one of a new pack. The editing methods mark the
 * rows they move ByHand, and ForMerge and Counts turn the rows into the merge's input and totals.
 */
#include "state/TrackArrangement.h"

#include "state/CollectionState.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace trackmint {

namespace {

// A track's place in the list's own order: its pack's place, its level, its
// index.
using ListKey = std::tuple<size_t, TrackLevel, uint32_t>;
// An index past the pack's flags counts as not kept, so Follow erases such a row.
bool Kept(const ListedPack& pack, TrackLevel level, uint32_t index)
{
    const std::vector<bool>& kept = pack.Keep[LevelIndex(level)];
    return index < kept.size() && kept[index];
}

} // namespace

void TrackArrangement::Follow(const std::vector<ListedPack>& packs)
{
    if (m_listOrder)
        return; // Unfold lays every pack out as it then stands
    // emplace does not overwrite, so a repeated id keeps its first place.
    std::unordered_map<uint64_t, size_t> places;
    for (size_t at = 0; at < packs.size(); ++at)
        places.emplace(packs[at].Id, at);
    const auto keyOf = [&places](const ArrangementEntry& entry) {
        // places.at throws for an id not listed; it runs only on rows that survived the erase
        // below and on tracks of listed packs.
        return ListKey{places.at(entry.Pack), entry.Level, entry.Index};
    };

    // Per pack (by its place) and level, the tracks the arrangement holds.
    std::vector<PerLevel<std::vector<bool>>> present(packs.size());
    // present mirrors the shape of each pack's Keep, so the rows marked below can be checked by
    // place, level and index.
    for (size_t at = 0; at < packs.size(); ++at)
        for (TrackLevel level : TrackLevels)
            present[at][LevelIndex(level)].resize(packs[at].Keep[LevelIndex(level)].size());
    for (std::vector<ArrangementEntry>& entries : m_levels) {
        // Drops every row whose pack is no longer listed or whose track is no longer kept.
        std::erase_if(entries, [&](const ArrangementEntry& entry) {
            const auto place = places.find(entry.Pack);
            return place == places.end() || !Kept(packs[place->second], entry.Level, entry.Index);
        });
        // The tracks not moved by hand take the list's order in the places
        // they hold.
        std::vector<size_t> slots;
        std::vector<std::pair<ListKey, size_t>> listed; // and where each stands
        for (size_t row = 0; row < entries.size(); ++row) {
            const ListKey key = keyOf(entries[row]);
            present[std::get<0>(key)][LevelIndex(entries[row].Level)][entries[row].Index] = true;
            if (!entries[row].ByHand) {
                slots.push_back(row);
                listed.emplace_back(key, row);
            }
        }
        // When the rows not moved by hand are already in list order, the level stays as it is;
        // otherwise they are sorted by key and written back into the same slots, so rows moved by
        // hand keep their rows. Example: A (by hand), C, B become A, B, C.
        if (std::is_sorted(listed.begin(), listed.end()))
            continue;
        std::sort(listed.begin(), listed.end());
        std::vector<ArrangementEntry> moved;
        moved.reserve(listed.size());
        for (const auto& [key, row] : listed)
            moved.push_back(std::move(entries[row]));
        for (size_t n = 0; n < slots.size(); ++n)
            entries[slots[n]] = std::move(moved[n]);
    }

    // The tracks kept but not arranged, in list order: those of packs
    // followed before go where the list's order puts them, those of packs
    // added at the end.
    PerLevel<std::vector<ArrangementEntry>> keptAgain;
    PerLevel<std::vector<ArrangementEntry>> added;
    for (size_t at = 0; at < packs.size(); ++at) {
        const ListedPack& pack = packs[at];
        // A pack missing from m_known is new, so its unarranged tracks go to the end; after Reset
        // m_known is empty and every pack counts as new, in list order.
        const bool isNew = !m_known.contains(pack.Id);
        for (TrackLevel level : TrackLevels)
            for (size_t i = 0; i < pack.Keep[LevelIndex(level)].size(); ++i) {
                const auto index = static_cast<uint32_t>(i);
                // Only kept tracks that are not already in some level are added, so Follow never
                // lays out a track twice.
                if (Kept(pack, level, index) && !present[at][LevelIndex(level)][i])
                    (isNew ? added : keptAgain)[LevelIndex(level)].push_back(
                        {pack.Id, level, index, std::nullopt, false});
            }
    }
    for (TrackLevel level : TrackLevels) {
        std::vector<ArrangementEntry>& entries = m_levels[LevelIndex(level)];
        std::vector<ArrangementEntry>& pending = keptAgain[LevelIndex(level)];
        // pending is in list order, as it was built by pack place and then index, and the rows not
        // moved by hand are in list order from the sort above; the merge below relies on both.
        if (!pending.empty()) {
            // Each right after the last track not moved by hand that comes
            // before it in list order, else right before the first such
            // track, else at the end.
            std::vector<size_t> listed;
            for (size_t row = 0; row < entries.size(); ++row)
                if (!entries[row].ByHand)
                    listed.push_back(row);
            std::vector<ArrangementEntry> merged;
            merged.reserve(entries.size() + pending.size());
            size_t next = 0;
            size_t n = 0;
            // Example: rows not moved by hand with keys P0 and P5 and a pending P3: P3 is not
            // before P0, but it is before P5, so it goes right after P0, ahead of any rows moved
            // by hand that follow P0.
            for (size_t row = 0; row < entries.size(); ++row) {
                if (!entries[row].ByHand) {
                    const ListKey key = keyOf(entries[row]);
                    // Only the first such row can find pending tracks here; for later rows, every
                    // earlier key has already been placed after the row before them.
                    while (next < pending.size() && keyOf(pending[next]) < key)
                        merged.push_back(std::move(pending[next++]));
                    merged.push_back(std::move(entries[row]));
                    ++n;
                    // Those before the next such track come right after this one.
                    const bool last = n == listed.size();
                    const ListKey following = last ? ListKey{} : keyOf(entries[listed[n]]);
                    while (next < pending.size() && (last || keyOf(pending[next]) < following))
                        merged.push_back(std::move(pending[next++]));
                } else {
                    merged.push_back(std::move(entries[row]));
                }
            }
            // Reached with pending tracks left only when the level holds no row that was not moved
            // by hand.
            for (; next < pending.size(); ++next)
                merged.push_back(std::move(pending[next]));
            entries = std::move(merged);
        }
        // Tracks of new packs go after everything at their level, in list order.
        for (ArrangementEntry& entry : added[LevelIndex(level)])
            entries.push_back(std::move(entry));
    }
    // m_known is rebuilt from the list, so a pack removed and listed again later counts as new.
    m_known.clear();
    for (const ListedPack& pack : packs)
        m_known.insert(pack.Id);
}

void TrackArrangement::Reset(const std::vector<ListedPack>& packs)
{
    m_levels = {};
    // Clearing m_known and m_listOrder makes the Follow below lay out every kept track of every
    // pack, as if each pack had just been added.
    m_known.clear();
    m_listOrder = false;
    Follow(packs); // every pack as if added, in list order
}

void TrackArrangement::Lay(Levels levels, const std::vector<ListedPack>& packs)
{
    // Reset first records the packs in m_known and leaves list order; the given levels then
    // replace the rows it laid out, and ByHand keeps Follow from reordering them.
    Reset(packs);
    for (std::vector<ArrangementEntry>& entries : levels)
        for (ArrangementEntry& entry : entries)
            entry.ByHand = true;
    m_levels = std::move(levels);
}

void TrackArrangement::Unfold(const std::vector<ListedPack>& packs)
{
    if (m_listOrder)
        Reset(packs);
}

void TrackArrangement::Fold()
{
    // Folding throws the rows away, so it happens only when the list order rebuilds exactly the
    // same rows.
    if (m_listOrder || MovedCount() > 0 || RenamedCount() > 0)
        return;
    m_levels = {};
    m_listOrder = true;
}

size_t TrackArrangement::MovedCount() const
{
    size_t count = 0;
    for (const std::vector<ArrangementEntry>& entries : m_levels)
        count += static_cast<size_t>(std::count_if(
            entries.begin(), entries.end(), [](const ArrangementEntry& e) { return e.ByHand; }));
    return count;
}

size_t TrackArrangement::RenamedCount() const
{
    size_t count = 0;
    for (const std::vector<ArrangementEntry>& entries : m_levels)
        count += static_cast<size_t>(
            std::count_if(entries.begin(), entries.end(),
                          [](const ArrangementEntry& e) { return e.Name.has_value(); }));
    return count;
}

std::vector<size_t> TrackArrangement::MoveTo(TrackLevel from, const std::vector<size_t>& rows,
                                             TrackLevel to, size_t before)
{
    std::vector<ArrangementEntry>& source = m_levels[LevelIndex(from)];
    std::vector<size_t> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Rows are deduplicated and those past the source's end are dropped before any of them is
    // moved.
    std::erase_if(sorted, [&](size_t row) { return row >= source.size(); });

    std::vector<ArrangementEntry> moving;
    for (size_t row : sorted) {
        moving.push_back(std::move(source[row]));
        moving.back().ByHand = true;
    }
    // Within one level, the rows taken out above the target shift it up. Example: moving rows 1
    // and 2 before 4 gives at = 4 - 2 = 2, which after the erase is the row that stood at 4.
    size_t at = std::min(before, m_levels[LevelIndex(to)].size());
    if (from == to)
        at -= static_cast<size_t>(
            std::count_if(sorted.begin(), sorted.end(), [at](size_t row) { return row < at; }));
    // Erasing from the back keeps the indices of the rows still to be erased valid.
    for (auto row = sorted.rbegin(); row != sorted.rend(); ++row)
        source.erase(source.begin() + static_cast<std::ptrdiff_t>(*row));
    std::vector<ArrangementEntry>& target = m_levels[LevelIndex(to)];
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(at),
                  std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
    std::vector<size_t> placed;
    for (size_t n = 0; n < moving.size(); ++n)
        placed.push_back(at + n);
    return placed;
}

std::vector<size_t> TrackArrangement::MoveBy(TrackLevel level, const std::vector<size_t>& rows,
                                             int step)
{
    std::vector<ArrangementEntry>& entries = m_levels[LevelIndex(level)];
    // The selection flags are swapped along with the rows, so they keep following the rows that
    // are moving.
    std::vector<bool> selected(entries.size());
    for (size_t row : rows)
        if (row < entries.size())
            selected[row] = true;
    const auto swap = [&](size_t a, size_t b) {
        std::swap(entries[a], entries[b]);
        std::vector<bool>::swap(selected[a], selected[b]);
    };
    // Walking from the top lets a block of selected rows move up as one past the unselected row
    // above it; a selected row at row 0, or below another selected row that cannot move, stays.
    if (step < 0) {
        for (size_t row = 1; row < entries.size(); ++row)
            if (selected[row] && !selected[row - 1]) {
                entries[row].ByHand = true;
                swap(row, row - 1);
            }
    } else {
        // The same walk from the bottom for moving down.
        for (size_t row = entries.size(); row-- > 1;)
            if (selected[row - 1] && !selected[row]) {
                entries[row - 1].ByHand = true;
                swap(row - 1, row);
            }
    }
    std::vector<size_t> placed;
    for (size_t row = 0; row < entries.size(); ++row)
        if (selected[row])
            placed.push_back(row);
    return placed;
}

void TrackArrangement::Rename(TrackLevel level, size_t row, std::optional<std::string> name)
{
    // at throws std::out_of_range for a row past the level's end.
    m_levels[LevelIndex(level)].at(row).Name = std::move(name);
}

std::vector<ArrangementEntry> TrackArrangement::LeaveOut(TrackLevel level,
                                                         const std::vector<size_t>& rows)
{
    std::vector<ArrangementEntry>& entries = m_levels[LevelIndex(level)];
    std::vector<size_t> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<ArrangementEntry> out;
    // Taking rows from the back keeps the indices still to be taken valid, and inserting at the
    // front returns them in row order.
    for (auto row = sorted.rbegin(); row != sorted.rend(); ++row)
        if (*row < entries.size()) {
            out.insert(out.begin(), std::move(entries[*row]));
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*row));
        }
    return out;
}

Arrangement TrackArrangement::ForMerge(const std::vector<ListedPack>& packs) const
{
    std::map<uint64_t, uint32_t> places;
    for (size_t at = 0; at < packs.size(); ++at)
        places.emplace(packs[at].Id, static_cast<uint32_t>(at));
    Arrangement arrangement;
    for (TrackLevel level : TrackLevels)
        for (const ArrangementEntry& entry : m_levels[LevelIndex(level)])
            arrangement.Levels[LevelIndex(level)].push_back(
                {places.at(entry.Pack), entry.Level, entry.Index, entry.Name});
    return arrangement;
}

PerLevel<int64_t> TrackArrangement::Counts(const std::vector<ListedPack>& packs,
                                           bool leaveOutRepeats) const
{
    std::map<uint64_t, const ListedPack*> byId;
    for (const ListedPack& pack : packs)
        byId.emplace(pack.Id, &pack);
    PerLevel<int64_t> counts{};
    for (TrackLevel level : TrackLevels) {
        const std::vector<ArrangementEntry>& entries = m_levels[LevelIndex(level)];
        counts[LevelIndex(level)] = static_cast<int64_t>(entries.size());
        if (!leaveOutRepeats)
            continue;
        // The first row with a given name as written, size and hash counts; each later one
        // subtracts one, so three equal rows count 1.
        std::set<std::tuple<std::string_view, int64_t, uint64_t>> seen;
        for (const ArrangementEntry& entry : entries) {
            const ListedPack& pack = *byId.at(entry.Pack);
            // Rows of a pack without hashes are never added to seen and never subtracted.
            if (!pack.Hashes)
                continue;
            const size_t l = LevelIndex(entry.Level);
            const std::string_view name =
                entry.Name ? std::string_view(*entry.Name)
                           : pack.Tracks->Header.Entry(entry.Level, entry.Index).Name;
            if (!seen.emplace(name, pack.Tracks->Sizes[l][entry.Index],
                              (*pack.Hashes)[l][entry.Index])
                     .second)
                --counts[LevelIndex(level)];
        }
    }
    return counts;
}

} // namespace trackmint

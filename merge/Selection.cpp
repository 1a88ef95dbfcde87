/*
 * Reads exclusion rules of the form N:LEVEL:RANGES, checks them against each pack's track counts,
 * and keeps what they leave out as sorted, joined zero-based ranges per pack and level, looked up
 * by binary search. It also finds repeated tracks: FindRepeatsIn orders positions by size, name
 * and merged order, hashes only tracks that share their size and name with another, then compares
 * byte for byte within each hash. FindRepeats runs it over a plain list through ListedTracks,
 * hashing with the given function or with TrackDataReader's XXH3 in 64 KiB pieces.
 */
#include "merge/Selection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <memory>
#include <utility>
#include <xxhash.h>

namespace trackmint {

namespace {

// A number of digits only; nothing for anything else. Too large a number
// reads as the largest, which names nothing that exists.
std::optional<size_t> ReadNumber(std::string_view text)
{
    // The digit test comes first because from_chars stops at the first non-digit and would read
    // "12x" as 12.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves value untouched, so the largest value is given instead;
    // CheckRuleFits then finds no such pack or track.
    if (error == std::errc::result_out_of_range)
        return SIZE_MAX;
    return value;
}

// Keeps empty parts: "a::b" gives "a", "" and "b", and "" gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t begin = 0;;) {
        const size_t end = text.find(separator, begin);
        // Once no separator is left, npos as the length takes the rest of the text.
        parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

} // namespace

SelectionError::SelectionError(std::string_view rule, std::string_view text)
    : std::invalid_argument(std::string(rule) + ": " + std::string(text)), m_rule(rule),
      m_text(text)
{
}

ExcludeRule ParseExcludeRule(std::string_view text)
{
    const std::vector<std::string_view> fields = Split(text, ':');
    // fail always throws, so no step after a failed check runs.
    const auto fail = [text](std::string_view why) { throw SelectionError(text, why); };
    // "2:hard" and "2:hard:1:3" both fail here, having two and four fields.
    if (fields.size() != 3)
        fail("Not a rule of the form N:LEVEL:RANGES, such as 2:hard:1-3,5");

    ExcludeRule rule;
    rule.Text = text;
    // Pack 0 passes here and is refused later by CheckRuleFits, which knows the packs.
    const std::optional<size_t> pack = ReadNumber(fields[0]);
    if (!pack)
        fail("The pack must be a number from 1");
    rule.Pack = *pack;

    // The level must equal a LevelName exactly; the comparison is case-sensitive.
    const auto level = std::find_if(TrackLevels.begin(), TrackLevels.end(),
                                    [&](TrackLevel l) { return LevelName(l) == fields[1]; });
    if (level == TrackLevels.end())
        fail("The level must be easy, medium or hard");
    rule.Level = *level;

    // An empty item, as in "1,,3" or a trailing comma, reads as no number and fails. "1-2-3" fails
    // because "2-3" is not all digits, and "1-" fails on its empty end.
    for (std::string_view item : Split(fields[2], ',')) {
        const size_t dash = item.find('-');
        const std::optional<size_t> first = ReadNumber(item.substr(0, dash));
        const std::optional<size_t> last =
            dash == std::string_view::npos ? first : ReadNumber(item.substr(dash + 1));
        if (!first || !last)
            fail("The tracks must be indexes or ranges from 1, such as 1-3,5");
        // "5-3" fails here; equal ends, as "4-4", name one track.
        if (*last < *first)
            fail("The range " + std::string(item) + " runs backwards");
        rule.Ranges.push_back({*first, *last});
    }
    return rule;
}

void CheckRuleFits(const ExcludeRule& rule, const std::vector<PerLevel<size_t>>& trackCounts)
{
    const auto plural = [](size_t n, std::string_view what) {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    };
    // Checked first so that rule.Pack - 1 below cannot wrap around to index past the list.
    if (rule.Pack == 0)
        throw SelectionError(rule.Text, "Packs are counted from 1");
    if (rule.Pack > trackCounts.size())
        throw SelectionError(rule.Text, "There " +
                                            std::string(trackCounts.size() == 1 ? "is" : "are") +
                                            " only " + plural(trackCounts.size(), "pack"));
    // Only Last is compared with the count, since parsing already made First <= Last. With 4 hard
    // tracks, "2:hard:3-5" gives "Pack 2 has only 4 hard tracks".
    const size_t count = trackCounts[rule.Pack - 1][LevelIndex(rule.Level)];
    for (const IndexRange& range : rule.Ranges) {
        if (range.First == 0)
            throw SelectionError(rule.Text, "Tracks are counted from 1");
        if (range.Last > count)
            throw SelectionError(
                rule.Text,
                "Pack " + std::to_string(rule.Pack) + " has " +
                    (count == 0
                         ? std::string("no ") + std::string(LevelName(rule.Level)) + " tracks"
                         : "only " + plural(count, std::string(LevelName(rule.Level)) + " track")));
    }
}

TrackSelection::TrackSelection(const std::vector<ExcludeRule>& rules,
                               const std::vector<PerLevel<size_t>>& trackCounts)
{
    // One entry per pack in the list; a rule for any pack outside it has already been refused by
    // CheckRuleFits.
    m_leftOut.resize(trackCounts.size());
    for (const ExcludeRule& rule : rules) {
        CheckRuleFits(rule, trackCounts);
        // First is at least 1 once CheckRuleFits passes, so subtracting 1 cannot wrap.
        std::vector<IndexRange>& ranges = m_leftOut[rule.Pack - 1][LevelIndex(rule.Level)];
        for (const IndexRange& range : rule.Ranges)
            ranges.push_back({range.First - 1, range.Last - 1});
    }
    // Sorted and joined, so that a track is found by a binary search and
    // counted once.
    for (PerLevel<std::vector<IndexRange>>& levels : m_leftOut)
        for (std::vector<IndexRange>& ranges : levels) {
            std::sort(ranges.begin(), ranges.end(),
                      [](const IndexRange& a, const IndexRange& b) { return a.First < b.First; });
            std::vector<IndexRange> joined;
            for (const IndexRange& range : ranges) {
                // Overlapping and touching ranges are joined: [0,2] and [3,4] become [0,4], and
                // [0,5] then [2,3] stays [0,5] through the max.
                if (!joined.empty() && range.First <= joined.back().Last + 1)
                    joined.back().Last = std::max(joined.back().Last, range.Last);
                else
                    joined.push_back(range);
            }
            ranges = std::move(joined);
        }
}

bool TrackSelection::IsLeftOut(size_t pack, TrackLevel level, size_t index) const
{
    // A pack past the list has no rules, so nothing of it is left out.
    if (pack >= m_leftOut.size())
        return false;
    const std::vector<IndexRange>& ranges = m_leftOut[pack][LevelIndex(level)];
    // upper_bound finds the first range starting after index; only the range before it can hold
    // index. With [0,2] and [5,7], index 6 lands in [5,7], while index 4 checks [0,2] and is kept.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), index,
                                        [](size_t i, const IndexRange& r) { return i < r.First; });
    return after != ranges.begin() && index <= std::prev(after)->Last;
}

size_t TrackSelection::LeftOutCount() const
{
    // The ranges were joined in the constructor, so each track is counted once.
    size_t count = 0;
    for (const PerLevel<std::vector<IndexRange>>& levels : m_leftOut)
        for (const std::vector<IndexRange>& ranges : levels)
            for (const IndexRange& range : ranges)
                count += range.Last - range.First + 1;
    return count;
}

namespace {

// Data are read in pieces of this size, to hash and to compare.
constexpr size_t PieceSize = 64 * 1024;

// Deleter for the unique_ptr in Hash, so the state is freed even when a Read throws.
struct HashStateFree
{
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// Over a list of tracks, for FindRepeats.
class ListedTracks : public RepeatSource
{
public:
    // Holds references only; the tracks and the hash must outlive this object, as they do within
    // FindRepeats.
    ListedTracks(const std::vector<TrackToCompare>& tracks, const TrackHash& hash)
        : m_tracks(tracks), m_hash(hash)
    {
    }

    size_t Count() const override { return m_tracks.size(); }
    std::string_view Name(size_t track) const override { return m_tracks[track].Name; }
    int64_t Size(size_t track) const override { return m_tracks[track].Size; }
    uint64_t Hash(size_t track) override
    {
        // An empty hash function falls back to the reader's XXH3.
        return m_hash ? m_hash(m_tracks[track]) : m_reader.Hash(m_tracks[track]);
    }
    bool SameData(size_t earlier, size_t later) override
    {
        // The two tracks have the same size here, because FindRepeatsIn compares only tracks of
        // one size and name.
        return m_reader.Same(m_tracks[earlier], m_tracks[later]);
    }

private:
    const std::vector<TrackToCompare>& m_tracks;
    const TrackHash& m_hash;
    TrackDataReader m_reader;
};

} // namespace

// Both buffers are allocated once and reused for every hash and comparison.
TrackDataReader::TrackDataReader() : m_pieceA(PieceSize), m_pieceB(PieceSize) {}

uint64_t TrackDataReader::Hash(const TrackToCompare& track)
{
    const std::unique_ptr<XXH3_state_t, HashStateFree> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    XXH3_64bits_reset(state.get());
    // A track of 150000 bytes is read as 65536, 65536 and 18928 bytes; a track of 0 bytes reads
    // nothing and gets the digest of empty input.
    for (int64_t position = 0; position < track.Size;) {
        const size_t size =
            static_cast<size_t>(std::min<int64_t>(track.Size - position, PieceSize));
        track.Read(position, std::span(m_pieceA.data(), size));
        XXH3_64bits_update(state.get(), m_pieceA.data(), size);
        position += static_cast<int64_t>(size);
    }
    return XXH3_64bits_digest(state.get());
}

bool TrackDataReader::Same(const TrackToCompare& a, const TrackToCompare& b)
{
    // Only a.Size bounds the loop, so b must be the same size; the loop returns at the first piece
    // that differs.
    for (int64_t position = 0; position < a.Size;) {
        const size_t size = static_cast<size_t>(std::min<int64_t>(a.Size - position, PieceSize));
        a.Read(position, std::span(m_pieceA.data(), size));
        b.Read(position, std::span(m_pieceB.data(), size));
        if (!std::equal(m_pieceA.begin(), m_pieceA.begin() + static_cast<std::ptrdiff_t>(size),
                        m_pieceB.begin()))
            return false;
        position += static_cast<int64_t>(size);
    }
    return true;
}

void FindRepeatsIn(RepeatSource& source,
                   const std::function<void(size_t track, size_t earlier)>& repeat)
{
    const size_t count = source.Count();
    // The tracks by size, then name, then merged order: only neighbours in
    // this order can repeat one another.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    const auto sameKind = [&source](size_t a, size_t b) {
        return source.Size(a) == source.Size(b) && source.Name(a) == source.Name(b);
    };
    // Ties are broken by position, so within a kind earlier tracks come first.
    std::sort(order.begin(), order.end(), [&source](size_t a, size_t b) {
        const int64_t sizeA = source.Size(a);
        const int64_t sizeB = source.Size(b);
        if (sizeA != sizeB)
            return sizeA < sizeB;
        const int names = source.Name(a).compare(source.Name(b));
        return names != 0 ? names < 0 : a < b;
    });

    // Hashed in merged order, which reads the packs front to back; 0 stands
    // for a track that shares its kind with no other and is not hashed.
    std::vector<uint64_t> hashes(count);
    std::vector<bool> shared(count);
    // Each adjacent pair of the same kind marks both tracks; a track alone in its kind keeps hash
    // 0 and is never read.
    for (size_t n = 0; n + 1 < count; ++n)
        if (sameKind(order[n], order[n + 1]))
            shared[order[n]] = shared[order[n + 1]] = true;
    for (size_t i = 0; i < count; ++i)
        if (shared[i])
            hashes[i] = source.Hash(i);
    // The marks are released before the comparisons.
    shared = {};

    // Walks each run of one kind; runs of a single track cannot repeat anything and are skipped.
    for (size_t begin = 0; begin < count;) {
        size_t end = begin + 1;
        while (end < count && sameKind(order[begin], order[end]))
            ++end;
        if (end - begin > 1) {
            // Within a kind, by hash and then merged order; each track is
            // compared with the first of every kind of data seen before it
            // under its hash, which is one track unless hashes collide.
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                      order.begin() + static_cast<std::ptrdiff_t>(end),
                      [&hashes](size_t a, size_t b) {
                          return hashes[a] != hashes[b] ? hashes[a] < hashes[b] : a < b;
                      });
            // order[first] is the earliest track of its hash, so it is always a first.
            for (size_t first = begin; first < end;) {
                size_t last = first + 1;
                while (last < end && hashes[order[last]] == hashes[order[first]])
                    ++last;
                // The firsts of this hash sit at the front of [first, last),
                // moved there as they are found.
                size_t firsts = first + 1;
                // Each later track is compared with every first before it. If it matches none it
                // becomes a first itself, swapped into the slot after the last first. Say
                // positions 2, 5 and 9 share a hash, 5 differs from 2 and 9 equals 5: then 5
                // becomes a first and repeat(9, 5) is called.
                for (size_t n = first + 1; n < last; ++n) {
                    const size_t track = order[n];
                    bool found = false;
                    for (size_t f = first; f < firsts && !found; ++f)
                        if (source.SameData(order[f], track)) {
                            repeat(track, order[f]);
                            found = true;
                        }
                    if (!found)
                        std::swap(order[firsts++], order[n]);
                }
                first = last;
            }
        }
        begin = end;
    }
}

std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks)
{
    return FindRepeats(tracks, TrackHash());
}

std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks,
                                               const TrackHash& hash)
{
    // Positions that repeat nothing stay empty.
    std::vector<std::optional<size_t>> repeats(tracks.size());
    ListedTracks source(tracks, hash);
    FindRepeatsIn(source, [&repeats](size_t track, size_t earlier) { repeats[track] = earlier; });
    return repeats;
}

} // namespace trackmint

#include "merge/Selection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <xxhash.h>

namespace trackmint {

namespace {

// A number of digits only; nothing for anything else. Too large a number
// reads as the largest, which names nothing that exists.
std::optional<size_t> ReadNumber(std::string_view text)
{
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return SIZE_MAX;
    return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t begin = 0;;) {
        const size_t end = text.find(separator, begin);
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
    const auto fail = [text](std::string_view why) { throw SelectionError(text, why); };
    if (fields.size() != 3)
        fail("Not a rule of the form N:LEVEL:RANGES, such as 2:hard:1-3,5");

    ExcludeRule rule;
    rule.Text = text;
    const std::optional<size_t> pack = ReadNumber(fields[0]);
    if (!pack)
        fail("The pack must be a number from 1");
    rule.Pack = *pack;

    const auto level = std::find_if(TrackLevels.begin(), TrackLevels.end(),
                                    [&](TrackLevel l) { return LevelName(l) == fields[1]; });
    if (level == TrackLevels.end())
        fail("The level must be easy, medium or hard");
    rule.Level = *level;

    for (std::string_view item : Split(fields[2], ',')) {
        const size_t dash = item.find('-');
        const std::optional<size_t> first = ReadNumber(item.substr(0, dash));
        const std::optional<size_t> last =
            dash == std::string_view::npos ? first : ReadNumber(item.substr(dash + 1));
        if (!first || !last)
            fail("The tracks must be indexes or ranges from 1, such as 1-3,5");
        if (*last < *first)
            fail("The range " + std::string(item) + " runs backwards");
        rule.Ranges.push_back({*first, *last});
    }
    return rule;
}

TrackSelection::TrackSelection(const std::vector<ExcludeRule>& rules,
                               const std::vector<PerLevel<size_t>>& trackCounts)
{
    m_leftOut.resize(trackCounts.size());
    const auto plural = [](size_t n, std::string_view what) {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    };
    for (const ExcludeRule& rule : rules) {
        if (rule.Pack == 0)
            throw SelectionError(rule.Text, "Packs are counted from 1");
        if (rule.Pack > trackCounts.size())
            throw SelectionError(rule.Text,
                                 "There " + std::string(trackCounts.size() == 1 ? "is" : "are") +
                                     " only " + plural(trackCounts.size(), "pack"));
        const size_t count = trackCounts[rule.Pack - 1][LevelIndex(rule.Level)];
        std::vector<IndexRange>& ranges = m_leftOut[rule.Pack - 1][LevelIndex(rule.Level)];
        for (const IndexRange& range : rule.Ranges) {
            if (range.First == 0)
                throw SelectionError(rule.Text, "Tracks are counted from 1");
            if (range.Last > count)
                throw SelectionError(
                    rule.Text,
                    "Pack " + std::to_string(rule.Pack) + " has " +
                        (count == 0
                             ? std::string("no ") + std::string(LevelName(rule.Level)) + " tracks"
                             : "only " +
                                   plural(count, std::string(LevelName(rule.Level)) + " track")));
            ranges.push_back({range.First - 1, range.Last - 1});
        }
    }
    // Sorted and joined, so that a track is found by a binary search and
    // counted once.
    for (PerLevel<std::vector<IndexRange>>& levels : m_leftOut)
        for (std::vector<IndexRange>& ranges : levels) {
            std::sort(ranges.begin(), ranges.end(),
                      [](const IndexRange& a, const IndexRange& b) { return a.First < b.First; });
            std::vector<IndexRange> joined;
            for (const IndexRange& range : ranges) {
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
    if (pack >= m_leftOut.size())
        return false;
    const std::vector<IndexRange>& ranges = m_leftOut[pack][LevelIndex(level)];
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), index,
                                        [](size_t i, const IndexRange& r) { return i < r.First; });
    return after != ranges.begin() && index <= std::prev(after)->Last;
}

size_t TrackSelection::LeftOutCount() const
{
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

struct HashStateFree
{
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

uint64_t HashData(const TrackToCompare& track, std::vector<std::byte>& piece)
{
    const std::unique_ptr<XXH3_state_t, HashStateFree> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    XXH3_64bits_reset(state.get());
    for (int64_t position = 0; position < track.Size;) {
        const size_t size =
            static_cast<size_t>(std::min<int64_t>(track.Size - position, PieceSize));
        track.Read(position, std::span(piece.data(), size));
        XXH3_64bits_update(state.get(), piece.data(), size);
        position += static_cast<int64_t>(size);
    }
    return XXH3_64bits_digest(state.get());
}

// Both tracks have the same size.
bool SameData(const TrackToCompare& a, const TrackToCompare& b, std::vector<std::byte>& pieceA,
              std::vector<std::byte>& pieceB)
{
    for (int64_t position = 0; position < a.Size;) {
        const size_t size = static_cast<size_t>(std::min<int64_t>(a.Size - position, PieceSize));
        a.Read(position, std::span(pieceA.data(), size));
        b.Read(position, std::span(pieceB.data(), size));
        if (!std::equal(pieceA.begin(), pieceA.begin() + static_cast<std::ptrdiff_t>(size),
                        pieceB.begin()))
            return false;
        position += static_cast<int64_t>(size);
    }
    return true;
}

} // namespace

std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks)
{
    std::vector<std::byte> piece(PieceSize);
    return FindRepeats(tracks,
                       [&piece](const TrackToCompare& track) { return HashData(track, piece); });
}

std::vector<std::optional<size_t>> FindRepeats(const std::vector<TrackToCompare>& tracks,
                                               const TrackHash& hash)
{
    std::vector<std::optional<size_t>> repeats(tracks.size());
    // Only tracks that share name and size can repeat one another.
    std::map<std::pair<std::string_view, int64_t>, std::vector<size_t>> groups;
    for (size_t i = 0; i < tracks.size(); ++i)
        groups[{tracks[i].Name, tracks[i].Size}].push_back(i);

    std::vector<std::byte> pieceA(PieceSize);
    std::vector<std::byte> pieceB(PieceSize);
    for (const auto& [key, members] : groups) {
        if (members.size() < 2)
            continue;
        // The first track of each kind, by hash, in merged order.
        std::multimap<uint64_t, size_t> firsts;
        for (size_t i : members) {
            const uint64_t value = hash(tracks[i]);
            const auto [begin, end] = firsts.equal_range(value);
            for (auto it = begin; it != end && !repeats[i]; ++it)
                if (SameData(tracks[it->second], tracks[i], pieceA, pieceB))
                    repeats[i] = it->second;
            if (!repeats[i])
                firsts.emplace(value, i);
        }
    }
    return repeats;
}

} // namespace trackmint

#include "view/TracksView.h"

#include "runtime/CodePage.h"
#include "runtime/Utf8.h"
#include "state/NameFind.h"
#include "view/PacksView.h"

#include <algorithm>

namespace trackmint {

namespace {

CodePage PageOf(const std::string& name)
{
    if (std::optional<CodePage> page = CodePage::Find(name.empty() ? CodePage::SystemName() : name))
        return std::move(*page);
    return std::move(*CodePage::Find("utf-8"));
}

// At most length bytes of text, cut where a character begins.
std::string ShortName(const std::string& text, size_t length)
{
    if (text.size() <= length)
        return text;
    size_t end = 0;
    while (end < length) {
        const size_t next = Utf8SequenceLength(text, end);
        if (next == 0 || end + next > length)
            break;
        end += next;
    }
    return text.substr(0, end) + "\xE2\x80\xA6";
}

} // namespace

TracksView::TracksView(const CollectionState& state, size_t pack, const Translator& tr)
    : m_tr(tr), m_pack(state.Pack(pack).Tracks), m_fileName(FileNameOf(state.Pack(pack).ShownPath)),
      m_packRow(pack), m_keep(state.Pack(pack).Keep), m_repeats(state.RepeatsAcross(pack)),
      m_leaveOutRepeats(state.LeaveOutRepeats()), m_damaged(DamagedTracks(m_pack))
{
    for (size_t p = 0; p < state.Count(); ++p)
        m_packNames.push_back(FileNameOf(state.Pack(p).ShownPath));
    for (TrackLevel level : TrackLevels) {
        const size_t count = m_pack.Header.EntryCount(level);
        for (size_t i = 0; i < count; ++i)
            m_tracks.push_back({level, i});
        m_repeats[LevelIndex(level)].resize(count);
    }
    m_namesIn = state.Pack(pack).NamesIn;
    SetNamesIn(m_namesIn);
}

std::string TracksView::Title() const
{
    return FormatText(m_tr.Translate(Texts::TracksOf), {m_fileName});
}

const std::optional<ListedTrack>& TracksView::RepeatOf(const Track& track) const
{
    return m_repeats[LevelIndex(track.Level)][track.Index];
}

bool TracksView::KeptAt(const Track& track) const
{
    return m_keep[LevelIndex(track.Level)][track.Index] && !(m_leaveOutRepeats && RepeatOf(track));
}

bool TracksView::Kept(size_t shown) const
{
    return KeptAt(m_tracks[m_shown.at(shown)]);
}

TrackRow TracksView::Row(size_t shown) const
{
    const size_t at = m_shown.at(shown);
    const Track& track = m_tracks[at];
    const size_t l = LevelIndex(track.Level);
    TrackRow row;
    row.Level = track.Level;
    row.Index = track.Index;
    row.LevelText = LevelColumnText(m_tr, track.Level);
    row.NumberText = std::to_string(track.Index + 1);
    row.Name = ShortName(m_names[at], ShownNameLength);
    const BlockExtent extent = m_pack.Header.Extent(track.Level, track.Index, m_pack.FileSize);
    row.SizeText = extent.IsValid(m_pack.FileSize) ? SizeText(m_tr, m_pack.Sizes[l][track.Index])
                                                   : m_tr.Translate(Texts::InvalidSize);
    row.Kept = KeptAt(track);
    const std::optional<ListedTrack>& repeated = RepeatOf(track);
    row.Repeat = repeated.has_value();
    row.Checkable = !(m_leaveOutRepeats && repeated);
    row.Damaged =
        std::binary_search(m_damaged.begin(), m_damaged.end(), TrackAt{track.Level, track.Index},
                           [](const TrackAt& a, const TrackAt& b) {
                               return std::pair(LevelIndex(a.Level), a.Index) <
                                      std::pair(LevelIndex(b.Level), b.Index);
                           });
    std::string problems;
    for (const PackProblem& problem : m_pack.Problems)
        if (problem.Level == track.Level && problem.Index == track.Index + 1) {
            if (!problems.empty())
                problems += '\n';
            problems += ProblemText(m_tr, problem);
        }
    row.Problems = !problems.empty();
    if (row.Problems)
        row.ToolTip = problems;
    else if (repeated && repeated->Pack == m_packRow)
        row.ToolTip =
            FormatText(m_tr.Translate(Texts::RepeatsTrack), {std::to_string(repeated->Index + 1)});
    else if (repeated)
        row.ToolTip = FormatText(
            m_tr.Translate(Texts::RepeatsTrackIn),
            {std::to_string(repeated->Index + 1),
             repeated->Pack < m_packNames.size() ? m_packNames[repeated->Pack] : std::string()});
    return row;
}

void TracksView::SetFind(std::string_view text)
{
    m_find = text;
    m_shown.clear();
    if (m_find.empty()) {
        m_shown.resize(m_tracks.size());
        for (size_t at = 0; at < m_tracks.size(); ++at)
            m_shown[at] = at;
        return;
    }
    const std::string folded = FoldCase(m_find);
    for (size_t at = 0; at < m_tracks.size(); ++at)
        if (NameHolds(m_names[at], folded))
            m_shown.push_back(at);
}

bool TracksView::SetNamesIn(const std::string& page)
{
    std::string name;
    if (!page.empty()) {
        const std::optional<std::string_view> canonical = CodePage::Canonical(page);
        if (!canonical)
            return false;
        name = *canonical;
    }
    const CodePage decoder = PageOf(name);
    m_names.clear();
    m_names.reserve(m_tracks.size());
    for (const Track& track : m_tracks)
        m_names.push_back(decoder.Decode(m_pack.Header.Entry(track.Level, track.Index).Name));
    m_namesIn = std::move(name);
    SetFind(m_find);
    return true;
}

void TracksView::SetKept(const std::vector<size_t>& shown, bool keep)
{
    for (size_t place : shown)
        if (place < m_shown.size()) {
            const Track& track = m_tracks[m_shown[place]];
            m_keep[LevelIndex(track.Level)][track.Index] = keep;
        }
}

void TracksView::Toggle(const std::vector<size_t>& shown, size_t current)
{
    if (current >= m_shown.size())
        return;
    std::vector<size_t> rows = shown;
    if (rows.empty())
        rows.push_back(current);
    SetKept(rows, !Kept(current));
}

void TracksView::SetAllShownKept(bool keep)
{
    for (size_t at : m_shown) {
        const Track& track = m_tracks[at];
        m_keep[LevelIndex(track.Level)][track.Index] = keep;
    }
}

size_t TracksView::LeaveOutDamaged()
{
    return trackmint::LeaveOutDamaged(m_keep, m_pack);
}

std::string TracksView::DamagedText() const
{
    if (m_damaged.empty())
        return {};
    return m_tr.Plural(Texts::DamagedTracks, static_cast<int64_t>(m_damaged.size()));
}

size_t TracksView::KeptCount() const
{
    return KeptOf(KeepShown(m_keep, m_repeats, m_leaveOutRepeats));
}

std::string TracksView::KeepingText() const
{
    return FormatText(m_tr.Plural(Texts::Keeping, static_cast<int64_t>(m_tracks.size())),
                      {std::to_string(KeptCount())});
}

} // namespace trackmint

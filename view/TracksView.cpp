#include "view/TracksView.h"

#include "runtime/CodePage.h"
#include "runtime/Utf8.h"
#include "state/NameFind.h"
#include "view/PacksView.h"
#include "view/TrackNamesReader.h"

#include <algorithm>

namespace trackmint {

namespace {

// At most length bytes of text, cut where a character begins.
std::string ShortName(std::string_view text, size_t length)
{
    if (text.size() <= length)
        return std::string(text);
    size_t end = 0;
    while (end < length) {
        const size_t next = Utf8SequenceLength(text, end);
        if (next == 0 || end + next > length)
            break;
        end += next;
    }
    return std::string(text.substr(0, end)) + "\xE2\x80\xA6";
}

std::string CanonicalPage(const std::string& page)
{
    if (page.empty())
        return {};
    const std::optional<std::string_view> canonical = CodePage::Canonical(page);
    return canonical ? std::string(*canonical) : std::string();
}

} // namespace

TracksView::TracksView(const CollectionState& state, size_t pack, const Translator& tr,
                       NamesRead read)
    : m_tr(tr), m_pack(state.Pack(pack).Tracks), m_fileName(FileNameOf(state.Pack(pack).ShownPath)),
      m_path(state.Pack(pack).Tracks->Path), m_packRow(pack), m_keep(state.Pack(pack).Keep),
      m_repeats(state.RepeatsAcross(pack)), m_leaveOutRepeats(state.LeaveOutRepeats()),
      m_damaged(DamagedTracks(*m_pack))
{
    for (size_t p = 0; p < state.Count(); ++p)
        m_packNames.push_back(FileNameOf(state.Pack(p).ShownPath));
    for (TrackLevel level : TrackLevels) {
        const size_t count = m_pack->Header.EntryCount(level);
        m_count += count;
        m_levelEnd[LevelIndex(level)] = m_count;
        // A level that repeats nothing keeps no place per track for it.
        auto& repeats = m_repeats[LevelIndex(level)];
        if (std::none_of(
                repeats.begin(), repeats.end(),
                [](const std::optional<ListedTrack>& repeat) { return repeat.has_value(); }))
            repeats = {};
    }
    m_namesIn = CanonicalPage(state.Pack(pack).NamesIn);
    m_onWorker = read == NamesRead::OnWorker;
    if (!m_onWorker)
        SetNamesIn(m_namesIn);
}

TracksView::~TracksView() = default;

void TracksView::StartReading(std::function<void()> ready)
{
    if (!m_onWorker || m_reader)
        return;
    m_reader = std::make_unique<TrackNamesReader>(m_pack, m_count, std::move(ready));
    AskReader();
    m_pageGeneration = m_generation;
    m_shownGeneration = m_generation;
}

void TracksView::StopReading()
{
    m_reader.reset();
}

void TracksView::AskReader()
{
    ++m_generation;
    if (m_reader)
        m_reader->Ask(m_generation, m_namesIn, m_find);
}

ShownChange TracksView::TakeResults()
{
    ShownChange change;
    if (!m_reader)
        return change;
    for (TrackNamesResult& result : m_reader->Take()) {
        if (result.Names) {
            // Names of a page given up since.
            if (result.Generation < m_pageGeneration)
                continue;
            m_decoded += result.Names->Count();
            m_names.push_back(std::move(result.Names));
            if (result.Generation == m_shownGeneration) {
                m_shown.insert(m_shown.end(), result.Rows.begin(), result.Rows.end());
                change.Added += result.Rows.size();
            }
        } else if (result.Found && result.Generation == m_generation) {
            m_shown = std::move(result.Rows);
            m_shownGeneration = result.Generation;
            change.Reset = true;
        }
    }
    if (change.Reset)
        change.Added = 0;
    return change;
}

std::string TracksView::ReadingText() const
{
    return Reading() ? m_tr.Translate(Texts::ReadingTracks) : std::string();
}

TracksView::Track TracksView::TrackOf(size_t at) const
{
    size_t first = 0;
    for (TrackLevel level : TrackLevels) {
        const size_t end = m_levelEnd[LevelIndex(level)];
        if (at < end)
            return {level, at - first};
        first = end;
    }
    return {TrackLevel::Easy, 0};
}

std::vector<std::string> TracksView::SizeTexts() const
{
    int64_t largest = 0;
    for (const std::vector<int64_t>& sizes : m_pack->Sizes)
        for (const int64_t size : sizes)
            largest = std::max(largest, size);
    return {SizeText(m_tr, largest), m_tr.Translate(Texts::InvalidSize)};
}

std::string_view TracksView::NameOf(size_t at) const
{
    const Track track = TrackOf(at);
    return m_names[at / NamesPerBatch]->Name(at % NamesPerBatch,
                                             m_pack->Header.Entry(track.Level, track.Index).Name);
}

std::vector<std::string> TracksView::LevelTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(TrackLevels.size());
    for (TrackLevel level : TrackLevels)
        texts.push_back(LevelColumnText(m_tr, level));
    return texts;
}

std::string TracksView::WidestNumberText() const
{
    size_t largest = 0;
    for (TrackLevel level : TrackLevels)
        largest = std::max(largest, m_pack->Header.EntryCount(level));
    // Every digit of a number a level can reach, each as wide as the widest.
    return std::string(std::to_string(std::max<size_t>(largest, 1)).size(), '0');
}

std::string TracksView::Title() const
{
    return FormatText(m_tr.Translate(Texts::TracksOf), {m_fileName});
}

const std::optional<ListedTrack>& TracksView::RepeatOf(const Track& track) const
{
    // Empty while the pack's hashes are not in: no track repeats yet.
    static const std::optional<ListedTrack> none;
    const auto& repeats = m_repeats[LevelIndex(track.Level)];
    return track.Index < repeats.size() ? repeats[track.Index] : none;
}

bool TracksView::KeptAt(const Track& track) const
{
    return m_keep[LevelIndex(track.Level)][track.Index] && !(m_leaveOutRepeats && RepeatOf(track));
}

bool TracksView::Kept(size_t shown) const
{
    return KeptAt(TrackOf(m_shown.at(shown)));
}

TrackRow TracksView::Row(size_t shown) const
{
    const size_t at = m_shown.at(shown);
    const Track track = TrackOf(at);
    const size_t l = LevelIndex(track.Level);
    TrackRow row;
    row.Level = track.Level;
    row.Index = track.Index;
    row.LevelText = LevelColumnText(m_tr, track.Level);
    row.NumberText = std::to_string(track.Index + 1);
    row.Name = ShortName(NameOf(at), ShownNameLength);
    const BlockExtent extent = m_pack->Header.Extent(track.Level, track.Index, m_pack->FileSize);
    row.SizeText = extent.IsValid(m_pack->FileSize) ? SizeText(m_tr, m_pack->Sizes[l][track.Index])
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
    for (const PackProblem& problem : m_pack->Problems)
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
    if (m_onWorker) {
        AskReader();
        return;
    }
    m_shown.clear();
    const std::string folded = FoldCase(m_find);
    for (size_t batch = 0; batch < m_names.size(); ++batch)
        FindIn(*m_names[batch], batch * NamesPerBatch, folded, m_shown);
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
    m_namesIn = std::move(name);
    m_names.clear();
    m_decoded = 0;
    if (m_onWorker) {
        // The rows come back as the names are decoded from the new page.
        m_shown.clear();
        AskReader();
        m_pageGeneration = m_generation;
        m_shownGeneration = m_generation;
        return true;
    }
    const CodePage decoder = PageNamed(m_namesIn);
    for (size_t from = 0; from < m_count; from += NamesPerBatch)
        m_names.push_back(std::make_shared<const TrackNames>(
            DecodeNames(*m_pack, decoder, from, std::min(from + NamesPerBatch, m_count))));
    m_decoded = m_count;
    SetFind(m_find);
    return true;
}

ExtractOptions TracksView::ExportOptions(const std::vector<size_t>& shown) const
{
    ExtractOptions options;
    options.Encoding = m_namesIn.empty() ? std::string(CodePage::SystemName()) : m_namesIn;
    if (shown.empty())
        return options;
    TrackKeep chosen;
    for (TrackLevel level : TrackLevels)
        chosen[LevelIndex(level)].assign(m_pack->Header.EntryCount(level), false);
    for (size_t place : shown)
        if (place < m_shown.size()) {
            const Track track = TrackOf(m_shown[place]);
            chosen[LevelIndex(track.Level)][track.Index] = true;
        }
    options.Keep = [chosen = std::move(chosen)](TrackLevel level, size_t index) {
        const auto& kept = chosen[LevelIndex(level)];
        return index < kept.size() && kept[index];
    };
    return options;
}

void TracksView::SetKept(const std::vector<size_t>& shown, bool keep)
{
    for (size_t place : shown)
        if (place < m_shown.size()) {
            const Track track = TrackOf(m_shown[place]);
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
    for (const uint32_t at : m_shown) {
        const Track track = TrackOf(at);
        m_keep[LevelIndex(track.Level)][track.Index] = keep;
    }
}

size_t TracksView::LeaveOutDamaged()
{
    return trackmint::LeaveOutDamaged(m_keep, *m_pack);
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
    return FormatText(m_tr.Plural(Texts::Keeping, static_cast<int64_t>(m_count)),
                      {std::to_string(KeptCount())});
}

} // namespace trackmint

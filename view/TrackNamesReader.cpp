#include "view/TrackNamesReader.h"

#include "runtime/CodePage.h"
#include "runtime/Memory.h"
#include "runtime/ShownText.h"
#include "state/NameFind.h"

#include <algorithm>
#include <utility>

namespace trackmint {

namespace {

// How many names a Find looks at between two looks at its stop.
constexpr size_t NamesBetweenStops = 4096;

} // namespace

std::string_view TrackNames::Name(size_t at, std::string_view raw) const
{
    if (TextEnds.empty())
        return raw;
    const uint32_t begin = at == 0 ? 0 : TextEnds[at - 1];
    return std::string_view(Text).substr(begin, TextEnds[at] - begin);
}

std::string_view TrackNames::FoldedName(size_t at) const
{
    const uint32_t begin = at == 0 ? 0 : FoldedEnds[at - 1];
    return std::string_view(Folded).substr(begin, FoldedEnds[at] - begin);
}

CodePage PageNamed(const std::string& page)
{
    if (std::optional<CodePage> found =
            CodePage::Find(page.empty() ? CodePage::SystemName() : page))
        return std::move(*found);
    return std::move(*CodePage::Find("utf-8"));
}

TrackNames DecodeNames(const PackTracks& pack, const CodePage& page, size_t from, size_t to)
{
    TrackNames names;
    names.TextEnds.reserve(to - from);
    names.FoldedEnds.reserve(to - from);
    bool asRead = true;
    size_t first = 0; // of the level
    for (TrackLevel level : TrackLevels) {
        const size_t count = pack.Header.EntryCount(level);
        for (size_t at = std::max(from, first); at < std::min(to, first + count); ++at) {
            // Shown, not obeyed: a name cannot turn the rows around it.
            const std::string_view raw = pack.Header.Entry(level, at - first).Name;
            const std::string name = EscapeHiddenCharacters(page.Decode(raw));
            asRead = asRead && name == raw;
            names.Text += name;
            names.Folded += FoldCase(name);
            names.TextEnds.push_back(static_cast<uint32_t>(names.Text.size()));
            names.FoldedEnds.push_back(static_cast<uint32_t>(names.Folded.size()));
        }
        first += count;
    }
    if (asRead) {
        names.Text = {};
        names.TextEnds = {};
    }
    names.Text.shrink_to_fit();
    names.Folded.shrink_to_fit();
    return names;
}

bool FindIn(const TrackNames& names, size_t first, const std::string& folded,
            std::vector<uint32_t>& rows, const std::function<bool()>& stopped)
{
    const std::string_view text = folded;
    for (size_t at = 0; at < names.Count(); ++at) {
        if (stopped && at % NamesBetweenStops == 0 && stopped())
            return false;
        if (text.empty() || names.FoldedName(at).find(text) != std::string_view::npos)
            rows.push_back(static_cast<uint32_t>(first + at));
    }
    return true;
}

TrackNamesReader::TrackNamesReader(std::shared_ptr<const PackTracks> pack, size_t count,
                                   std::function<void()> ready)
    : m_pack(std::move(pack)), m_count(count), m_ready(std::move(ready))
{
    m_thread = std::jthread([this](const std::stop_token& stop) { Work(stop); });
}

TrackNamesReader::~TrackNamesReader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_thread.request_stop();
    m_wake.notify_all();
}

void TrackNamesReader::Ask(uint64_t generation, std::string page, std::string text)
{
    {
        const std::lock_guard lock(m_mutex);
        m_request = Request{generation, std::move(page), std::move(text)};
        m_asked = true;
    }
    m_wake.notify_all();
}

std::deque<TrackNamesResult> TrackNamesReader::Take()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_results, {});
}

void TrackNamesReader::Hand(TrackNamesResult result)
{
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        first = m_results.empty();
        m_results.push_back(std::move(result));
    }
    // One call for results the window has not taken yet is enough.
    if (first && m_ready)
        m_ready();
}

bool TrackNamesReader::Newer(uint64_t generation)
{
    const std::lock_guard lock(m_mutex);
    return m_asked && m_request.Generation != generation;
}

void TrackNamesReader::Work(const std::stop_token& stop)
{
    std::vector<std::shared_ptr<const TrackNames>> batches;
    size_t decoded = 0;
    Request current;
    bool started = false;
    std::string folded;
    std::optional<CodePage> page;
    while (!stop.stop_requested()) {
        bool asked = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock,
                        [&] { return m_stopping || m_asked || (started && decoded < m_count); });
            if (m_stopping)
                return;
            if (m_asked) {
                asked = true;
                m_asked = false;
                if (!started || m_request.Page != current.Page) {
                    batches.clear();
                    decoded = 0;
                    page = PageNamed(m_request.Page);
                }
                current = m_request;
                started = true;
            }
        }
        if (asked) {
            folded = FoldCase(current.Text);
            TrackNamesResult found{current.Generation, nullptr, true, {}};
            const auto stopped = [&] { return stop.stop_requested() || Newer(current.Generation); };
            bool done = true;
            for (size_t b = 0; b < batches.size() && done; ++b)
                done = FindIn(*batches[b], b * NamesPerBatch, folded, found.Rows, stopped);
            // A newer text is asked already: its Find comes next.
            if (done)
                Hand(std::move(found));
            continue;
        }
        auto names = std::make_shared<TrackNames>(
            DecodeNames(*m_pack, *page, decoded, std::min(decoded + NamesPerBatch, m_count)));
        TrackNamesResult batch{current.Generation, names, false, {}};
        FindIn(*names, decoded, folded, batch.Rows);
        decoded += names->Count();
        batches.push_back(std::move(names));
        Hand(std::move(batch));
        // What the decoding freed on this thread stays in its pool otherwise.
        if (decoded == m_count)
            ReturnFreeMemory();
    }
}

} // namespace trackmint

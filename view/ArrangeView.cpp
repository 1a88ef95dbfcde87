/*
 * Backs the Arrange window. It edits a private copy of the collection's unfolded arrangement
 * (moving, renaming and leaving out tracks) and composes the rows and texts the window's three
 * lists show. Track names are stored as bytes in their pack's code page: they are decoded for
 * display and encoded again on rename. Tracks left out are remembered in m_leftOut, so that Reset
 * keeps them out and Apply clears them from their packs' choices before the edited arrangement is
 * handed to PacksView.
 */
#include "view/ArrangeView.h"

#include "runtime/CodePage.h"
#include "view/PacksView.h"

#include <algorithm>

namespace trackmint {

namespace {

// An unknown page name falls back to UTF-8. The fallback dereferences CodePage::Find("utf-8")
// without a check, so that page must always be found.
CodePage PageNamed(const std::string& name)
{
    if (std::optional<CodePage> page = CodePage::Find(name))
        return std::move(*page);
    return std::move(*CodePage::Find("utf-8"));
}

// An empty NamesIn means the pack's names are in the system's page.
std::string PageName(const ListedPack& pack)
{
    return pack.NamesIn.empty() ? std::string(CodePage::SystemName()) : pack.NamesIn;
}

} // namespace

// The arrangement is copied, so edits stay local until Apply; the state itself is only read.
ArrangeView::ArrangeView(const CollectionState& state, const Translator& tr)
    : m_state(state), m_tr(tr), m_arrangement(state.UnfoldedArrangement())
{
}

std::string ArrangeView::Title() const
{
    return m_tr.Translate(ArrangeTexts::Title);
}

// With moved 0 and renamed 2, the text is the list-order sentence, a space, then "Renamed: 2.";
// with moved 3 and renamed 0, it is only the moved sentence. Counts go through GroupedNumber,
// which groups their digits.
std::string ArrangeView::RuleText() const
{
    const size_t moved = m_arrangement.MovedCount();
    const size_t renamed = m_arrangement.RenamedCount();
    std::string text = moved == 0 ? m_tr.Translate(ArrangeTexts::ListOrder)
                                  : FormatText(m_tr.Translate(ArrangeTexts::Moved),
                                               {GroupedNumber(m_tr, static_cast<int64_t>(moved))});
    if (renamed > 0) {
        text += ' ';
        text += FormatText(m_tr.Translate(ArrangeTexts::Renamed),
                           {GroupedNumber(m_tr, static_cast<int64_t>(renamed))});
    }
    return text;
}

std::string ArrangeView::LevelText(TrackLevel level) const
{
    return FormatText(
        m_tr.Translate(ArrangeTexts::LevelCount),
        {LevelColumnText(m_tr, level), GroupedNumber(m_tr, static_cast<int64_t>(Count(level)))});
}

const ListedPack& ArrangeView::PackOf(const ArrangementEntry& entry) const
{
    // The index from IndexOf is dereferenced unchecked, so the entry's pack must still be listed
    // in the state.
    return m_state.Pack(*m_state.IndexOf(entry.Pack));
}

std::string ArrangeView::OwnName(const ArrangementEntry& entry) const
{
    // The track's name bytes as its pack's header holds them, before any rename.
    return std::string(PackOf(entry).Tracks->Header.Entry(entry.Level, entry.Index).Name);
}

std::string ArrangeView::Decoded(const ArrangementEntry& entry, std::string_view bytes) const
{
    return PageNamed(PageName(PackOf(entry))).Decode(bytes);
}

// at() throws std::out_of_range for a row past the level's end. %3 of the tooltip is Index + 1,
// computed in uint64_t so it cannot overflow, and the first track of a level shows as 1.
ArrangeRow ArrangeView::Row(TrackLevel level, size_t row) const
{
    const ArrangementEntry& entry = m_arrangement.Tracks(level).at(row);
    ArrangeRow shown;
    shown.Name = Decoded(entry, entry.Name ? *entry.Name : OwnName(entry));
    shown.Pack = FileNameOf(PackOf(entry).ShownPath);
    shown.Moved = entry.ByHand;
    shown.Renamed = entry.Name.has_value();
    shown.ToolTip = FormatText(
        m_tr.Translate(ArrangeTexts::From),
        {shown.Pack, LevelWordText(m_tr, entry.Level), std::to_string(uint64_t{entry.Index} + 1)});
    if (shown.Moved) {
        shown.ToolTip += '\n';
        shown.ToolTip += m_tr.Translate(ArrangeTexts::MovedMark);
    }
    if (shown.Renamed) {
        shown.ToolTip += '\n';
        shown.ToolTip +=
            FormatText(m_tr.Translate(ArrangeTexts::RenamedMark), {Decoded(entry, OwnName(entry))});
    }
    return shown;
}

std::string ArrangeView::EditText(TrackLevel level, size_t row) const
{
    return Row(level, row).Name;
}

std::vector<size_t> ArrangeView::MoveTo(TrackLevel from, const std::vector<size_t>& rows,
                                        TrackLevel to, size_t before)
{
    return m_arrangement.MoveTo(from, rows, to, before);
}

std::vector<size_t> ArrangeView::MoveBy(TrackLevel level, const std::vector<size_t>& rows, int step)
{
    return m_arrangement.MoveBy(level, rows, step);
}

void ArrangeView::LeaveOut(TrackLevel level, const std::vector<size_t>& rows)
{
    // Entries removed from the arrangement are kept, so that Reset and Apply can switch their
    // tracks off.
    for (ArrangementEntry& entry : m_arrangement.LeaveOut(level, rows))
        m_leftOut.push_back(std::move(entry));
}

void ArrangeView::Reset()
{
    // Works on copies of the packs with each left-out track's keep flag cleared, so resetting to
    // list order does not bring those tracks back.
    std::vector<ListedPack> packs;
    for (size_t at = 0; at < m_state.Count(); ++at) {
        ListedPack pack = m_state.Pack(at);
        for (const ArrangementEntry& out : m_leftOut)
            if (out.Pack == pack.Id)
                pack.Keep[LevelIndex(out.Level)][out.Index] = false;
        packs.push_back(std::move(pack));
    }
    m_arrangement.Reset(packs);
}

std::optional<std::string> ArrangeView::Rename(TrackLevel level, size_t row,
                                               const std::string& text)
{
    const ArrangementEntry& entry = m_arrangement.Tracks(level).at(row);
    const std::string page = PageName(PackOf(entry));
    // Characters the page lacks are listed in the message, separated by spaces, and the
    // arrangement is left untouched.
    const CodePage::Encoded encoded = PageNamed(page).Encode(text);
    if (!encoded.Missing.empty()) {
        std::string missing;
        for (const std::string& character : encoded.Missing) {
            if (!missing.empty())
                missing += ' ';
            missing += character;
        }
        return FormatText(m_tr.Translate(ArrangeTexts::CannotHold), {page, missing});
    }
    std::optional<std::string> name = encoded.Bytes;
    // Typing the track's own name again clears the rename, so Renamed turns false and RuleText
    // stops counting the track.
    if (*name == OwnName(entry))
        name.reset();
    m_arrangement.Rename(level, row, std::move(name));
    return std::nullopt;
}

void ArrangeView::Apply(PacksView& view) const
{
    for (const ArrangementEntry& out : m_leftOut) {
        const std::optional<size_t> row = view.State().IndexOf(out.Pack);
        // A pack removed from the list since the window opened is skipped.
        if (!row)
            continue;
        const ListedPack& pack = view.State().Pack(*row);
        TrackKeep keep = pack.Keep;
        keep[LevelIndex(out.Level)][out.Index] = false;
        // The pack's current NamesIn is passed back unchanged; only the keep flags change.
        view.SetChoice(*row, std::move(keep), pack.NamesIn);
    }
    view.SetArrangement(m_arrangement);
}

} // namespace trackmint

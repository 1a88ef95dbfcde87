/*
 * Turns the packs held by a CollectionState into what the main window shows and does: rows with
 * tool tips, totals worked out when first asked for, and list edits whose new order comes from the
 * pure helpers MoveRows, DropRows and RowAfterDelete and is handed to CollectionState::Reorder.
 * Update only drops the cached totals, so the next Totals call works them out again. Background
 * Adds and jobs go to a PackReader. m_ordered counts those requests, m_taken counts the ones
 * TakeRead has finished, and Reading is true while the two differ. An action deferred while
 * reading waits in m_pending until the TakeRead that finds reading over.
 */
#include "view/PacksView.h"

#include "format/PackFolder.h"
#include "runtime/Folders.h"
#include "runtime/ShownText.h"
#include "runtime/Utf8.h"
#include "view/JobView.h"
#include "view/PackReader.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace trackmint {

namespace {

// How many packs the window lists at a time; the rest come next time.
constexpr size_t TakenPacks = 256;

// Normalises a row selection: sorted ascending, duplicates removed, and rows at or past count
// dropped, so callers may index with each row. For example {5, 2, 2, 9} with count 6 gives {2, 5};
// an empty input or a count of 0 gives an empty result.
std::vector<size_t> SortedRows(std::vector<size_t> rows, size_t count)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [count](size_t row) { return row >= count; }),
        rows.end());
    return rows;
}

} // namespace

// Valid UTF-8 only goes through the escaping. Otherwise each byte that Utf8SequenceLength cannot
// place in a sequence becomes one replacement character, and the escaping still runs on the
// result.
std::string ShownPathOf(const std::string& path)
{
    // Characters that turn text around or hide are shown, not obeyed.
    if (IsUtf8(path))
        return EscapeHiddenCharacters(path);
    std::string shown;
    for (size_t at = 0; at < path.size();) {
        const size_t length = Utf8SequenceLength(path, at);
        // A length of 0 marks a byte that starts no valid sequence: it is replaced on its own and
        // the scan resumes at the next byte, so one bad byte never swallows the valid text after
        // it.
        if (length == 0) {
            shown += "\xEF\xBF\xBD";
            ++at;
        } else {
            shown.append(path, at, length);
            at += length;
        }
    }
    return EscapeHiddenCharacters(shown);
}

std::string FileNameOf(const std::string& path)
{
#ifdef _WIN32
    // On Windows both separators count; elsewhere only '/' does. A path with no separator is
    // returned whole, and one ending in a separator gives an empty name.
    const size_t slash = path.find_last_of("\\/");
#else
    const size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A flag per row travels with its row in each swap. Moving up with count 5 and {1, 2} selected,
// row 1 swaps with row 0, then row 2 meets the unselected row 0 and swaps too. That gives Order
// [1, 2, 0, 3, 4] and Selection {0, 1}, so a block moves as one. A step of 0 keeps the identity
// order and returns the normalised selection.
Reordering MoveRows(size_t count, const std::vector<size_t>& selected, int step)
{
    const std::vector<size_t> rows = SortedRows(selected, count);
    std::vector<bool> isSelected(count, false);
    for (size_t row : rows)
        isSelected[row] = true;
    Reordering result;
    for (size_t at = 0; at < count; ++at)
        result.Order.push_back(at);
    const auto swapAt = [&](size_t upper) {
        std::swap(result.Order[upper], result.Order[upper + 1]);
        // Elements of std::vector<bool> are proxies, so its static swap is what exchanges the two
        // flags.
        std::vector<bool>::swap(isSelected[upper], isSelected[upper + 1]);
    };
    // Each selected row passes its unselected neighbour; one at the end, or
    // behind another selected one that cannot move, stays.
    if (step < 0) {
        // Scanning from the top moves the passed unselected row down one place, where the next
        // selected row meets it in turn.
        for (size_t at = 1; at < count; ++at)
            if (isSelected[at] && !isSelected[at - 1])
                swapAt(at - 1);
    } else if (step > 0) {
        // at-- > 1 visits count - 1 down to 1 without wrapping the unsigned counter; scanning from
        // the bottom mirrors the upward case so a selected block moves down together.
        for (size_t at = count; at-- > 1;)
            if (isSelected[at - 1] && !isSelected[at])
                swapAt(at - 1);
    }
    for (size_t at = 0; at < count; ++at)
        if (isSelected[at])
            result.Selection.push_back(at);
    return result;
}

// Unselected rows keep their relative order, and the selected ones are inserted as a block, in
// ascending row order, where before stood. With count 5, {3, 1} selected and before 1, the result
// is Order [0, 1, 3, 2, 4] and Selection {1, 2}. When before is itself selected, the block goes
// where that row stood.
Reordering DropRows(size_t count, const std::vector<size_t>& selected, size_t before)
{
    const std::vector<size_t> rows = SortedRows(selected, count);
    std::vector<bool> isSelected(count, false);
    for (size_t row : rows)
        isSelected[row] = true;
    Reordering result;
    // Clamping makes any before past the end mean the end; the loop runs through at == count so
    // the block can still be placed last.
    before = std::min(before, count);
    for (size_t at = 0; at <= count; ++at) {
        if (at == before) {
            for (size_t row : rows) {
                result.Selection.push_back(result.Order.size());
                result.Order.push_back(row);
            }
        }
        if (at < count && !isSelected[at])
            result.Order.push_back(at);
    }
    return result;
}

// With count 6 and {1, 4} deleted, four rows remain and row 5, which followed row 4, lands at 5 +
// 1 - 2 = 3. With {4, 5} deleted the same sum gives 4, past the last remaining row, so the min
// picks 3. Nothing is returned when every row goes or when none does.
std::optional<size_t> RowAfterDelete(size_t count, const std::vector<size_t>& deleted)
{
    const std::vector<size_t> rows = SortedRows(deleted, count);
    const size_t left = count - rows.size();
    if (left == 0)
        return std::nullopt;
    if (rows.empty())
        return std::nullopt;
    // The row that followed the last one deleted now stands where the
    // deleted rows before it no longer are.
    const size_t next = rows.back() + 1 - rows.size();
    return std::min(next, left - 1);
}

PacksView::PacksView(CollectionState& state, const Translator& tr) : m_state(state), m_tr(tr)
{
    Update();
}

PacksView::~PacksView() = default;

void PacksView::Update()
{
    // Only invalidates: the next Totals call works them out, so several changes in a row cost one
    // computation.
    m_totals.reset();
}

// m_totals is mutable so a const call can fill the cache; the returned reference lasts until the
// next Update resets it.
const ShownTotals& PacksView::Totals() const
{
    if (!m_totals)
        m_totals = m_state.Totals();
    return *m_totals;
}

// The row is built from the state: the shown path plus a plural left-out note, a mark in which
// damage outranks a change, and tool-tip lines for the path, each level, the size, each problem
// and the changed note.
PackRow PacksView::Row(size_t row) const
{
    const ListedPack& listed = m_state.Pack(row);
    const size_t leftOut = m_state.LeftOut(row);
    PackRow shown;
    shown.Text = listed.ShownPath;
    if (leftOut > 0)
        shown.Text += ' ' + m_tr.Plural(Texts::LeftOut, static_cast<int64_t>(leftOut));
    const bool changed = m_changed.count(listed.Id) > 0;
    shown.Mark = !listed.Problems().empty() ? PackMark::Damaged
                 : changed                  ? PackMark::Changed
                                            : PackMark::None;
    // The list is narrow: the tool tip starts with the whole path.
    shown.ToolTip.push_back(listed.ShownPath);
    const PackHeader& header = listed.Tracks->Header;
    const LevelCounts kept = m_state.KeptCounts(row);
    for (TrackLevel level : TrackLevels) {
        const size_t l = LevelIndex(level);
        // For each level, the header's count when nothing is left out; otherwise OneOfOther filled
        // with the kept tracks as %1 and the header's entry count as %2.
        shown.ToolTip.push_back(LevelCaptionText(m_tr, level) +
                                (leftOut == 0
                                     ? std::to_string(header.Counts[l])
                                     : FormatText(m_tr.Translate(Texts::OneOfOther),
                                                  {std::to_string(TracksOf(kept[l])),
                                                   std::to_string(header.EntryCount(level))})));
    }
    shown.ToolTip.push_back(m_tr.Translate(Texts::Size) + SizeText(m_tr, listed.Tracks->FileSize));
    for (const PackProblem& problem : listed.Problems())
        shown.ToolTip.push_back(
            FormatText(m_tr.Translate(Texts::DamagedLine), {ProblemText(m_tr, problem)}));
    if (changed)
        shown.ToolTip.push_back(m_tr.Translate(Texts::ChangedLine));
    return shown;
}

// ReadAddPaths calls back once per pack read. Each pack is appended to the end of the state, so
// its row is Count() - 1 right after the add, and Rows follows reading order.
AddReport PacksView::Add(const std::vector<std::string>& paths, AddFrom from,
                         const std::vector<std::string>& refused)
{
    AddReport report;
    const AddRead read = ReadAddPaths(paths, from, refused, m_tr, [&](PackTracks tracks) {
        const std::string shown = ShownPathOf(tracks.Path);
        m_state.Add(std::move(tracks), shown);
        report.Rows.push_back(m_state.Count() - 1);
    });
    // TellAdd turns what could not be read or was refused into the report's error and notice.
    TellAdd(read, m_tr, report);
    if (!report.Rows.empty())
        Update();
    return report;
}

// Any previous worker is stopped first, which also counts outstanding requests as taken, so the
// new reader starts with Reading false.
void PacksView::StartReading(std::function<void()> ready)
{
    StopReading();
    m_reader = std::make_unique<PackReader>(m_tr, std::move(ready));
}

void PacksView::StopReading()
{
    m_reader.reset();
    // Counting every ordered request as taken makes Reading false. Requests the destroyed reader
    // never finished are forgotten, and so is the deferred action.
    m_taken = m_ordered;
    m_pending.reset();
}

void PacksView::AddLater(std::vector<std::string> paths, AddFrom from,
                         std::vector<std::string> refused)
{
    // Without StartReading, nothing calls: the taker asks TakeRead itself.
    if (!m_reader)
        m_reader = std::make_unique<PackReader>(m_tr, nullptr);
    // Each request raises m_ordered. TakeRead raises m_taken when a job is opened or an Add
    // reports its end, so the two meet once all are done.
    ++m_ordered;
    m_reader->Add(std::move(paths), from, std::move(refused));
}

// Shares the reader's queue with AddLater, so the job is opened in order after the Adds asked for
// before it.
void PacksView::OpenJobLater(std::string path)
{
    if (!m_reader)
        m_reader = std::make_unique<PackReader>(m_tr, nullptr);
    ++m_ordered;
    m_reader->OpenJob(std::move(path));
}

ReadProgress PacksView::TakeRead()
{
    ReadProgress progress;
    if (!m_reader || !Reading())
        return progress;
    // A few batches at a time: the window paints between them.
    for (PacksRead& read : m_reader->Take(TakenPacks)) {
        // A job entry counts as one finished request whether or not it opens; on an error only the
        // message is passed on.
        if (read.Job) {
            ++m_taken;
            JobOpenReport opened = OpenListJob(*this, std::move(*read.Job));
            if (opened.Error) {
                progress.Messages.push_back(std::move(*opened.Error));
                continue;
            }
            progress.Relisted = true;
            // Rows appended earlier in this call belonged to the list the job replaced, so they
            // are dropped and Relisted tells the window to rebuild.
            progress.Rows.clear();
            if (opened.Missing)
                progress.Messages.push_back(std::move(*opened.Missing));
            continue;
        }
        for (PackTracks& tracks : read.Packs) {
            const std::string shown = ShownPathOf(tracks.Path);
            m_state.Add(std::move(tracks), shown);
            progress.Rows.push_back(m_state.Count() - 1);
        }
        // Ended marks the last batch of one Add. Only then is that request counted as taken and
        // its messages added, error before notice.
        if (read.Ended) {
            ++m_taken;
            AddReport report;
            TellAdd(*read.Ended, m_tr, report);
            if (report.Error)
                progress.Messages.push_back(std::move(*report.Error));
            if (report.Notice)
                progress.Messages.push_back(std::move(*report.Notice));
        }
    }
    if (!progress.Rows.empty())
        Update();
    if (!Reading()) {
        progress.Done = true;
        // std::exchange empties m_pending as it reads it, so the deferred action is handed out by
        // the first TakeRead that finds reading over, and never again.
        if (const std::optional<Pending> pending = std::exchange(m_pending, std::nullopt)) {
            // A pack deleted meanwhile has no Tracks window to open.
            const std::optional<size_t> row = m_state.IndexOf(pending->Pack);
            // Actions other than Tracks need no pack and go out with row 0; a Tracks action is
            // dropped when IndexOf no longer finds its pack.
            if (pending->Action != ListAction::Tracks || row)
                progress.Due = DueAction{pending->Action, row.value_or(0)};
        }
    }
    return progress;
}

std::string PacksView::ReadingText() const
{
    return Reading() ? m_tr.Translate(Texts::ReadingPacks) : std::string();
}

// Tracks keeps the pack's id rather than its row, because rows can be moved or deleted while
// reading goes on and TakeRead looks the id up again. An out-of-range row keeps a default id.
bool PacksView::Defer(ListAction action, size_t row)
{
    if (!Reading())
        return false;
    const PackId pack =
        action == ListAction::Tracks && row < RowCount() ? m_state.Pack(row).Id : PackId{};
    m_pending = Pending{action, pack};
    return true;
}

std::optional<size_t> PacksView::Delete(const std::vector<size_t>& rows)
{
    // Out-of-range and repeated rows are ignored; the next row is worked out on the list before
    // anything is removed.
    const std::vector<size_t> sorted = SortedRows(rows, RowCount());
    if (sorted.empty())
        return std::nullopt;
    const std::optional<size_t> next = RowAfterDelete(RowCount(), sorted);
    // Removing from the highest row down keeps the lower entries of sorted pointing at the same
    // packs; each removed pack's changed mark goes with it.
    for (auto row = sorted.rbegin(); row != sorted.rend(); ++row) {
        m_changed.erase(m_state.Pack(*row).Id);
        m_state.Remove(*row);
    }
    Update();
    return next;
}

std::vector<size_t> PacksView::Move(const std::vector<size_t>& rows, int step)
{
    // Order gives the old row for each new place, as Reorder takes it; the returned rows are where
    // the selection now stands.
    Reordering moved = MoveRows(RowCount(), rows, step);
    m_state.Reorder(moved.Order);
    return moved.Selection;
}

std::vector<size_t> PacksView::Drop(const std::vector<size_t>& rows, size_t before)
{
    Reordering dropped = DropRows(RowCount(), rows, before);
    m_state.Reorder(dropped.Order);
    return dropped.Selection;
}

// Names are set before the choice; the totals are invalidated only when SetChoice reports that the
// choice changed.
void PacksView::SetChoice(size_t row, TrackKeep keep, const std::string& page)
{
    m_state.SetNamesIn(row, page);
    if (m_state.SetChoice(row, std::move(keep)))
        Update();
}

void PacksView::Relisted(const std::vector<size_t>& changed)
{
    // The changed marks are replaced, not added to; rows past the list's end are dropped by
    // SortedRows.
    m_changed.clear();
    for (size_t row : SortedRows(changed, m_state.Count()))
        m_changed.insert(m_state.Pack(row).Id);
    Update();
}

void PacksView::SetArrangement(TrackArrangement arrangement)
{
    m_state.SetArrangement(std::move(arrangement));
    Update();
}

void PacksView::SetLeaveOutRepeats(bool leaveOut)
{
    m_state.SetLeaveOutRepeats(leaveOut);
    Update();
}

// A pack whose stamp is unchanged is skipped, and a changed one is read whole. When its choice
// left tracks out and no longer fits the new header, the row goes into m_dropped. m_dropped is
// cleared first, so it covers this call only.
std::vector<size_t> PacksView::ReadAgain()
{
    std::vector<size_t> changed;
    m_dropped.clear();
    for (size_t row = 0; row < RowCount(); ++row) {
        const ListedPack& listed = m_state.Pack(row);
        try {
            if (InputFile(listed.Tracks->Path).Stamp() == listed.Tracks->Stamp)
                continue;
            PackTracks tracks = ReadPackTracks(listed.Tracks->Path);
            if (m_state.LeftOut(row) > 0 && !KeepFits(listed.Keep, tracks.Header))
                m_dropped.push_back(row);
            m_state.Refresh(row, std::move(tracks));
        } catch (const IoError&) {
            // Gone or unreadable: it stays as it was read, and the merge
            // names it when it fails on it.
        }
        // Also reached after an IoError, so a pack that became unreadable is still marked and
        // returned as changed.
        m_changed.insert(listed.Id);
        changed.push_back(row);
    }
    if (!changed.empty())
        Update();
    return changed;
}

std::optional<ViewMessage> PacksView::DroppedChoiceMessage() const
{
    // Rows may have been deleted since ReadAgain, so the first dropped row is checked against the
    // current count.
    if (m_dropped.empty() || m_dropped.front() >= RowCount())
        return std::nullopt;
    return ViewMessage{ViewMessage::Kind::Error, m_tr.Translate(Texts::PackChanged),
                       m_state.Pack(m_dropped.front()).ShownPath};
}

// Unlike the whole-list ReadAgain, this reads the pack in full before comparing stamps, and any
// IoError is left to the caller.
bool PacksView::ReadAgain(size_t row)
{
    const ListedPack& listed = m_state.Pack(row);
    PackTracks tracks = ReadPackTracks(listed.Tracks->Path);
    if (tracks.Stamp == listed.Tracks->Stamp)
        return false;
    m_state.Refresh(row, std::move(tracks));
    m_changed.insert(m_state.Pack(row).Id);
    Update();
    return true;
}

std::optional<ViewMessage> PacksView::ChangedMessage(const std::vector<size_t>& rows) const
{
    if (rows.empty())
        return std::nullopt;
    std::vector<std::string> paths;
    // Rows past the end are skipped, and the plural counts only the paths actually named.
    for (size_t row : rows)
        if (row < RowCount())
            paths.push_back(m_state.Pack(row).ShownPath);
    return ViewMessage{ViewMessage::Kind::Notice,
                       m_tr.Plural(Texts::PacksChanged, static_cast<int64_t>(paths.size())),
                       JoinLines(paths)};
}

// Each kept damage gets the text of its first problem that blocks a merge; when none does, Problem
// stays empty.
std::vector<DamagedTrack> PacksView::KeptDamagedTracks() const
{
    std::vector<DamagedTrack> damaged;
    for (const KeptDamage& kept : m_state.KeptDamages()) {
        DamagedTrack track{kept.Pack, kept.Track, {}};
        for (const PackProblem& problem :
             m_state.ProblemsAt(kept.Pack, kept.Track.Level, kept.Track.Index))
            if (BlocksMerge(problem)) {
                track.Problem = ProblemText(m_tr, problem);
                break;
            }
        damaged.push_back(std::move(track));
    }
    return damaged;
}

std::optional<ViewMessage> PacksView::KeptDamageMessage() const
{
    const std::vector<DamagedTrack> damaged = KeptDamagedTracks();
    if (damaged.empty())
        return std::nullopt;
    std::vector<std::string> lines;
    lines.reserve(damaged.size());
    for (const DamagedTrack& track : damaged)
        lines.push_back(FormatText(m_tr.Translate(Texts::DamagedTrackLine),
                                   {m_state.Pack(track.Pack).ShownPath, track.Problem}));
    return ViewMessage{ViewMessage::Kind::Error,
                       m_tr.Plural(Texts::KeptDamaged, static_cast<int64_t>(damaged.size())),
                       JoinLines(lines)};
}

void PacksView::LeaveOutKeptDamage()
{
    bool any = false;
    // The call comes before || so LeaveOutDamaged runs for every row, even after an earlier row
    // has left something out.
    for (size_t row = 0; row < RowCount(); ++row)
        any = m_state.LeaveOutDamaged(row) > 0 || any;
    if (any)
        Update();
}

// Keep is copied only for packs with tracks left out; a pack keeping everything goes with a
// default Keep. The order and the repeat setting come from the state, as the totals use them.
MergeRequest PacksView::Request(std::string output) const
{
    MergeRequest request;
    request.LeaveOutRepeats = m_state.LeaveOutRepeats();
    request.Output = std::move(output);
    for (size_t row = 0; row < RowCount(); ++row) {
        const ListedPack& listed = m_state.Pack(row);
        MergeRequest::Pack pack{listed.Tracks->Path, listed.ShownPath, listed.Tracks->Stamp, {}};
        if (m_state.LeftOut(row) > 0)
            pack.Keep = listed.Keep;
        request.Packs.push_back(std::move(pack));
    }
    request.Order = m_state.Choice().Order;
    return request;
}

std::vector<HashRequest> PacksView::TakeHashRequests()
{
    if (Reading())
        return {};
    return m_state.TakeHashRequests();
}

bool PacksView::TakeHashes(PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes)
{
    if (!m_state.TakeHashes(pack, stamp, std::move(hashes)))
        return false;
    // Hashes change only the repeats, which count only when left out.
    if (!m_state.LeaveOutRepeats())
        return false;
    // Only this path can change the totals, so only here are they invalidated and true returned.
    Update();
    return true;
}

} // namespace trackmint

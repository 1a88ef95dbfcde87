#pragma once

#include "format/PackCheck.h"
#include "state/CollectionState.h"
#include "view/MergeRequest.h"
#include "view/Texts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace trackmint {

// What the icon of a pack's row stands for.
enum class PackMark {
    None,
    Damaged, // the check found problems in it
    Changed, // its file changed on disk since it was read, and it is read again
};

// One row of the main window's list, as shown.
struct PackRow
{
    std::string Text; // the path, and " (N left out)" when tracks are left out
    PackMark Mark = PackMark::None;
    std::vector<std::string> ToolTip; // its lines, the full path first
};

// A box to show: an error or a notice, its text and the detail below it.
struct ViewMessage
{
    enum class Kind { Error, Notice };
    Kind Type = Kind::Error;
    std::string Text;
    std::string Detail;
};

// Where the paths given to Add come from; each way has its rule.
enum class AddFrom {
    Chosen,  // chosen together in Add's dialog: listed in natural order
    Dropped, // dropped on the list: files must be named as packs are
    Named,   // on the command line: a file is read whatever its name
};

// What Add did.
struct AddReport
{
    std::vector<size_t> Rows;          // the rows listed, in order
    std::optional<ViewMessage> Error;  // what could not be read
    std::optional<ViewMessage> Notice; // what was left out unread
};

// What needs the whole list, and waits while packs are still being read.
enum class ListAction {
    Browse,      // the save dialog, then the merge
    Tracks,      // the Tracks window of a pack
    Arrange,     // the Arrange window
    SaveList,    // "Save list..."
    CommandLine, // "Show command line..."
};

// An action that waited, due now that every pack is listed.
struct DueAction
{
    ListAction Action = ListAction::Browse;
    size_t Row = 0; // of the pack, for Tracks
};

// What the window takes of the reading since it last took.
struct ReadProgress
{
    bool Relisted = false;             // a job replaced the list: every row is new
    std::vector<size_t> Rows;          // the rows appended, in order
    std::vector<ViewMessage> Messages; // each finished Add's error, then its notice
    bool Done = false;                 // every pack asked for is listed now
    std::optional<DueAction> Due;      // what waited for it
};

class PackReader;

// A kept track that a merge cannot take, as Browse names it.
struct DamagedTrack
{
    size_t Pack = 0; // its row
    TrackAt Track;
    std::string Problem; // "hard 2: The track's data ..."

    bool operator==(const DamagedTrack&) const = default;
};

// The main window's view of the listed packs, beneath every window: the
// rows of the list, the totals, the rules for adding, moving and deleting,
// the fresh reading before a merge and the merge's request. Its texts are
// composed through the translator. Used from the window thread only; every
// answer is worked out once per change, not once per question.
class PacksView
{
public:
    // state and tr must outlive the view.
    PacksView(CollectionState& state, const Translator& tr);
    ~PacksView();
    PacksView(const PacksView&) = delete;
    PacksView& operator=(const PacksView&) = delete;

    CollectionState& State() { return m_state; }
    const CollectionState& State() const { return m_state; }

    size_t RowCount() const { return m_state.Count(); }
    // The row of a listed pack.
    PackRow Row(size_t row) const;
    // The totals as shown, and as the merge writes them; worked out once
    // after each change, when first asked for.
    const ShownTotals& Totals() const;

    // Lists the packs at paths (bytes, as the system names files), folders
    // giving the packs directly inside them (format/PackFolder); what cannot
    // be read is left out and told in one message. refused is what the shell
    // could not take as a path (shown as given), told with what is left out.
    AddReport Add(const std::vector<std::string>& paths, AddFrom from,
                  const std::vector<std::string>& refused = {});
    // The windows' Add: the same reading on the view's worker, in the order
    // asked, one Add after the other; the rows come through TakeRead. ready
    // is called when there is something to take, on the worker's thread or
    // in TakeRead when it leaves some; the window then calls TakeRead on its
    // own thread, once per call. StopReading stops the worker
    // and waits for it, dropping what is unread; a window calls it before it
    // goes, and the view does when it goes.
    void StartReading(std::function<void()> ready);
    void StopReading();
    void AddLater(std::vector<std::string> paths, AddFrom from,
                  std::vector<std::string> refused = {});
    // Replaces the list by the job at path once the Adds before it are done,
    // as OpenListJob does; its boxes come through TakeRead.
    void OpenJobLater(std::string path);
    // Lists what the worker has read since the last call, a few hundred
    // packs at most: rows are appended at the end, whatever was moved or
    // deleted meanwhile.
    ReadProgress TakeRead();
    // Whether packs asked for are still being read.
    bool Reading() const { return m_taken < m_ordered; }
    // "Reading packs..." while they are, otherwise empty.
    std::string ReadingText() const;
    // While reading, keeps action (of the pack at row, for Tracks) for when
    // every pack is listed, replacing one kept before; true then, and the
    // window does nothing yet. False when the list is complete.
    bool Defer(ListAction action, size_t row = 0);

    // Takes the rows out; the row to select next: the one after the last
    // deleted, or the last row, or none when the list is empty.
    std::optional<size_t> Delete(const std::vector<size_t>& rows);
    // Moves each selected row one place up (step -1) or down (step 1), past
    // the unselected neighbour on that side; a selected row at the end stays.
    // The rows the selection stands at afterwards.
    std::vector<size_t> Move(const std::vector<size_t>& rows, int step);
    // Moves the selected rows, in their order, to stand before row before
    // (RowCount() for the end), counted as the list stands before the drop.
    // The rows the selection stands at afterwards.
    std::vector<size_t> Drop(const std::vector<size_t>& rows, size_t before);

    // Keeps what keep keeps of the pack at row, and shows its names in page
    // (empty for the system's); as the Tracks window's Ok gives them.
    void SetChoice(size_t row, TrackKeep keep, const std::string& page);
    void SetLeaveOutRepeats(bool leaveOut);
    // Takes the arrangement of the merge, as the Arrange window's Ok gives it.
    void SetArrangement(TrackArrangement arrangement);

    // Reads every listed pack's stamp again, and the pack itself where it has
    // changed: its row, the totals and its choice (kept where it still fits)
    // follow. The rows that changed, in order.
    std::vector<size_t> ReadAgain();
    // The rows of the last ReadAgain whose tracks left out no longer fit the
    // pack as it is now: every track is kept again, and the choice must be
    // made anew.
    const std::vector<size_t>& ChoicesDropped() const { return m_dropped; }
    // "The pack has changed since its tracks were chosen...", naming the
    // first of them; nothing when every choice held.
    std::optional<ViewMessage> DroppedChoiceMessage() const;
    // Reads the pack at row again when its file has changed, as the Tracks
    // window does before it opens; true then. Raises IoError when it cannot
    // be read.
    bool ReadAgain(size_t row);
    // "N packs have changed on disk ...", naming them; nothing when none did.
    std::optional<ViewMessage> ChangedMessage(const std::vector<size_t>& rows) const;

    // The kept tracks that a merge cannot take, in the order the merge meets
    // them: level by level, pack by pack, track by track.
    std::vector<DamagedTrack> KeptDamagedTracks() const;
    // The box that names every one of them; nothing when none is kept.
    std::optional<ViewMessage> KeptDamageMessage() const;
    // Leaves out every kept damaged track of every pack.
    void LeaveOutKeptDamage();

    // What a merge into output writes: the packs with their stamps and
    // choices, as the totals show them.
    MergeRequest Request(std::string output) const;

    // The packs the hash workers are to read (see
    // CollectionState::TakeHashRequests): none while packs are still being
    // read, so that the two do not read side by side.
    std::vector<HashRequest> TakeHashRequests();
    // Hands the hashes of a pack back (see CollectionState::TakeHashes);
    // true when the totals may have changed.
    bool TakeHashes(PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes);

    // The list was made anew beneath the view (a job opened): the rows
    // given are shown as changed, and the totals worked out again.
    void Relisted(const std::vector<size_t>& changed);

    const Translator& Texts() const { return m_tr; }

private:
    void Update();

    CollectionState& m_state;
    const Translator& m_tr;
    mutable std::optional<ShownTotals> m_totals;
    std::set<PackId> m_changed; // read again since they were listed
    std::vector<size_t> m_dropped;
    std::unique_ptr<PackReader> m_reader;
    uint64_t m_ordered = 0; // Adds and jobs asked of the worker
    uint64_t m_taken = 0;   // of them, taken whole
    struct Pending
    {
        ListAction Action;
        PackId Pack;
    };
    std::optional<Pending> m_pending;
};

// The pure rules beneath Move, Drop and Delete, on a list of count rows:
// the new order (old row per new place) and where the selection lands.
struct Reordering
{
    std::vector<size_t> Order;
    std::vector<size_t> Selection;
};
Reordering MoveRows(size_t count, const std::vector<size_t>& selected, int step);
Reordering DropRows(size_t count, const std::vector<size_t>& selected, size_t before);
std::optional<size_t> RowAfterDelete(size_t count, const std::vector<size_t>& deleted);

// The path as shown: the bytes when they are UTF-8, otherwise with each
// byte that is not shown as U+FFFD.
std::string ShownPathOf(const std::string& path);
// The name after the last separator.
std::string FileNameOf(const std::string& path);

} // namespace trackmint

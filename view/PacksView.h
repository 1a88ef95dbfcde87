#pragma once

#include "format/PackCheck.h"
#include "state/CollectionState.h"
#include "view/MergeRequest.h"
#include "view/Texts.h"

#include <cstddef>
#include <cstdint>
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

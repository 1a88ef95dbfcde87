#pragma once

#include "state/CollectionState.h"
#include "state/TrackArrangement.h"
#include "view/Texts.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {

class PacksView;

// The texts of the Arrange window that the view composes.
namespace ArrangeTexts {
inline constexpr Text Title{"ArrangeTitle", "trackmint::ArrangeWindow", "Arrange the merged pack"};
inline constexpr Text ListOrder{"ArrangeListOrder", "trackmint::ArrangeWindow",
                                "In list order: every track follows the order of the packs."};
inline constexpr Text Moved{"ArrangeMoved", "trackmint::ArrangeWindow",
                            "Moved by hand: %1. They keep their place; the others follow the "
                            "order of the packs."};
inline constexpr Text Renamed{"ArrangeRenamed", "trackmint::ArrangeWindow", "Renamed: %1."};
inline constexpr Text MovedMark{"ArrangeMovedMark", "trackmint::ArrangeWindow",
                                "Moved by hand: keeps its place when packs move"};
inline constexpr Text RenamedMark{"ArrangeRenamedMark", "trackmint::ArrangeWindow",
                                  "Renamed; its own name: %1"};
inline constexpr Text From{"ArrangeFrom", "trackmint::ArrangeWindow", "%1, %2 track %3"};
inline constexpr Text CannotHold{"ArrangeCannotHold", "trackmint::ArrangeWindow",
                                 "The name cannot be written in the page of its pack (%1), "
                                 "which has no %2."};
inline constexpr Text LevelCount{"ArrangeLevelCount", "trackmint::ArrangeWindow", "%1 (%2)"};
} // namespace ArrangeTexts

// One track of the Arrange window's lists.
struct ArrangeRow
{
    std::string Name;    // as written, decoded in its pack's page
    std::string Pack;    // its pack's file name
    std::string ToolTip; // where it comes from, and why it stands where it does
    bool Moved = false;
    bool Renamed = false;
};

// The Arrange window's view: a copy of the list's arrangement, edited by hand
// and given back with Ok (Apply), with the rows and texts of its three lists.
class ArrangeView
{
public:
    ArrangeView(const CollectionState& state, const Translator& tr);

    std::string Title() const;
    // Which rules hold: the list's order, or how many tracks keep a place
    // of their own; and how many are renamed.
    std::string RuleText() const;
    // "Easy (12)".
    std::string LevelText(TrackLevel level) const;

    size_t Count(TrackLevel level) const { return m_arrangement.Tracks(level).size(); }
    ArrangeRow Row(TrackLevel level, size_t row) const;
    // The name as the user edits it.
    std::string EditText(TrackLevel level, size_t row) const;

    // As TrackArrangement's; the rows the tracks stand at afterwards.
    std::vector<size_t> MoveTo(TrackLevel from, const std::vector<size_t>& rows, TrackLevel to,
                               size_t before);
    std::vector<size_t> MoveBy(TrackLevel level, const std::vector<size_t>& rows, int step);
    // Leaves the tracks out of the merge, as the Tracks window would.
    void LeaveOut(TrackLevel level, const std::vector<size_t>& rows);
    // Back to the list's own order and names, the tracks left out here
    // staying out.
    void Reset();
    // Gives the track the name text (UTF-8), written in its pack's page; its
    // own name again when text is it. The message naming the characters the
    // page lacks when it cannot, and the name stays as it was.
    std::optional<std::string> Rename(TrackLevel level, size_t row, const std::string& text);

    // Ok: the tracks left out leave their packs' choices, and the
    // arrangement becomes the list's.
    void Apply(PacksView& view) const;

private:
    const ListedPack& PackOf(const ArrangementEntry& entry) const;
    std::string OwnName(const ArrangementEntry& entry) const;
    std::string Decoded(const ArrangementEntry& entry, std::string_view bytes) const;

    const CollectionState& m_state;
    const Translator& m_tr;
    TrackArrangement m_arrangement;
    std::vector<ArrangementEntry> m_leftOut;
};

} // namespace trackmint

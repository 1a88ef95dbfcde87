#pragma once

#include "view/ArrangeView.h"
#include "win32/Window.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {

class DialogProvider;
class TextTable;

// The modal "Arrange the merged pack" window over an ArrangeView: a virtual
// list for each of the easy, medium and hard levels in the order written,
// moved by drag and drop, the menu or the keys, renamed in place. Its edits
// stay in the view, which the caller applies only after "Ok".
class ArrangeWindow : public DialogWindow
{
public:
    enum Column { NameColumn, PackColumn };
    enum MenuItem : UINT {
        MenuMoveToEasy = 1,
        MenuMoveToMedium,
        MenuMoveToHard,
        MenuMoveUp,
        MenuMoveDown,
        MenuRename,
        MenuLeaveOut
    };

    // texts, view and dialogs must outlive the window.
    ArrangeWindow(const TextTable& texts, ArrangeView& view, DialogProvider& dialogs);

    // True when the user closed it with "Ok".
    bool ShowModal(HWND owner);

    HWND List(TrackLevel level) const;
    // A list's context menu, and what it does; for the tests too.
    MenuHandle Menu(TrackLevel level) const;
    void MenuChosen(TrackLevel level, UINT item);
    // Moves the selected tracks of from to stand before row before of to.
    void Drop(TrackLevel from, TrackLevel to, size_t before);
    void MoveSelection(TrackLevel level, int step);
    void LeaveOutSelection(TrackLevel level);
    // Edits the name of the current track in place.
    void RenameCurrent(TrackLevel level);
    void Reset();

    // Called once the window is up, with it; tests drive it from here.
    std::function<void(HWND)> Shown;

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void InitDialog();
    // Shows every list as the view has it, then selects rows of level.
    void ShowLists(TrackLevel level, const std::vector<size_t>& selected);
    std::vector<size_t> SelectedRows(TrackLevel level) const;
    std::optional<TrackLevel> LevelOf(HWND list) const;
    INT_PTR Notify(TrackLevel level, NMHDR& header);
    void ShowMenu(TrackLevel level, LPARAM at);
    // A drag of from's selected tracks let go at at, in the window's pixels.
    void EndDrag(TrackLevel from, POINT at);
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    LRESULT ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    const TextTable& m_texts;
    ArrangeView& m_view;
    DialogProvider& m_dialogs;
    // Moved by hand in bold, renamed in italics, both in both.
    std::array<FontHandle, 3> m_marked;
    // What a list was last handed, alive until it asks again.
    std::wstring m_cell;
    std::wstring m_tip;
    // The level whose tracks are being dragged.
    std::optional<TrackLevel> m_dragging;
    // What the view said of the last name typed, told once the editor has
    // closed.
    std::optional<std::string> m_refused;
};

} // namespace trackmint

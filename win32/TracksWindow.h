#pragma once

#include "runtime/CodePage.h"
#include "state/CollectionState.h"
#include "state/PackTracks.h"
#include "win32/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace trackmint {

class TextTable;

// What the Tracks window shows of one listed pack besides its tracks.
struct TracksView
{
    std::wstring FileName;
    TrackKeep Keep;
    // Its repeats across the list, and its place and the file names there.
    ListRepeats Repeats;
    size_t Pack = 0;
    std::vector<std::wstring> PackNames;
    bool LeaveOutRepeats = false;
    // As CodePage::Names() spells it, or empty for the system's.
    std::string NamesIn;
};

// The modal "Tracks of FILE" window: the tracks of one pack, a row each in
// file order, with the choice of which go into the merge as the check box of
// each row. Its choice is kept only through "Ok".
class TracksWindow : public DialogWindow
{
public:
    enum Column { LevelColumn, NumberColumn, NameColumn, SizeColumn };
    enum MenuItem : UINT { MenuKeep = 1, MenuLeaveOut, MenuKeepAll, MenuLeaveOutAll };

    // tracks must outlive the window.
    TracksWindow(const TextTable& texts, const PackTracks& tracks, TracksView view);

    // True when the user closed it with "Ok".
    bool ShowModal(HWND owner);
    const TrackKeep& Keep() const { return m_view.Keep; }
    // The page chosen in "Names in:", as TracksView has it.
    std::string NamesIn() const;

    // The list's context menu, and what it does; for the tests too.
    MenuHandle Menu() const;
    void MenuChosen(UINT item);

    // Called once the window is up, with it; tests drive it from here.
    std::function<void(HWND)> Shown;

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Row
    {
        TrackLevel Level;
        size_t Index;
    };

    void InitDialog();
    // Lists the rows whose name holds the text of "Find:", in the page chosen.
    void Fill();
    void ShowChecks();
    void ShowKeeping();
    void Layout();
    bool RowKept(size_t row) const;
    bool Damaged(size_t row) const;
    std::vector<size_t> SelectedRows() const;
    // Every row of rows takes keep.
    void SetKept(const std::vector<size_t>& rows, bool keep);
    std::wstring TipOf(size_t row) const;
    const std::optional<ListedTrack>& RepeatOf(size_t row) const;
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    LRESULT ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    const TextTable& m_texts;
    const PackTracks& m_tracks;
    TracksView m_view;
    std::vector<Row> m_rows;
    // The rows listed, by place in the list.
    std::vector<size_t> m_shown;
    size_t m_damaged = 0;
    bool m_filling = false;
    std::vector<std::string> m_pageNames;
    ImageListHandle m_images;
    std::wstring m_tip;
    POINT m_minimum{};
};

// The ANSI code page of the user's locale, in which the names of packs made
// on this system are; UTF-8 where it is none that names decode from. Not the
// process's code page, which the manifest makes UTF-8.
CodePage SystemCodePage();
// Its name, as CodePage::Names() spells it.
std::string SystemCodePageName();

} // namespace trackmint

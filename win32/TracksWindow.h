#pragma once

#include "view/FileTask.h"
#include "view/TracksView.h"
#include "win32/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace trackmint {

class DialogProvider;
class TextTable;

// The modal "Tracks of FILE" window over the view of one pack's tracks: a
// virtual list that asks the view for the text of row N as it paints, the
// check box of each row its choice. The choice stays in the view, which the
// caller takes only through "Ok".
class TracksWindow : public DialogWindow
{
public:
    enum Column { LevelColumn, NumberColumn, NameColumn, SizeColumn };
    enum MenuItem : UINT { MenuKeep = 1, MenuLeaveOut, MenuKeepAll, MenuLeaveOutAll, MenuExport };

    // tracks must outlive the window; "Export..." asks dialogs for its
    // folder, writes on a worker and shows its error when it ends. Closing
    // the window stops it.
    TracksWindow(const TextTable& texts, TracksView& tracks, DialogProvider& dialogs);

    // True when the user closed it with "Ok".
    bool ShowModal(HWND owner);

    // The list's context menu, and what it does; for the tests too.
    MenuHandle Menu() const;
    void MenuChosen(UINT item);

    // Called once the window is up and its names are read, with it; tests
    // drive it from here.
    std::function<void(HWND)> Shown;
    // Called once an export has ended and its error, if any, is shown.
    std::function<void(HWND)> Exported;
    // What "Export..." runs; tests hold it here.
    TrackExport& Exporter() { return m_export; }
    // Whether the Tracks window is still reading names or finding.
    static bool Busy(HWND window);

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void InitDialog();
    void TakeResults();
    void SizeColumns();
    // The list shows the rows the view shows now, none selected.
    void Fill();
    // The check boxes and "Keeping N of M" show the choice as it is now.
    void ShowChoice();
    void Layout();
    void Export();
    void ExportEnded();
    // The places shown that are selected.
    std::vector<size_t> SelectedRows() const;
    void GetDisplayInfo(NMLVDISPINFOW& info);
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    LRESULT ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    const TextTable& m_texts;
    TracksView& m_tracks;
    TrackExport m_export;
    DialogProvider& m_dialogs;
    std::vector<std::string> m_pageNames;
    ImageListHandle m_images;
    // What the list was last handed, alive until it asks again.
    std::wstring m_cell;
    std::wstring m_tip;
    POINT m_minimum{};
    bool m_shownPending = false; // Shown waits for the names
    // Enter in Find came before its rows: the first found is made current.
    bool m_firstCurrentPending = false;
};

} // namespace trackmint

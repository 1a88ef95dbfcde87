#pragma once

#include "merge/WorkFolder.h"
#include "view/ArrangeView.h"
#include "view/HashWorkers.h"
#include "view/MergeRequest.h"
#include "view/PacksView.h"
#include "view/TracksView.h"
#include "win32/Window.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shellapi.h>
#include <string>
#include <vector>

namespace trackmint {

class DialogProvider;
class TextTable;

// The main window: the list of packs, the totals per level, and the buttons
// that add and delete packs, start a merge and open the About window. It
// shows what the view of the listed packs says and forwards what the user
// does to it.
class TForm1 : public DialogWindow
{
public:
    TForm1(PacksView& view, WorkFolders folders, DialogProvider& dialogs, const TextTable& texts);
    ~TForm1() override;

    // Makes the window, hidden; its creation prepares the work folders.
    HWND Create();

    // What the window asks of the program.
    std::function<void()> AboutRequested;
    // Runs the merge of request; returns once the Saving window is closed.
    std::function<void(const MergeRequest& request)> SaveRequested;
    // The window was closed by the user.
    std::function<void()> Closed;

    const PacksView& View() const { return m_view; }
    std::vector<std::string> ListedPacks() const { return m_view.State().Paths(); }
    // Whether every listed pack has had its blocks hashed, or failed to.
    bool HashingDone() const { return m_view.State().HashingDone(); }
    // Whether packs added are still being read; the list is complete
    // otherwise.
    bool Reading() const { return m_view.Reading(); }

    // The Tracks window over tracks, shown modally; true when the user chose
    // with "Ok". tracks holds the choice and the page last shown either way.
    std::function<bool(HWND owner, TracksView& tracks)> ChooseTracks;
    // Called with the Tracks window once it is up; tests drive it from here.
    std::function<void(HWND)> TracksShown;
    // The Arrange window over arrangement, shown modally; true when the user
    // kept its edits with "Ok".
    std::function<bool(HWND owner, ArrangeView& arrangement)> ArrangeTracks;
    // Called with the Arrange window once it is up.
    std::function<void(HWND)> ArrangeShown;

    void FormCreate();
    void Button2Click(); // Add
    void Button1Click(); // Delete, also the Delete key on the list
    void Button3Click(); // Browse
    void Label2Click();  // About...
    // The Arrange window: "Arrange..." beside "About...", and in the list's
    // menu; the totals and the merge follow what it keeps.
    void ArrangeClick();
    void CheckBox1Click(); // Leave out repeats
    // The Tracks window of the pack at row: a double click, or Enter.
    void ListBox1Activated(size_t row);
    // Ctrl+Up, Ctrl+Down: the selected packs one place up or down.
    void MoveSelection(int step);
    // A drag within the list: the selected packs before the pack at row.
    void MoveSelectionTo(size_t row);
    // The list's context menu, its items enabled when rows are selected;
    // what ListMenuChosen takes of it.
    MenuHandle ListMenu() const;
    void ListMenuChosen(UINT item);
    enum ListMenuItem : UINT {
        MenuTracks = 1,
        MenuMoveUp,
        MenuMoveDown,
        MenuDelete,
        MenuSaveList,
        MenuOpenList,
        MenuCommandLine,
        MenuArrange
    };
    // "Save list..." (Ctrl+S) and "Open list..." (Ctrl+O): the list as a job.
    void SaveListClick();
    void OpenListClick();
    // Replaces the list by the job at path (UTF-8); a job that cannot be read
    // is refused whole, with its box.
    void OpenJob(const std::string& path);
    // "Show command line...": the trackmint-cli command of the list, with
    // Copy to put it on the clipboard.
    void ShowCommandLineClick();
    // Files and folders dropped from outside; the drop is not released here.
    void ListBox1DragDrop(HDROP drop);
    // Packs and folders named on the command line, listed as Add lists them;
    // a folder adds the packs directly inside it.
    void OpenPacks(const std::vector<std::wstring>& paths);

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void InitDialog();
    void ApplyLook();
    void AddPaths(const std::vector<std::wstring>& paths, AddFrom from);
    // Opens the first job among paths, then adds the rest.
    void OpenOrAdd(const std::vector<std::wstring>& paths, AddFrom from);
    void ShowMessage(const ViewMessage& message);
    // Lists what the view's worker has read, tells of each Add once it is
    // done, and does what waited for the whole list.
    void TakeRead();
    void ShowReading();
    // The list box shows the rows past those it has.
    void AppendRows();
    // Lists the view's rows from first on; the widest of them, in pixels.
    LONG AddRows(size_t first);
    // Takes a fresh reading of every listed pack, shows what changed and
    // says which did; false when a choice of tracks was dropped with it, and
    // the user is to choose again.
    bool ReadAgain();
    void Changed(const std::vector<size_t>& selected);
    void ShowTotals();
    // Hands what the view wants hashed to the workers.
    void StartHashing();
    void TakeHashResults();
    std::wstring ItemText(size_t row) const;
    std::wstring ItemToolTip(size_t row) const;
    // The list box shows the listing, with rows selected.
    void ShowList(const std::vector<size_t>& selected);
    std::vector<size_t> SelectedRows() const;
    std::wstring DialogFolder() const;
    INT_PTR ColourControl(HDC dc, HWND control);
    void DrawListItem(const DRAWITEMSTRUCT& item);
    void ShowListMenu(LPARAM at);
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    LRESULT ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    PacksView& m_view;
    WorkFolders m_folders;
    DialogProvider& m_dialogs;
    const TextTable& m_texts;
    // Where the next file dialog starts: the folder of the last chosen file.
    std::wstring m_dialogFolder;
    HWND m_toolTip = nullptr;
    int m_tipRow = -1;
    std::wstring m_tipText;
    // A drag within the list: where it started, and whether it has begun.
    std::optional<POINT> m_dragFrom;
    bool m_dragging = false;
    FontHandle m_bold;

    // Hashes done on the workers wait here for the window thread.
    struct HashResult
    {
        PackId Pack;
        FileStamp Stamp;
        std::optional<BlockHashes> Hashes;
    };
    std::mutex m_hashMutex;
    std::deque<HashResult> m_hashResults;
    // Last: the workers stop and are joined before anything they use goes.
    std::unique_ptr<HashWorkers> m_hashWorkers;
};

} // namespace trackmint

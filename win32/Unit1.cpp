/*
 * TForm1 is the main window, a modeless dialog that lists the packs of a PacksView and runs the
 * actions on them: add, delete, move, browse, save or open a job list, and open the Tracks and
 * Arrange windows. Packs are read on the view's worker, which posts ReadMessage, and TakeRead then
 * brings the new rows onto this thread. Block hashes come back on HashWorkers threads into a
 * mutex-guarded deque, announced by one HashedMessage per batch. Most actions first ask the view
 * to Defer them while reading goes on; TakeRead later runs the action that has come due. The list
 * is owner-drawn and subclassed for per-row tooltips and for dragging the selection to a new
 * place.
 */
#include "win32/Unit1.h"

#include "runtime/Utf16.h"
#include "view/JobView.h"
#include "win32/ArrangeWindow.h"
#include "win32/Dialogs.h"
#include "win32/ErrorBox.h"
#include "win32/PackFiles.h"
#include "win32/Resources.h"
#include "win32/Texts.h"
#include "win32/TracksWindow.h"

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <cstdlib>
#include <cstring>
#include <shellapi.h>
#include <tuple>
#include <utility>
#include <windowsx.h>

namespace trackmint {

namespace {

// Blue text of the list rows, the "About..." and "Arrange..." links and the check box, used by
// ColourControl and DrawListItem.
constexpr COLORREF FormTextColour = RGB(0, 0, 255);
// Id of the list's one subclass; InitDialog installs it and WM_DESTROY removes it under the same
// id.
constexpr UINT_PTR ListSubclass = 1;
// Posted by the hash callback only when the results deque goes from empty to non-empty;
// TakeHashResults answers it.
constexpr UINT HashedMessage = WM_APP + 1;
// Posted by the callback handed to StartReading, from the view's worker; TakeRead answers it on
// the window's thread.
constexpr UINT ReadMessage = WM_APP + 2;

// The system's icon that stands for a row's mark, or 0 for none.
int MarkIcon(PackMark mark)
{
    // The value is a resource id for LoadImageW with a null module; a nonzero value also makes
    // AddRows count room for the icon.
    switch (mark) {
    case PackMark::Damaged:
        return 32515; // IDI_WARNING
    case PackMark::Changed:
        return 32516; // IDI_INFORMATION
    case PackMark::None:
        break;
    }
    return 0;
}

// Each path is narrowed to UTF-8 for the view, in order; an empty list gives an empty list.
std::vector<std::string> Utf8Paths(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> utf8;
    for (const std::wstring& path : paths)
        utf8.push_back(Narrow(path));
    return utf8;
}

// Caption and value label of each level, by number.
constexpr PerLevel<std::pair<int, int>> LevelLabels = {{{3, 10}, {4, 11}, {5, 12}}};

} // namespace

// ChooseTracks and ArrangeTracks open the real modal windows; ListBox1Activated and ArrangeClick
// reach them only through these members. Each window lives on the stack for its ShowModal call
// alone, with TracksShown or ArrangeShown copied in as its Shown callback.
TForm1::TForm1(PacksView& view, WorkFolders folders, DialogProvider& dialogs,
               const TextTable& texts)
    : m_view(view), m_folders(std::move(folders)), m_dialogs(dialogs), m_texts(texts)
{
    ChooseTracks = [this](HWND owner, TracksView& tracks) {
        TracksWindow window(m_texts, tracks, m_dialogs);
        window.Shown = TracksShown;
        return window.ShowModal(owner);
    };
    ArrangeTracks = [this](HWND owner, ArrangeView& arrangement) {
        ArrangeWindow window(m_texts, arrangement, m_dialogs);
        window.Shown = ArrangeShown;
        return window.ShowModal(owner);
    };
}

// Reading stops first so the view's worker posts no more ReadMessage, and the hash workers are
// released before the mutex and deque that their callback writes to are destroyed.
TForm1::~TForm1()
{
    // No worker may post to the window once it is gone.
    m_view.StopReading();
    m_hashWorkers.reset();
    if (m_window)
        DestroyWindow(m_window);
}

// FormCreate runs once the dialog exists, so the work folders are prepared after the list, tooltip
// and workers are set up.
HWND TForm1::Create()
{
    CreateModeless(nullptr, IDD_FORM1);
    // A failure is shown and the window opens all the same.
    RunHandler(m_dialogs, m_texts, m_window, [this] { FormCreate(); });
    return m_window;
}

void TForm1::InitDialog()
{
    SetWindowTextW(m_window, m_texts.Get(TextId::MainCaption).c_str());
    // Each pair is a control id and the id of the text it shows.
    const std::array<std::pair<int, unsigned>, 15> texts = {{
        {IDC_BUTTON2, TextId::Add},
        {IDC_BUTTON1, TextId::Delete},
        {IDC_LABEL(1), TextId::Save},
        {IDC_BUTTON3, TextId::Browse},
        {IDC_LABEL(2), TextId::About},
        {IDC_ARRANGE, TextId::Arrange},
        {IDC_CHECKBOX1, TextId::LeaveOutRepeats},
        {IDC_GROUPBOX1, TextId::Info},
        {IDC_GROUPBOX2, TextId::TotalTracks},
        {IDC_GROUPBOX3, TextId::Total},
        {IDC_LABEL(3), TextId::Easy},
        {IDC_LABEL(4), TextId::Medium},
        {IDC_LABEL(5), TextId::Hard},
        {IDC_LABEL(6), TextId::Tracks},
        {IDC_LABEL(7), TextId::Files},
    }};
    for (const auto& [id, text] : texts)
        SetControlText(m_window, id, m_texts.Get(text));
    // ApplyLook comes after the texts are set, because it sizes and places labels by their texts.
    ApplyLook();

    // One tool over the whole list, whose text is that of the item under the
    // pointer.
    m_toolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(IDC_LISTBOX1));
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A maximum width is what makes the tooltip break at the "\n" that ItemToolTip puts between
    // lines.
    SendMessageW(m_toolTip, TTM_SETMAXTIPWIDTH, 0, Scaled(m_window, 400));
    // The form's pointer is the subclass's reference data, which ListProcedure casts back to reach
    // ListMessage.
    SetWindowSubclass(Control(IDC_LISTBOX1), &TForm1::ListProcedure, ListSubclass,
                      reinterpret_cast<DWORD_PTR>(this));
    ShowFocusFrame(Control(IDC_LABEL(2)));
    ShowFocusFrame(Control(IDC_ARRANGE));

    // Packs are read on the view's worker, and listed on this thread.
    const HWND window = m_window;
    m_view.StartReading([window] { PostMessageW(window, ReadMessage, 0, 0); });
    // Hashes come back on the workers' threads and are taken on this one.
    m_hashWorkers = std::make_unique<HashWorkers>(
        [this, window](PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes) {
            // first is true only when the deque was empty under the lock. TakeHashResults swaps
            // the whole deque out under the same lock, so a result pushed while one is waiting is
            // taken by the message already posted, and the first one after a take posts again.
            bool first = false;
            {
                const std::lock_guard lock(m_hashMutex);
                first = m_hashResults.empty();
                m_hashResults.push_back({pack, stamp, std::move(hashes)});
            }
            // One message for the results not taken yet: a flood of them
            // would hold back the window's painting.
            if (first)
                PostMessageW(window, HashedMessage, 0, 0);
        });
}

void TForm1::ApplyLook()
{
    // The window is moved to a fixed screen position; its size and z-order are left as they are.
    SetWindowPos(m_window, nullptr, 389, 265, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HINSTANCE module = GetModuleHandleW(nullptr);
    // Icon resource 1 is loaded at the system's big and small icon sizes; LR_SHARED icons are not
    // destroyed by the form.
    for (const auto& [kind, size] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
        const int pixels = GetSystemMetrics(size);
        SendMessageW(m_window, WM_SETICON, static_cast<WPARAM>(kind),
                     reinterpret_cast<LPARAM>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                         pixels, pixels, LR_SHARED)));
    }

    // "Save: ", the group boxes and the level captions in bold.
    m_bold = BoldFontOf(m_window);
    for (int id : {IDC_LABEL(1), IDC_GROUPBOX1, IDC_GROUPBOX2, IDC_GROUPBOX3, IDC_LABEL(3),
                   IDC_LABEL(4), IDC_LABEL(5), IDC_LABEL(6), IDC_LABEL(7)})
        SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.get()), FALSE);
    // Row height of the owner-drawn list, scaled; DrawListItem draws the mark icon at the smaller
    // of this height and SM_CXSMICON.
    SendMessageW(Control(IDC_LISTBOX1), LB_SETITEMHEIGHT, 0, Scaled(m_window, 13));

    // Labels size to their texts. "About..." keeps its right edge when its
    // text is wider than the window was drawn for, so that it stays inside.
    RECT client{};
    GetClientRect(m_window, &client);
    // Labels 1 to 7 hold fixed texts; the value labels 8 to 12 are fitted again each time
    // ShowTotals writes them.
    for (int number = 1; number <= 7; ++number)
        FitToText(Control(IDC_LABEL(number)));
    RECT about{};
    GetWindowRect(Control(IDC_LABEL(2)), &about);
    // The count of 2 maps both corners of the RECT from screen to the form's client coordinates.
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&about), 2);
    const int margin = Scaled(m_window, 5);
    // For example, with a client right edge of 600, a margin of 5 and an "About..." 80 wide whose
    // right edge is at 620, it is moved to left 515 so its right edge is at 595.
    if (about.right > client.right - margin)
        SetWindowPos(Control(IDC_LABEL(2)), nullptr,
                     client.right - margin - (about.right - about.left), about.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // "Arrange..." left of it, in its look.
    FitToText(Control(IDC_ARRANGE));
    // Read again because "About..." may just have moved.
    GetWindowRect(Control(IDC_LABEL(2)), &about);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&about), 2);
    RECT arrange{};
    GetWindowRect(Control(IDC_ARRANGE), &arrange);
    // The right edge of "Arrange..." ends 12 scaled pixels left of "About..."'s left edge, on the
    // same top.
    SetWindowPos(Control(IDC_ARRANGE), nullptr,
                 about.left - Scaled(m_window, 12) - (arrange.right - arrange.left), about.top, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& [caption, value] : LevelLabels)
        PlaceAfter(Control(IDC_LABEL(caption)), Control(IDC_LABEL(value)));
    // Totals of tracks and files sit after their captions, as the level values do.
    PlaceAfter(Control(IDC_LABEL(6)), Control(IDC_LABEL(8)));
    PlaceAfter(Control(IDC_LABEL(7)), Control(IDC_LABEL(9)));
    // "Leave out repeats" keeps clear of a longer "Save: " before it.
    RECT save{};
    GetWindowRect(Control(IDC_LABEL(1)), &save);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&save), 2);
    RECT box{};
    GetWindowRect(Control(IDC_CHECKBOX1), &box);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&box), 2);
    // The box only moves right: with "Save: " ending at 90 and the box at 95, it goes to 98; with
    // the box at 120 it stays.
    const LONG left = std::max(box.left, save.right + Scaled(m_window, 8));
    SetWindowPos(Control(IDC_CHECKBOX1), nullptr, left, box.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The brush comes from GetSysColorBrush and belongs to the system, so nothing here frees it. The
// list has the window background, every other control the button face.
INT_PTR TForm1::ColourControl(HDC dc, HWND control)
{
    const HWND about = Control(IDC_LABEL(2));
    const bool blue = control == Control(IDC_LISTBOX1) || control == about ||
                      control == Control(IDC_ARRANGE) || control == Control(IDC_CHECKBOX1);
    const int background = control == Control(IDC_LISTBOX1) ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(dc, blue ? FormTextColour : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(background));
}

INT_PTR TForm1::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers reached from user input go through run; CheckBox1Click, the list moves and
    // TakeHashResults are called directly.
    const auto run = [this](auto&& handler) { RunHandler(m_dialogs, m_texts, m_window, handler); };
    switch (message) {
    case WM_INITDIALOG:
        InitDialog();
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BUTTON2:
            run([this] { Button2Click(); });
            return TRUE;
        case IDC_BUTTON1:
            run([this] { Button1Click(); });
            return TRUE;
        case IDC_BUTTON3:
            run([this] { Button3Click(); });
            return TRUE;
        case IDC_LABEL(2):
            // Only a click on the label runs it; its other notifications are still claimed with
            // TRUE.
            if (HIWORD(wParam) == STN_CLICKED)
                run([this] { Label2Click(); });
            return TRUE;
        case IDM_ABOUT: // F1
            run([this] { Label2Click(); });
            return TRUE;
        case IDC_ARRANGE:
            if (HIWORD(wParam) == STN_CLICKED)
                run([this] { ArrangeClick(); });
            return TRUE;
        case IDC_CHECKBOX1:
            CheckBox1Click();
            return TRUE;
        case IDC_LISTBOX1:
            // A double click opens the Tracks window of the list's caret row.
            if (HIWORD(wParam) == LBN_DBLCLK) {
                const LRESULT row = SendMessageW(Control(IDC_LISTBOX1), LB_GETCARETINDEX, 0, 0);
                if (row >= 0)
                    run([&] { ListBox1Activated(static_cast<size_t>(row)); });
            }
            return TRUE;
        // Enter in the dialog arrives as IDOK, and the focused control decides what it does; with
        // none of the three focused it does nothing and the window stays open.
        case IDOK:
            if (GetFocus() == Control(IDC_LABEL(2)))
                run([this] { Label2Click(); });
            if (GetFocus() == Control(IDC_ARRANGE))
                run([this] { ArrangeClick(); });
            // Enter on the list opens the Tracks window of its current item.
            if (GetFocus() == Control(IDC_LISTBOX1)) {
                const LRESULT row = SendMessageW(Control(IDC_LISTBOX1), LB_GETCARETINDEX, 0, 0);
                if (row >= 0 && static_cast<size_t>(row) < m_view.RowCount())
                    run([&] { ListBox1Activated(static_cast<size_t>(row)); });
            }
            return TRUE;
        default:
            return FALSE;
        }
    // The list sends its keys here; -2 tells it the key is handled, -1 that it should act on the
    // key itself. Without Ctrl, the arrows and the letters S and O go to the list as usual.
    case WM_VKEYTOITEM:
        if (reinterpret_cast<HWND>(lParam) == Control(IDC_LISTBOX1)) {
            const bool control = GetKeyState(VK_CONTROL) < 0;
            switch (LOWORD(wParam)) {
            case VK_DELETE:
                run([this] { Button1Click(); });
                return -2;
            case VK_UP:
            case VK_DOWN:
                if (!control)
                    break;
                MoveSelection(LOWORD(wParam) == VK_UP ? -1 : 1);
                return -2;
            case 'S':
            case 'O':
                if (!control)
                    break;
                if (LOWORD(wParam) == 'S')
                    run([this] { SaveListClick(); });
                else
                    run([this] { OpenListClick(); });
                return -2;
            default:
                break;
            }
        }
        return -1;
    // wParam is the window clicked in; lParam is the screen position, or -1 when the menu came
    // from the keyboard.
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) != Control(IDC_LISTBOX1))
            return FALSE;
        ShowListMenu(lParam);
        return TRUE;
    case WM_DRAWITEM:
        // For WM_DRAWITEM wParam is the id of the control to draw.
        if (wParam != IDC_LISTBOX1)
            return FALSE;
        DrawListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        run([&] { ListBox1DragDrop(drop); });
        // The drop is released once the handler has copied its paths out.
        DragFinish(drop);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == m_toolTip && header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The text lives in m_tipText because the tooltip reads lpszText after the message
            // returns; a row of -1 or past the list gives an empty tip.
            m_tipText = m_tipRow >= 0 && static_cast<size_t>(m_tipRow) < m_view.RowCount()
                            ? ItemToolTip(static_cast<size_t>(m_tipRow))
                            : std::wstring();
            info->lpszText = m_tipText.data();
            return TRUE;
        }
        return FALSE;
    }
    // All three colour messages go to ColourControl, which picks the colours by control.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        return ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == Control(IDC_LABEL(2)) ||
            reinterpret_cast<HWND>(wParam) == Control(IDC_ARRANGE)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            // A dialog's result goes in DWLP_MSGRESULT; TRUE there tells the system the cursor is
            // set, so it does not put back the arrow.
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    // Not run through run, unlike ReadMessage.
    case HashedMessage:
        TakeHashResults();
        return TRUE;
    case ReadMessage:
        run([this] { TakeRead(); });
        return TRUE;
    case WM_CLOSE:
        // Reading stops before the window goes so the worker has no window to post to.
        m_view.StopReading();
        DestroyWindow(m_window);
        return TRUE;
    case WM_DESTROY:
        // The subclass is removed while the list still exists, then Closed tells the owner.
        RemoveWindowSubclass(Control(IDC_LISTBOX1), &TForm1::ListProcedure, ListSubclass);
        if (Closed)
            Closed();
        return TRUE;
    default:
        return FALSE;
    }
}

// Trampoline from the subclass chain to the form whose pointer was given as reference data; the
// subclass id is not needed, as there is only one.
LRESULT CALLBACK TForm1::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<TForm1*>(self)->ListMessage(list, message, wParam, lParam);
}

LRESULT TForm1::ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the mouse messages below use this point; for other messages it is computed and ignored.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // LB_ITEMFROMPOINT puts 1 in the high word when the point is outside the client area; an index
    // past the view's rows also counts as no row.
    const auto rowAt = [&](POINT point) -> std::optional<size_t> {
        const LRESULT found = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
        if (HIWORD(found) != 0 || LOWORD(found) >= m_view.RowCount())
            return std::nullopt;
        return LOWORD(found);
    };
    switch (message) {
    case WM_MOUSEMOVE: {
        // A new item under the pointer brings its own tip.
        const std::optional<size_t> row = rowAt(at);
        const int tipRow = row ? static_cast<int>(*row) : -1;
        // TTM_POP hides the tip shown, so the next one shown asks TTN_GETDISPINFOW for the new
        // row's text.
        if (tipRow != m_tipRow) {
            m_tipRow = tipRow;
            SendMessageW(m_toolTip, TTM_POP, 0, 0);
        }
        if (m_dragFrom && (wParam & MK_LBUTTON)) {
            // A drag starts only once the pointer leaves the system's drag rectangle around the
            // press; a smaller move with the button down stays a click.
            if (!m_dragging && (std::abs(at.x - m_dragFrom->x) > GetSystemMetrics(SM_CXDRAG) ||
                                std::abs(at.y - m_dragFrom->y) > GetSystemMetrics(SM_CYDRAG)))
                m_dragging = true;
            if (m_dragging) {
                // The list's own dragging would select what the pointer passes.
                SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
                // Returning without DefSubclassProc keeps the list from seeing the move.
                return 0;
            }
        }
        break;
    }
    case WM_LBUTTONDOWN:
        // Every left press may start a drag; it still goes on to the list, which selects as usual.
        m_dragFrom = at;
        m_dragging = false;
        break;
    case WM_LBUTTONUP: {
        const bool dropped = m_dragging;
        m_dragFrom.reset();
        m_dragging = false;
        // The list handles the release first, ending its own click, before the selection is moved.
        const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
        if (dropped) {
            const std::optional<size_t> row = rowAt(at);
            // A drop on a row passes that row; off any row, above the list passes 0 and anywhere
            // else passes RowCount, so with 5 rows a drop below the last passes 5.
            MoveSelectionTo(row ? *row : (at.y < 0 ? 0 : m_view.RowCount()));
        }
        return result;
    }
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

// The list draws its own rows, for the icon of a damaged or changed pack.
void TForm1::DrawListItem(const DRAWITEMSTRUCT& item)
{
    // itemID is -1 when the list asks for a focus frame with no items; rows past the view's are
    // left alone.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= m_view.RowCount())
        return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT text = item.rcItem;
    text.left += 1;
    // The icon sits at the left, centred in the row, and the text starts 2 pixels after it, the
    // same width AddRows adds for marked rows. With a row 13 pixels tall and a 16-pixel small
    // icon, side is 13.
    if (const int icon = MarkIcon(m_view.Row(item.itemID).Mark); icon != 0) {
        const int side =
            std::min<int>(GetSystemMetrics(SM_CXSMICON), item.rcItem.bottom - item.rcItem.top);
        // A shared icon of the system's: never destroyed.
        const auto shared = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(icon), IMAGE_ICON, side, side, LR_SHARED));
        DrawIconEx(item.hDC, text.left,
                   item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2, shared,
                   side, side, 0, nullptr, DI_NORMAL);
        text.left += side + 2;
    }
    // The text comes from the view, not from the string stored in the list.
    const std::wstring shown = ItemText(item.itemID);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : FormTextColour);
    DrawTextW(item.hDC, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The focus frame is drawn last, over the row's background and text.
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

MenuHandle TForm1::ListMenu() const
{
    // MenuHandle owns the popup. The row items are greyed when nothing is selected, saving the
    // list and the command line when there are no rows, and "Arrange" likewise; opening a list is
    // always enabled.
    MenuHandle menu(CreatePopupMenu());
    const UINT enabled = SelectedRows().empty() ? MF_GRAYED : MF_ENABLED;
    // The keys are shown, as in a menu bar; the list itself handles them.
    const std::array<std::pair<UINT, std::wstring>, 4> items = {{
        {MenuTracks, m_texts.Get(TextId::MenuTracks) + L"\tEnter"},
        {MenuMoveUp, m_texts.Get(TextId::MenuMoveUp) + L"\tCtrl+Up"},
        {MenuMoveDown, m_texts.Get(TextId::MenuMoveDown) + L"\tCtrl+Down"},
        {MenuDelete, m_texts.Get(TextId::MenuDelete) + L"\tDel"},
    }};
    for (const auto& [id, text] : items) {
        // A separator comes before "Delete", the last of the row items.
        if (id == MenuDelete)
            AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu.get(), MF_STRING | enabled, id, text.c_str());
    }
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    const UINT listed = m_view.RowCount() == 0 ? MF_GRAYED : MF_ENABLED;
    const std::array<std::tuple<UINT, UINT, std::wstring>, 3> jobItems = {{
        {MenuSaveList, listed, WideText(m_texts.Translate(Texts::SaveList)) + L"\tCtrl+S"},
        {MenuOpenList, MF_ENABLED, WideText(m_texts.Translate(Texts::OpenList)) + L"\tCtrl+O"},
        {MenuCommandLine, listed, WideText(m_texts.Translate(Texts::ShowCommandLine))},
    }};
    for (const auto& [id, state, text] : jobItems)
        AppendMenuW(menu.get(), MF_STRING | state, id, text.c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING | (m_view.RowCount() > 0 ? MF_ENABLED : MF_GRAYED),
                MenuArrange, m_texts.Get(TextId::Arrange).c_str());
    return menu;
}

void TForm1::ShowListMenu(LPARAM at)
{
    const HWND list = Control(IDC_LISTBOX1);
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    // A keyboard menu arrives with -1; it opens at the bottom-left of the caret row, or of the
    // list itself when there is no such row.
    if (at == -1) {
        // From the keyboard: at the current row.
        RECT row{};
        const LRESULT caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
        if (caret < 0 || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(caret),
                                      reinterpret_cast<LPARAM>(&row)) == LB_ERR)
            GetClientRect(list, &row);
        point = {row.left, row.bottom};
        ClientToScreen(list, &point);
    } else {
        // A row that is not selected becomes the selection.
        POINT inside = point;
        ScreenToClient(list, &inside);
        const LRESULT found =
            SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(inside.x, inside.y));
        // A right-click on a row that is not selected makes it the only selection and the caret;
        // on a selected row the selection stays, so the menu acts on all of it.
        if (HIWORD(found) == 0 && LOWORD(found) < m_view.RowCount() &&
            SendMessageW(list, LB_GETSEL, LOWORD(found), 0) <= 0) {
            SendMessageW(list, LB_SETSEL, FALSE, -1);
            SendMessageW(list, LB_SETSEL, TRUE, LOWORD(found));
            SendMessageW(list, LB_SETCARETINDEX, LOWORD(found), FALSE);
        }
    }
    const MenuHandle menu = ListMenu();
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, and 0 when the menu is
    // dismissed, which ListMenuChosen ignores.
    const auto chosen =
        static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         point.x, point.y, 0, m_window, nullptr));
    ListMenuChosen(chosen);
}

void TForm1::ListMenuChosen(UINT item)
{
    const auto run = [this](auto&& handler) { RunHandler(m_dialogs, m_texts, m_window, handler); };
    // Arrange runs only with rows listed, as in the menu.
    if (item == MenuArrange && m_view.RowCount() > 0) {
        run([this] { ArrangeClick(); });
        return;
    }
    switch (item) {
    case MenuSaveList:
        run([this] { SaveListClick(); });
        return;
    case MenuOpenList:
        run([this] { OpenListClick(); });
        return;
    case MenuCommandLine:
        run([this] { ShowCommandLineClick(); });
        return;
    default:
        break;
    }
    // The remaining items act on the selection and do nothing without one.
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty())
        return;
    switch (item) {
    case MenuTracks: {
        const LRESULT caret = SendMessageW(Control(IDC_LISTBOX1), LB_GETCARETINDEX, 0, 0);
        // binary_search relies on SelectedRows returning sorted rows. The caret row is used when
        // it is selected, otherwise the first selected: with {2, 5} selected and the caret on 7,
        // row 2 opens. The max with 0 keeps a caret of -1 from wrapping in the cast.
        const size_t row = std::binary_search(selected.begin(), selected.end(),
                                              static_cast<size_t>(std::max<LRESULT>(caret, 0)))
                               ? static_cast<size_t>(caret)
                               : selected.front();
        run([&] { ListBox1Activated(row); });
        break;
    }
    case MenuMoveUp:
        MoveSelection(-1);
        break;
    case MenuMoveDown:
        MoveSelection(1);
        break;
    case MenuDelete:
        run([this] { Button1Click(); });
        break;
    default:
        break;
    }
}

void TForm1::FormCreate()
{
    // The work folders are prepared once, when the window is created.
    PrepareWorkFolders(m_folders);
}

void TForm1::Button2Click()
{
    const std::vector<std::wstring> paths =
        m_dialogs.OpenFileNames(m_window, DialogFolder(), m_texts.Get(TextId::PackFilter));
    if (paths.empty())
        return;
    // Later file dialogs open in the folder of the first file chosen.
    m_dialogFolder = FolderOf(paths.front());
    AddPaths(paths, AddFrom::Chosen);
}

void TForm1::ListBox1DragDrop(HDROP drop)
{
    std::vector<std::wstring> paths;
    // An index of 0xFFFFFFFF returns the count of dropped files.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With no buffer, DragQueryFileW returns the length without the terminator, hence the +1;
        // the second call returns the length copied, and resizing to it drops the terminator.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
    }
    OpenOrAdd(paths, AddFrom::Dropped);
}

void TForm1::OpenPacks(const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> full;
    // Listed by full path, as the file dialog names them.
    for (const std::wstring& path : paths)
        full.push_back(FullPath(path));
    OpenOrAdd(full, AddFrom::Named);
}

// Only the first job name among the paths is opened as a job, and it is opened before the packs
// are added; later job names are added as packs.
void TForm1::OpenOrAdd(const std::vector<std::wstring>& paths, AddFrom from)
{
    std::vector<std::wstring> packs;
    std::optional<std::string> job;
    for (const std::wstring& path : paths) {
        std::string bytes = Narrow(path);
        if (!job && IsJobName(bytes))
            job = std::move(bytes);
        else
            packs.push_back(path);
    }
    if (job)
        OpenJob(*job);
    AddPaths(packs, from);
}

void TForm1::SaveListClick()
{
    // When the view defers the action, nothing runs now; TakeRead calls this again once it is due.
    if (m_view.Defer(ListAction::SaveList) || m_view.RowCount() == 0)
        return;
    const std::wstring chosen =
        m_dialogs.SaveFileName(m_window, DialogFolder(),
                               WideText(m_texts.Translate(Texts::JobFilter)), WideText(JobSuffix));
    if (chosen.empty())
        return;
    m_dialogFolder = FolderOf(chosen);
    SaveListJob(m_view, WithJobSuffix(Narrow(chosen)));
}

void TForm1::OpenListClick()
{
    const std::vector<std::wstring> paths = m_dialogs.OpenFileNames(
        m_window, DialogFolder(), WideText(m_texts.Translate(Texts::JobFilter)));
    if (paths.empty())
        return;
    // Only the first file chosen is opened as a job.
    m_dialogFolder = FolderOf(paths.front());
    OpenJob(Narrow(paths.front()));
}

void TForm1::OpenJob(const std::string& path)
{
    m_view.OpenJobLater(path);
    // The reading text is updated at once, before the view's worker reports.
    ShowReading();
}

void TForm1::ShowCommandLineClick()
{
    if (m_view.Defer(ListAction::CommandLine) || m_view.RowCount() == 0)
        return;
    const ShownCommand command = CommandLineOf(m_view, NativeShell());
    const std::wstring line = WideText(command.Line);
    // The command line is copied only when the user presses the copy button.
    if (!m_dialogs.Confirm(m_window, WideText(command.Note), line,
                           WideText(m_texts.Translate(Texts::CopyButton))))
        return;
    // If the clipboard cannot be opened, nothing is copied and nothing is shown.
    if (!OpenClipboard(m_window))
        return;
    EmptyClipboard();
    // The size counts the terminating null: a line "ab" takes 3 characters, 6 bytes.
    const size_t bytes = (line.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
        if (void* at = GlobalLock(memory); at != nullptr) {
            std::memcpy(at, line.c_str(), bytes);
            GlobalUnlock(memory);
            // The clipboard owns the memory once it takes it.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void TForm1::AddPaths(const std::vector<std::wstring>& paths, AddFrom from)
{
    if (paths.empty())
        return;
    m_view.AddLater(Utf8Paths(paths), from);
    ShowReading();
}

void TForm1::TakeRead()
{
    // A relisted view rebuilds the whole list with nothing selected and sets the check box from
    // the state; otherwise any new rows are appended at the end and Browse is enabled.
    const ReadProgress progress = m_view.TakeRead();
    if (progress.Relisted) {
        SendMessageW(Control(IDC_CHECKBOX1), BM_SETCHECK,
                     m_view.State().LeaveOutRepeats() ? BST_CHECKED : BST_UNCHECKED, 0);
        Changed({});
    } else if (!progress.Rows.empty()) {
        AppendRows();
        ShowTotals();
        EnableWindow(Control(IDC_BUTTON3), TRUE);
    }
    // Once the last pack is read, their blocks are hashed.
    StartHashing();
    ShowReading();
    for (const ViewMessage& message : progress.Messages)
        ShowMessage(message);
    // A due action runs directly: TakeRead itself runs inside run, which covers it.
    if (!progress.Due)
        return;
    switch (progress.Due->Action) {
    case ListAction::Browse:
        Button3Click();
        break;
    case ListAction::Tracks:
        ListBox1Activated(progress.Due->Row);
        break;
    case ListAction::Arrange:
        ArrangeClick();
        break;
    case ListAction::SaveList:
        SaveListClick();
        break;
    case ListAction::CommandLine:
        ShowCommandLineClick();
        break;
    }
}

void TForm1::ShowReading()
{
    // The text that says what is still being read comes from the view.
    SetControlText(m_window, IDC_READING, WideText(m_view.ReadingText()));
}

void TForm1::ShowMessage(const ViewMessage& message)
{
    // Errors and notices go to different boxes; any kind other than Error is a notice.
    if (message.Type == ViewMessage::Kind::Error)
        m_dialogs.ShowError(m_window, WideText(message.Text), WideText(message.Detail));
    else
        m_dialogs.ShowNotice(m_window, WideText(message.Text), WideText(message.Detail));
}

// New hash requests are started first, then the list is rebuilt with the selection given, the
// totals shown, and Browse enabled only while there are rows.
void TForm1::Changed(const std::vector<size_t>& selected)
{
    StartHashing();
    ShowList(selected);
    ShowTotals();
    EnableWindow(Control(IDC_BUTTON3), m_view.RowCount() > 0);
}

bool TForm1::ReadAgain()
{
    // Returns true when nothing changed, or when the changes dropped no choice, after showing any
    // message about them; false after showing the dropped-choice message, which stops
    // Button3Click.
    const std::vector<size_t> changed = m_view.ReadAgain();
    if (changed.empty())
        return true;
    Changed(SelectedRows());
    if (const std::optional<ViewMessage> dropped = m_view.DroppedChoiceMessage()) {
        ShowMessage(*dropped);
        return false;
    }
    if (const std::optional<ViewMessage> told = m_view.ChangedMessage(changed))
        ShowMessage(*told);
    return true;
}

std::vector<size_t> TForm1::SelectedRows() const
{
    const HWND list = Control(IDC_LISTBOX1);
    // LB_GETSELCOUNT returns a negative value for a single-selection list, which gives no rows
    // here.
    const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    if (count <= 0)
        return {};
    std::vector<int> rows(static_cast<size_t>(count));
    const LRESULT got = SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                     reinterpret_cast<LPARAM>(rows.data()));
    // Only as many rows as LB_GETSELITEMS filled are kept.
    rows.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    std::vector<size_t> selected(rows.begin(), rows.end());
    std::sort(selected.begin(), selected.end());
    return selected;
}

void TForm1::ShowList(const std::vector<size_t>& selected)
{
    const HWND list = Control(IDC_LISTBOX1);
    // Drawing is off while the list is rebuilt. The top index is read first and set again last so
    // the scroll position survives; the horizontal extent is the widest row plus 6 pixels.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const LONG widest = AddRows(0);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 6), 0);
    for (size_t row : selected)
        SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(row));
    if (!selected.empty())
        SendMessageW(list, LB_SETCARETINDEX, selected.front(), FALSE);
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(top, 0)), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void TForm1::AppendRows()
{
    const HWND list = Control(IDC_LISTBOX1);
    // Painted once for all the rows, not once a row.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Rows already listed are kept; only those from the current count on are added.
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const auto extent = static_cast<LONG>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
    const LONG widest = AddRows(static_cast<size_t>(std::max<LRESULT>(count, 0)));
    // The extent only grows here, never shrinks.
    if (widest + 6 > extent)
        SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 6), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

LONG TForm1::AddRows(size_t first)
{
    const HWND list = Control(IDC_LISTBOX1);
    const HDC dc = GetDC(list);
    // Widths are measured with the list's own font, and the old font is put back before the DC is
    // released.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (size_t row = first; row < m_view.RowCount(); ++row) {
        const PackRow shown = m_view.Row(row);
        const std::wstring text = WideText(shown.Text);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // A marked row is measured as its text plus the small icon and 2 pixels, as DrawListItem
        // draws it.
        widest = std::max(
            widest, size.cx + (MarkIcon(shown.Mark) == 0 ? 0 : GetSystemMetrics(SM_CXSMICON) + 2));
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return widest;
}

void TForm1::Button1Click()
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty())
        return;
    // The next row is selected, so that Delete can be pressed again.
    const std::optional<size_t> next = m_view.Delete(selected);
    // The view returns the row to select after deleting, or none.
    Changed(next ? std::vector<size_t>{*next} : std::vector<size_t>{});
}

void TForm1::MoveSelection(int step)
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty())
        return;
    // The view moves the rows by step and returns where they are now, which becomes the selection.
    ShowList(m_view.Move(selected, step));
}

void TForm1::MoveSelectionTo(size_t row)
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty())
        return;
    // Drop returns the rows' new places, which become the selection.
    ShowList(m_view.Drop(selected, row));
}

void TForm1::Button3Click()
{
    if (m_view.Defer(ListAction::Browse))
        return;
    // What the merge writes is what the window shows when the name is asked
    // for: every pack read again by its stamp, and no damaged track kept.
    if (!ReadAgain())
        return;
    // Damaged tracks still kept are left out only if the user agrees; declining stops the browse.
    if (const std::optional<ViewMessage> damage = m_view.KeptDamageMessage()) {
        if (!m_dialogs.Confirm(m_window, WideText(damage->Text), WideText(damage->Detail),
                               WideText(m_texts.Translate(Texts::LeaveThemOutButton))))
            return;
        m_view.LeaveOutKeptDamage();
        Changed(SelectedRows());
    }
    const std::wstring chosen =
        m_dialogs.SaveFileName(m_window, DialogFolder(), m_texts.Get(TextId::PackFilter), L".lvk");
    if (chosen.empty())
        return;
    m_dialogFolder = FolderOf(chosen);
    const std::string output = Narrow(WithLvkExtension(chosen));
    // A job saved, or the command line shown, writes here from now on.
    m_view.State().OutputPath = output;
    // SaveRequested gets the request built from the view for this output; without it nothing is
    // merged, but the packs are still read again.
    if (SaveRequested)
        SaveRequested(m_view.Request(output));
    // The merge may have written over a listed pack.
    ReadAgain();
}

void TForm1::CheckBox1Click()
{
    // The check box's state is read after the click has changed it; the totals are shown again
    // only when there are rows.
    m_view.SetLeaveOutRepeats(SendMessageW(Control(IDC_CHECKBOX1), BM_GETCHECK, 0, 0) ==
                              BST_CHECKED);
    if (m_view.RowCount() > 0)
        ShowTotals();
}

void TForm1::ListBox1Activated(size_t row)
{
    // Deferred with its row, which TakeRead hands back as Due->Row.
    if (m_view.Defer(ListAction::Tracks, row))
        return;
    // Read when the window opens: an unreadable pack gets the error box, and
    // no window.
    if (m_view.ReadAgain(row))
        Changed(SelectedRows());
    // The tracks view is built from the state and this row, with the track names read on a worker.
    TracksView tracks(m_view.State(), row, m_texts, NamesRead::OnWorker);
    // The id is taken before the window opens, because the row's place may have changed when it
    // closes.
    const PackId id = m_view.State().Pack(row).Id;
    if (!ChooseTracks)
        return;
    const bool chosen = ChooseTracks(m_window, tracks);
    // The pack is found by its id.
    const std::optional<size_t> now = m_view.State().IndexOf(id);
    // A pack no longer listed keeps nothing from the window.
    if (!now)
        return;
    if (!chosen) {
        // The page shown holds all the same.
        m_view.State().SetNamesIn(*now, tracks.NamesIn());
        return;
    }
    // With "Ok" the choice and the names go into the view, then the list and totals are shown
    // anew.
    m_view.SetChoice(*now, tracks.Keep(), tracks.NamesIn());
    ShowList(SelectedRows());
    ShowTotals();
}

std::wstring TForm1::ItemText(size_t row) const
{
    return WideText(m_view.Row(row).Text);
}

std::wstring TForm1::ItemToolTip(size_t row) const
{
    std::wstring tip;
    for (const std::string& line : m_view.Row(row).ToolTip)
        tip += (tip.empty() ? L"" : L"\n") + WideText(line);
    return tip;
}

void TForm1::StartHashing()
{
    // Does nothing before InitDialog creates the workers, and after the destructor releases them.
    if (!m_hashWorkers)
        return;
    std::vector<HashRequest> requests = m_view.TakeHashRequests();
    if (!requests.empty())
        m_hashWorkers->Start(std::move(requests));
}

void TForm1::TakeHashResults()
{
    std::deque<HashResult> results;
    {
        const std::lock_guard lock(m_hashMutex);
        // The whole deque is swapped out under the lock and the results handled outside it, so the
        // workers are never held up while the view takes them.
        results.swap(m_hashResults);
    }
    bool totals = false;
    for (HashResult& result : results)
        totals = m_view.TakeHashes(result.Pack, result.Stamp, std::move(result.Hashes)) || totals;
    if (totals)
        ShowTotals();
}

void TForm1::Label2Click()
{
    // "About..." does nothing unless AboutRequested is set.
    if (AboutRequested)
        AboutRequested();
}

void TForm1::ArrangeClick()
{
    if (m_view.Defer(ListAction::Arrange))
        return;
    // The arrangement is made from the state; only "Ok" applies it to the view and shows the list
    // again.
    ArrangeView arrangement(m_view.State(), m_texts);
    // The list cannot change while the window is open; hashes may come.
    if (!ArrangeTracks || !ArrangeTracks(m_window, arrangement))
        return;
    arrangement.Apply(m_view);
    ShowList(SelectedRows());
    ShowTotals();
}

void TForm1::ShowTotals()
{
    // Each value label is fitted after its text is set, as the number of digits changes its width;
    // labels 8 and 9 hold the tracks and files.
    const ShownTotals& totals = m_view.Totals();
    const auto show = [this](int number, int64_t value) {
        SetControlText(m_window, IDC_LABEL(number), std::to_wstring(value));
        FitToText(Control(IDC_LABEL(number)));
    };
    for (TrackLevel level : TrackLevels)
        show(LevelLabels[LevelIndex(level)].second, totals.Levels[LevelIndex(level)]);
    show(8, totals.Tracks);
    show(9, totals.Files);
}

std::wstring TForm1::DialogFolder() const
{
    // Dialogs open in the folder last used, or the current folder before any is chosen.
    return m_dialogFolder.empty() ? CurrentFolderPath() : m_dialogFolder;
}

} // namespace trackmint

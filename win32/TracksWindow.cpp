/*
 * Runs the modal Tracks dialog: a virtual list of a TracksView's tracks with check boxes, a choice
 * of code page for names, a find box, an optional line about damaged tracks, a line with the kept
 * count, and a context menu to keep, leave out or export. The list stores no rows; every cell,
 * check box, icon, grey colour and tip is asked of m_tracks through WM_NOTIFY. Reading, finding
 * and export run elsewhere and report only by posting private messages, which Message handles on
 * the window's thread through TakeResults and ExportEnded. InitDialog starts the reading, and
 * WM_DESTROY stops the export and the reading before the window goes.
 */
#include "win32/TracksWindow.h"

#include "runtime/CodePage.h"
#include "runtime/Utf16.h"
#include "win32/Dialogs.h"
#include "win32/ErrorBox.h"
#include "win32/Resources.h"
#include "win32/Texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <commctrl.h>
#include <tuple>
#include <utility>
#include <windowsx.h>

namespace trackmint {

namespace {

// Private messages: ShownMessage is posted by InitDialog itself, ResultsMessage by the reader, and
// ExportedMessage by the export task.
constexpr UINT ShownMessage = WM_APP + 1;
constexpr UINT ResultsMessage = WM_APP + 2;
constexpr UINT ExportedMessage = WM_APP + 3;
// The same id must be given to RemoveWindowSubclass at WM_DESTROY.
constexpr UINT_PTR ListSubclass = 1;
constexpr int NoImage = -2; // I_IMAGENONE

// A page as people write its name: "Windows-1251", "UTF-8", "KOI8-R".
std::wstring PageText(std::string_view name)
{
    // Traced: "windows-1251" becomes "WINDOWS-1251" and then "Windows-1251"; "utf-8" becomes
    // "UTF-8".
    std::wstring text;
    for (char c : name)
        text += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
    if (text.starts_with(L"WINDOWS-"))
        text = L"Windows-" + text.substr(8);
    return text;
}

RECT PlaceOf(HWND control)
{
    RECT place{};
    GetWindowRect(control, &place);
    // The screen rectangle's two corners are mapped into the parent's client coordinates, so that
    // SetWindowPos can take them back as they are.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string CellText(const TrackRow& row, int column)
{
    // The column numbers are the subitem numbers given in InitDialog; any other column shows
    // nothing.
    switch (column) {
    case TracksWindow::LevelColumn:
        return row.LevelText;
    case TracksWindow::NumberColumn:
        return row.NumberText;
    case TracksWindow::NameColumn:
        return row.Name;
    case TracksWindow::SizeColumn:
        return row.SizeText;
    default:
        return {};
    }
}

// The check box is the item's state image: 1 unchecked, 2 checked.
UINT CheckState(bool kept)
{
    return INDEXTOSTATEIMAGEMASK(kept ? 2 : 1);
}

} // namespace

TracksWindow::TracksWindow(const TextTable& texts, TracksView& tracks, DialogProvider& dialogs)
    : m_texts(texts), m_tracks(tracks), m_export(texts), m_dialogs(dialogs)
{
}

bool TracksWindow::ShowModal(HWND owner)
{
    // True only when the dialog ends with IDOK; Enter in Find does not end it.
    return RunModal(owner, IDD_TRACKS) == IDOK;
}

void TracksWindow::InitDialog()
{
    SetWindowTextW(m_window, WideText(m_tracks.Title()).c_str());
    SetControlText(m_window, IDC_NAMESIN_LABEL, m_texts.Get(TextId::NamesIn));
    SetControlText(m_window, IDC_FIND_LABEL, m_texts.Get(TextId::Find));
    SetControlText(m_window, IDOK, m_texts.Get(TextId::TracksOk));
    SetControlText(m_window, IDCANCEL, m_texts.Get(TextId::TracksCancel));
    FitToText(Control(IDC_NAMESIN_LABEL));
    PlaceAfter(Control(IDC_NAMESIN_LABEL), Control(IDC_NAMESIN));

    // m_pageNames runs in step with the combo box: entry 0 is the system page, as an empty name,
    // and then each of CodePage::Names in order. CBN_SELCHANGE depends on this order.
    const HWND pages = Control(IDC_NAMESIN);
    const std::wstring system =
        FormatText(m_texts.Get(TextId::SystemPage), {PageText(CodePage::SystemName())});
    SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(system.c_str()));
    m_pageNames.emplace_back();
    for (std::string_view name : CodePage::Names()) {
        SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PageText(name).c_str()));
        m_pageNames.emplace_back(name);
    }
    // A NamesIn that matches no entry selects the system page at index 0.
    const auto start = std::find(m_pageNames.begin(), m_pageNames.end(), m_tracks.NamesIn());
    SendMessageW(pages, CB_SETCURSEL,
                 start == m_pageNames.end()
                     ? 0
                     : static_cast<WPARAM>(std::distance(m_pageNames.begin(), start)),
                 0);

    // The line about damaged tracks only where there are some; the list
    // starts below it then.
    if (const std::string damaged = m_tracks.DamagedText(); !damaged.empty()) {
        SetControlText(m_window, IDC_DAMAGED, WideText(damaged));
        SetControlText(m_window, IDC_LEAVEOUT_DAMAGED, m_texts.Get(TextId::LeaveThemOut));
        FitToText(Control(IDC_DAMAGED));
        PlaceAfter(Control(IDC_DAMAGED), Control(IDC_LEAVEOUT_DAMAGED));
        const int side = GetSystemMetrics(SM_CXSMICON);
        SendMessageW(Control(IDC_DAMAGED_ICON), STM_SETICON,
                     reinterpret_cast<WPARAM>(LoadImageW(nullptr, MAKEINTRESOURCEW(32515),
                                                         IMAGE_ICON, side, side, LR_SHARED)),
                     0);
    } else {
        for (int id : {IDC_DAMAGED_ICON, IDC_DAMAGED, IDC_LEAVEOUT_DAMAGED})
            ShowWindow(Control(id), SW_HIDE);
        // With the line hidden, the list's top moves up to the line's top while its bottom stays,
        // so the list takes the line's room.
        const RECT line = PlaceOf(Control(IDC_LEAVEOUT_DAMAGED));
        const RECT list = PlaceOf(Control(IDC_TRACKS));
        SetWindowPos(Control(IDC_TRACKS), nullptr, list.left, line.top, list.right - list.left,
                     list.bottom - line.top, SWP_NOZORDER);
    }

    const HWND list = Control(IDC_TRACKS);
    // LVS_EX_SUBITEMIMAGES lets the Name column, a subitem, show the icon.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER |
                     LVS_EX_SUBITEMIMAGES);
    // The list holds no row of its own: it asks for the check boxes too.
    SendMessageW(list, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    // The warning icon of a track with problems, in its Name cell.
    const int side = GetSystemMetrics(SM_CXSMICON);
    // m_images holds the image list; its only image, index 0, is the one GetDisplayInfo gives to
    // rows with problems.
    m_images.reset(ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 1, 0));
    ImageList_AddIcon(m_images.get(),
                      static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32515), IMAGE_ICON,
                                                    side, side, LR_SHARED)));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images.get()));
    const std::array<std::pair<unsigned, int>, 4> columns = {{{TextId::LevelColumn, LVCFMT_LEFT},
                                                              {TextId::NumberColumn, LVCFMT_RIGHT},
                                                              {TextId::NameColumn, LVCFMT_LEFT},
                                                              {TextId::SizeColumn, LVCFMT_RIGHT}}};
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::wstring title = m_texts.Get(columns[c].first);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = columns[c].second;
        // SizeColumns and Layout replace this width right after the columns are made.
        column.cx = 60;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        column.iSubItem = static_cast<int>(c);
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    // The columns are sized before Layout, which gives Name whatever the other three leave.
    Fill();
    SizeColumns();
    // The subclass takes Space and clicks on check boxes; this object reaches it as the subclass
    // data.
    SetWindowSubclass(list, &TracksWindow::ListProcedure, ListSubclass,
                      reinterpret_cast<DWORD_PTR>(this));

    // Centred on its owner, as the other windows' dialogs are.
    RECT outside{};
    GetWindowRect(m_window, &outside);
    // The template's size is also the smallest size the window may be dragged to, through
    // WM_GETMINMAXINFO.
    m_minimum = {outside.right - outside.left, outside.bottom - outside.top};
    if (const HWND owner = GetWindow(m_window, GW_OWNER)) {
        RECT over{};
        GetWindowRect(owner, &over);
        // Traced: an owner from 100 to 900 across and a window 400 wide gives a left of (100 + 900
        // - 400) / 2 = 300; a result below 0 is raised to 0.
        SetWindowPos(m_window, nullptr,
                     std::max<LONG>(0, (over.left + over.right - m_minimum.x) / 2),
                     std::max<LONG>(0, (over.top + over.bottom - m_minimum.y) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    Layout();
    SetFocus(list);
    // Posted, so Shown runs once the dialog is up, and only after reading and finding have ended.
    PostMessageW(m_window, ShownMessage, 0, 0);
    // The worker reports on its own thread; the window takes it on its own.
    const HWND window = m_window;
    // The callback captures only the handle and posts, so the worker thread never touches the
    // window itself.
    m_tracks.StartReading([window] { PostMessageW(window, ResultsMessage, 0, 0); });
}

bool TracksWindow::Busy(HWND window)
{
    // A window with no object at DWLP_USER counts as not busy.
    const auto* self = reinterpret_cast<const TracksWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr && (self->m_tracks.Reading() || self->m_tracks.Finding());
}

void TracksWindow::TakeResults()
{
    // A reset refills the list; rows only added grow the count without repainting everything or
    // scrolling; otherwise only the display and the kept count are brought up to date.
    const ShownChange change = m_tracks.TakeResults();
    if (change.Reset) {
        Fill();
        // std::exchange clears the request at the first reset, so only the first batch after Enter
        // in Find makes row 0 current.
        if (std::exchange(m_firstCurrentPending, false) && m_tracks.ShownCount() > 0) {
            LVITEMW first{};
            first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            first.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(Control(IDC_TRACKS), LVM_SETITEMSTATE, 0,
                         reinterpret_cast<LPARAM>(&first));
        }
    } else if (change.Added > 0) {
        SendMessageW(Control(IDC_TRACKS), LVM_SETITEMCOUNT, m_tracks.ShownCount(),
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        ShowChoice();
    } else {
        ShowChoice();
    }
    // A Shown deferred by ShownMessage fires here once nothing is being read or found.
    if (m_shownPending && !Busy(m_window)) {
        m_shownPending = false;
        if (Shown)
            Shown(m_window);
    }
}

// Level, # and Size as wide as their title or the widest text they can
// hold: the level names, the largest number, the largest size.
void TracksWindow::SizeColumns()
{
    const HWND list = Control(IDC_TRACKS);
    const auto width = [list](const std::wstring& text) {
        return static_cast<int>(
            SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    };
    // The number column is measured only by the widest number text.
    const std::array<std::tuple<int, unsigned, std::vector<std::string>>, 3> columns = {
        {{LevelColumn, TextId::LevelColumn, m_tracks.LevelTexts()},
         {NumberColumn, TextId::NumberColumn, {m_tracks.WidestNumberText()}},
         {SizeColumn, TextId::SizeColumn, m_tracks.SizeTexts()}}};
    for (const auto& [column, title, texts] : columns) {
        int widest = width(m_texts.Get(title));
        for (const std::string& text : texts)
            widest = std::max(widest, width(WideText(text)));
        // The first column holds the check box and room for an icon too.
        const int extra =
            column == LevelColumn ? 2 * GetSystemMetrics(SM_CXSMICON) + Scaled(m_window, 8) : 0;
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     widest + extra + Scaled(m_window, 28));
    }
}

void TracksWindow::Fill()
{
    const HWND list = Control(IDC_TRACKS);
    // The places change: what was selected is no longer where it was. Only
    // what is selected or focused is changed, as a change of every row's
    // state walks every row (wine's list does, a second for a million).
    LVITEMW none{};
    // Index -1 clears the selection of every row, and this is done only when some row is selected.
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0) {
        none.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&none));
    }
    if (const LRESULT focused =
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
        focused >= 0) {
        none.stateMask = LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(focused),
                     reinterpret_cast<LPARAM>(&none));
    }
    // Without flags, setting the count repaints the list and scrolls it as the control needs.
    SendMessageW(list, LVM_SETITEMCOUNT, m_tracks.ShownCount(), 0);
    ShowChoice();
}

void TracksWindow::ShowChoice()
{
    InvalidateRect(Control(IDC_TRACKS), nullptr, FALSE);
    // The export status, when there is one, follows the kept count after four spaces.
    std::string keeping = m_tracks.KeepingText();
    if (const std::string status = m_export.StatusText(m_tracks); !status.empty())
        keeping += "    " + status;
    SetControlText(m_window, IDC_KEEPING, WideText(keeping));
    FitToText(Control(IDC_KEEPING));
}

std::vector<size_t> TracksWindow::SelectedRows() const
{
    std::vector<size_t> rows;
    const HWND list = Control(IDC_TRACKS);
    // The walk starts at -1 and each call finds the next selected row after at, ending at -1;
    // indices beyond ShownCount are skipped, since the list's count can lag.
    for (int at = -1; (at = static_cast<int>(SendMessageW(
                           list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0;)
        if (static_cast<size_t>(at) < m_tracks.ShownCount())
            rows.push_back(static_cast<size_t>(at));
    return rows;
}

void TracksWindow::GetDisplayInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    // An item beyond ShownCount is left as the list gave it.
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_tracks.ShownCount())
        return;
    const auto at = static_cast<size_t>(item.iItem);
    if (item.mask & LVIF_STATE) {
        // The callback mask makes the list ask for the check box here; the other state bits are
        // kept, and only the state image is set from Kept.
        item.state =
            (item.state & ~static_cast<UINT>(LVIS_STATEIMAGEMASK)) | CheckState(m_tracks.Kept(at));
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }
    if (!(item.mask & (LVIF_TEXT | LVIF_IMAGE)))
        return;
    // The row is fetched only when text or an image is asked for.
    const TrackRow row = m_tracks.Row(at);
    if (item.mask & LVIF_IMAGE)
        item.iImage = item.iSubItem == NameColumn && row.Problems ? 0 : NoImage;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // m_cell holds the converted text for the copy, and lstrcpynW cuts it to cchTextMax
        // characters.
        m_cell = WideText(CellText(row, item.iSubItem));
        lstrcpynW(item.pszText, m_cell.c_str(), item.cchTextMax);
    }
}

MenuHandle TracksWindow::Menu() const
{
    MenuHandle menu(CreatePopupMenu());
    // Keep and Leave out are greyed when no row is selected, and Export when CanStart says no; the
    // two "all" entries are always enabled.
    const UINT selected = SelectedRows().empty() ? MF_GRAYED : MF_ENABLED;
    AppendMenuW(menu.get(), MF_STRING | selected, MenuKeep, m_texts.Get(TextId::Keep).c_str());
    AppendMenuW(menu.get(), MF_STRING | selected, MenuLeaveOut,
                m_texts.Get(TextId::LeaveOut).c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, MenuKeepAll, m_texts.Get(TextId::KeepAll).c_str());
    AppendMenuW(menu.get(), MF_STRING, MenuLeaveOutAll, m_texts.Get(TextId::LeaveOutAll).c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    const UINT exportable = m_export.CanStart() ? MF_ENABLED : MF_GRAYED;
    AppendMenuW(menu.get(), MF_STRING | exportable, MenuExport,
                m_texts.Get(TextId::ExportTracks).c_str());
    return menu;
}

void TracksWindow::MenuChosen(UINT item)
{
    // A dismissed menu gives 0, which falls to default and changes nothing.
    switch (item) {
    case MenuKeep:
    case MenuLeaveOut:
        m_tracks.SetKept(SelectedRows(), item == MenuKeep);
        break;
    case MenuKeepAll:
    case MenuLeaveOutAll:
        m_tracks.SetAllShownKept(item == MenuKeepAll);
        break;
    case MenuExport:
        Export();
        return;
    default:
        return;
    }
    ShowChoice();
}

void TracksWindow::Export()
{
    if (!m_export.CanStart())
        return;
    const std::wstring folder = m_dialogs.FolderName(Handle(), {});
    // An empty folder means the choice was cancelled, and nothing is exported.
    if (folder.empty())
        return;
    // Written on the task's thread, which reports on its own; the window
    // takes the outcome on its own. A failure leaves nothing behind.
    const HWND window = m_window;
    // The rows exported are those selected at the moment the export starts.
    m_export.Start(m_tracks, SelectedRows(), Narrow(folder),
                   [window] { PostMessageW(window, ExportedMessage, 0, 0); });
    ShowChoice();
}

void TracksWindow::ExportEnded()
{
    const std::optional<FileTaskOutcome> outcome = m_export.Take();
    // Nothing happens when Take has no outcome ready.
    if (!outcome)
        return;
    ShowChoice();
    // RaiseFailure runs under RunHandler, with the dialog as the owner of whatever it shows.
    RunHandler(m_dialogs, m_texts, Handle(), [&] { RaiseFailure(*outcome); });
    if (Exported)
        Exported(m_window);
}

// The list takes all the room the window has; the buttons keep to the
// bottom right with the count left of them, "Find:" takes the rest of the
// top row, and Name takes what the other columns leave.
void TracksWindow::Layout()
{
    RECT client{};
    GetClientRect(m_window, &client);
    const int margin = Scaled(m_window, 8);
    const int gap = Scaled(m_window, 6);
    RECT button{};
    GetWindowRect(Control(IDOK), &button);
    const int width = button.right - button.left;
    const int height = button.bottom - button.top;
    // Both buttons take IDOK's size: Cancel sits at the right margin and Ok one gap to its left.
    const int buttonsTop = client.bottom - margin - height;
    SetWindowPos(Control(IDCANCEL), nullptr, client.right - margin - width, buttonsTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(Control(IDOK), nullptr, client.right - margin - 2 * width - gap, buttonsTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    const RECT keeping = PlaceOf(Control(IDC_KEEPING));
    // The kept line stays at the left margin, centred on the buttons' height.
    SetWindowPos(Control(IDC_KEEPING), nullptr, margin,
                 buttonsTop + (height - (keeping.bottom - keeping.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    const RECT find = PlaceOf(Control(IDC_FIND));
    // Find keeps its left and stretches to the right margin, but is never narrower than 40 scaled
    // pixels.
    SetWindowPos(Control(IDC_FIND), nullptr, 0, 0,
                 std::max<int>(client.right - margin - find.left, Scaled(m_window, 40)),
                 find.bottom - find.top, SWP_NOMOVE | SWP_NOZORDER);
    const RECT list = PlaceOf(Control(IDC_TRACKS));
    // The list keeps its top, spans both margins and ends one gap above the buttons.
    SetWindowPos(Control(IDC_TRACKS), nullptr, margin, list.top, client.right - 2 * margin,
                 buttonsTop - gap - list.top, SWP_NOZORDER);
    const HWND view = Control(IDC_TRACKS);
    RECT inside{};
    GetClientRect(view, &inside);
    int others = 0;
    for (int c : {LevelColumn, NumberColumn, SizeColumn})
        others +=
            static_cast<int>(SendMessageW(view, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    // Room kept for the vertical scroll bar, which comes once the rows
    // outgrow the list: otherwise Size is cut and a horizontal one comes too.
    const bool scrolled = (GetWindowLongPtrW(view, GWL_STYLE) & WS_VSCROLL) != 0;
    // Traced: an inside width of 600, other columns of 300 and a bar of 17 give Name 283; Name is
    // never narrower than 80 scaled pixels.
    const int bar = scrolled ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(view, LVM_SETCOLUMNWIDTH, NameColumn,
                 std::max(static_cast<int>(inside.right) - others - bar, Scaled(m_window, 80)));
}

LRESULT CALLBACK TracksWindow::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self)
{
    // self is the object given to SetWindowSubclass in InitDialog.
    return reinterpret_cast<TracksWindow*>(self)->ListMessage(list, message, wParam, lParam);
}

// Only Space and a click on a check box change the choice. Both act on
// every selected row when the row acted on is one of them, each row taking
// the opposite of that row's state; any other click only selects.
LRESULT TracksWindow::ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        // GetKeyState is negative while a key is down, so only Space with neither Ctrl nor Shift
        // toggles; returning 0 keeps the list from toggling on its own.
        if (wParam == VK_SPACE && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
            const auto current = static_cast<int>(
                SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
            if (current >= 0 && static_cast<size_t>(current) < m_tracks.ShownCount()) {
                m_tracks.Toggle(SelectedRows(), static_cast<size_t>(current));
                ShowChoice();
            }
            return 0;
        }
        break;
    case WM_CHAR:
        // Not the list's search by typing.
        if (wParam == L' ')
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const auto at =
            static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // A whole row's hit names every part of it: the box alone is a click
        // on the box.
        if (at >= 0 && static_cast<size_t>(at) < m_tracks.ShownCount() &&
            (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) {
            const auto row = static_cast<size_t>(at);
            std::vector<size_t> rows = SelectedRows();
            // A box clicked on an unselected row acts on that row alone.
            if (std::find(rows.begin(), rows.end(), row) == rows.end())
                rows = {row};
            // A click on the box of a row that is not checkable changes nothing and, by returning
            // 0, does not select either.
            if (m_tracks.Row(row).Checkable) {
                m_tracks.Toggle(rows, row);
                ShowChoice();
            }
            return 0;
        }
        // A double click on a row is no click on its check box.
        if (message == WM_LBUTTONDBLCLK)
            return DefSubclassProc(list, WM_LBUTTONDOWN, wParam, lParam);
        break;
    }
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

INT_PTR TracksWindow::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitDialog();
        // FALSE, because InitDialog has already set the focus on the list.
        return FALSE;
    case ShownMessage:
        // While busy, Shown is left to TakeResults.
        if (Busy(m_window))
            m_shownPending = true;
        else if (Shown)
            Shown(m_window);
        return TRUE;
    case ResultsMessage:
        TakeResults();
        return TRUE;
    case ExportedMessage:
        ExportEnded();
        return TRUE;
    case WM_SIZE:
        Layout();
        return TRUE;
    case WM_GETMINMAXINFO:
        // m_minimum is the template size taken in InitDialog.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = m_minimum;
        return TRUE;
    case WM_DESTROY:
        // Nothing may be posted to the window once it is gone; a stopped
        // export removes what it wrote.
        m_export.Stop();
        // Both are stopped here, so that neither the export nor the reading posts to the window
        // once it is gone.
        m_tracks.StopReading();
        RemoveWindowSubclass(Control(IDC_TRACKS), &TracksWindow::ListProcedure, ListSubclass);
        return FALSE;
    case WM_CONTEXTMENU: {
        // Only the list has a context menu; FALSE lets other controls have theirs.
        if (reinterpret_cast<HWND>(wParam) != Control(IDC_TRACKS))
            return FALSE;
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // An lParam of -1 means the menu was asked for by keyboard, and it then opens at the
        // list's top left.
        if (lParam == -1) {
            at = {0, 0};
            ClientToScreen(Control(IDC_TRACKS), &at);
        }
        const MenuHandle menu = Menu();
        // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND, and returns 0 when
        // the menu is dismissed.
        MenuChosen(static_cast<UINT>(TrackPopupMenu(menu.get(),
                                                    TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                    at.x, at.y, 0, m_window, nullptr)));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Enter in Find goes to the rows found, the first one current
            // unless one is; the window stays.
            if (GetFocus() == Control(IDC_FIND)) {
                const HWND list = Control(IDC_TRACKS);
                if (m_tracks.ShownCount() > 0 &&
                    SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) <
                        0) {
                    LVITEMW first{};
                    first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                    first.state = LVIS_SELECTED | LVIS_FOCUSED;
                    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
                }
                // Rows still being found get the same once they come.
                m_firstCurrentPending = m_tracks.Finding();
                // With TRUE, wParam is the control's handle, and the focus moves as a dialog moves
                // it.
                SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
                return TRUE;
            }
            EndDialog(m_window, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(m_window, IDCANCEL);
            return TRUE;
        case IDC_LEAVEOUT_DAMAGED:
            m_tracks.LeaveOutDamaged();
            ShowChoice();
            return TRUE;
        case IDC_FIND:
            if (HIWORD(wParam) == EN_CHANGE) {
                // Each edit changes the find; while finding goes on elsewhere, the refill comes
                // with the results instead.
                m_tracks.SetFind(Narrow(WindowText(Control(IDC_FIND))));
                if (!m_tracks.Finding())
                    Fill();
            }
            return TRUE;
        case IDC_NAMESIN:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const auto choice =
                    static_cast<size_t>(SendMessageW(Control(IDC_NAMESIN), CB_GETCURSEL, 0, 0));
                // CB_ERR, -1, becomes a huge size_t and fails the bound check; the list is
                // refilled only when SetNamesIn reports a change.
                if (choice < m_pageNames.size() && m_tracks.SetNamesIn(m_pageNames[choice]))
                    Fill();
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only the list's notifications are handled here.
        if (header->idFrom != IDC_TRACKS)
            return FALSE;
        if (header->code == LVN_GETDISPINFOW) {
            GetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
            return TRUE;
        }
        if (header->code == NM_CUSTOMDRAW) {
            // Repeats in grey.
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            LRESULT result = CDRF_DODEFAULT;
            // At prepaint the list is asked to notify for each item, so that repeated rows can be
            // given grey text.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                result = CDRF_NOTIFYITEMDRAW;
            else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
                     draw->nmcd.dwItemSpec < m_tracks.ShownCount() &&
                     m_tracks.Row(draw->nmcd.dwItemSpec).Repeat)
                draw->clrText = GetSysColor(COLOR_GRAYTEXT);
            // A dialog procedure must return its result through DWLP_MSGRESULT and then return
            // TRUE.
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
            return TRUE;
        }
        if (header->code == LVN_GETINFOTIPW) {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
            // A negative iItem becomes a huge index and fails the check against ShownCount.
            const auto at = static_cast<size_t>(tip->iItem);
            if (at < m_tracks.ShownCount() && tip->cchTextMax > 0) {
                m_tip = WideText(m_tracks.Row(at).ToolTip);
                if (!m_tip.empty())
                    lstrcpynW(tip->pszText, m_tip.c_str(), tip->cchTextMax);
            }
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace trackmint

/*
 * The Arrange dialog: three list views, one per level, whose rows and texts come from an
 * ArrangeView through notifications rather than items of their own. Each edit (the context menu,
 * keys caught in a subclass procedure, label editing, or a drag from one list to a place in any
 * list) calls the view and then ShowLists, which reloads every list and selects what the view
 * answers. Some state lives between messages: m_dragging runs from LVN_BEGINDRAG to WM_LBUTTONUP,
 * m_refused from the end of a label edit to RenamedMessage, and the m_marked fonts made in
 * InitDialog serve custom draw.
 */
#include "win32/ArrangeWindow.h"

#include "runtime/Utf16.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"
#include "win32/Texts.h"

#include <algorithm>
#include <commctrl.h>
#include <utility>
#include <windowsx.h>

namespace trackmint {

namespace {

// Posted at the end of InitDialog, so Shown is called from the message loop once WM_INITDIALOG has
// been handled.
constexpr UINT ShownMessage = WM_APP + 1;
// A name was typed: wParam the level, lParam the row.
constexpr UINT RenamedMessage = WM_APP + 2;
// The same id goes to SetWindowSubclass and RemoveWindowSubclass; the three lists share it, each
// known by its own window.
constexpr UINT_PTR ListSubclass = 1;

int ListId(TrackLevel level)
{
    return IDC_ARRANGE_LIST(static_cast<int>(LevelIndex(level)));
}

} // namespace

ArrangeWindow::ArrangeWindow(const TextTable& texts, ArrangeView& view, DialogProvider& dialogs)
    : m_texts(texts), m_view(view), m_dialogs(dialogs)
{
}

bool ArrangeWindow::ShowModal(HWND owner)
{
    return RunModal(owner, IDD_ARRANGE) == IDOK;
}

HWND ArrangeWindow::List(TrackLevel level) const
{
    return Control(ListId(level));
}

// Null for any window that is not one of the three lists, such as a button or the label edit box;
// the null test keeps a missing list from matching a null window.
std::optional<TrackLevel> ArrangeWindow::LevelOf(HWND list) const
{
    for (TrackLevel level : TrackLevels)
        if (list != nullptr && list == List(level))
            return level;
    return std::nullopt;
}

void ArrangeWindow::InitDialog()
{
    SetWindowTextW(m_window, WideText(m_view.Title()).c_str());
    SetControlText(m_window, IDC_ARRANGE_RESET, m_texts.Get(TextId::ArrangeReset));
    SetControlText(m_window, IDOK, m_texts.Get(TextId::ArrangeOk));
    SetControlText(m_window, IDCANCEL, m_texts.Get(TextId::ArrangeCancel));

    const auto font = reinterpret_cast<HFONT>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    LOGFONTW look{};
    GetObjectW(font, sizeof(look), &look);
    // Mark m (index m - 1) is bold when bit 1 is set and italic when bit 2 is: index 0 is bold, 1
    // italic, 2 bold italic, as custom draw expects.
    for (size_t mark = 0; mark < m_marked.size(); ++mark) {
        LOGFONTW marked = look;
        marked.lfWeight = (mark + 1) & 1 ? FW_BOLD : look.lfWeight;
        marked.lfItalic = (mark + 1) & 2 ? TRUE : FALSE;
        m_marked[mark].reset(CreateFontIndirectW(&marked));
    }

    for (TrackLevel level : TrackLevels) {
        const HWND list = List(level);
        // Info tips make the lists send LVN_GETINFOTIPW; double buffering keeps the full redraws
        // of ShowLists from flickering.
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
        RECT inside{};
        GetClientRect(list, &inside);
        const int packWidth = Scaled(m_window, 90);
        // The pack column is fixed and the name column takes the rest less a vertical scroll bar,
        // at least Scaled 60: a 400-pixel list with a pack width of 90 and a 17-pixel scroll bar
        // gets a 293-pixel name column.
        const int nameWidth = std::max<int>(
            inside.right - packWidth - GetSystemMetrics(SM_CXVSCROLL), Scaled(m_window, 60));
        const std::array<std::pair<unsigned, int>, 2> columns = {
            {{TextId::ArrangeNameColumn, nameWidth}, {TextId::ArrangePackColumn, packWidth}}};
        // Subitem 0 is the name and 1 the pack; Notify picks the pack text by comparing iSubItem
        // with PackColumn.
        for (size_t c = 0; c < columns.size(); ++c) {
            const std::wstring title = m_texts.Get(columns[c].first);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            column.cx = columns[c].second;
            column.pszText = const_cast<wchar_t*>(title.c_str());
            column.iSubItem = static_cast<int>(c);
            SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
        }
        // This window goes as reference data, which ListProcedure turns back into the object;
        // WM_DESTROY removes the subclass.
        SetWindowSubclass(list, &ArrangeWindow::ListProcedure, ListSubclass,
                          reinterpret_cast<DWORD_PTR>(this));
    }

    // Row 0 of Easy is selected and focused only when Easy has a track.
    ShowLists(TrackLevel::Easy,
              m_view.Count(TrackLevel::Easy) > 0 ? std::vector<size_t>{0} : std::vector<size_t>{});

    // Centred on its owner, as the other windows' dialogs are.
    RECT outside{};
    GetWindowRect(m_window, &outside);
    if (const HWND owner = GetWindow(m_window, GW_OWNER)) {
        RECT over{};
        GetWindowRect(owner, &over);
        // The dialog's middle goes on the owner's middle, held at 0 or more: an owner from x 100
        // to 900 and a 400-wide dialog give x = (100 + 900 - 400) / 2 = 300.
        SetWindowPos(
            m_window, nullptr,
            std::max<LONG>(0, (over.left + over.right - (outside.right - outside.left)) / 2),
            std::max<LONG>(0, (over.top + over.bottom - (outside.bottom - outside.top)) / 2), 0, 0,
            SWP_NOSIZE | SWP_NOZORDER);
    }
    // Focus is set here, and WM_INITDIALOG returns FALSE so the system leaves it.
    SetFocus(List(TrackLevel::Easy));
    PostMessageW(m_window, ShownMessage, 0, 0);
}

// Every list is refreshed, not only level's, since a move changes two levels and the rule text and
// captions may change with any edit.
void ArrangeWindow::ShowLists(TrackLevel level, const std::vector<size_t>& selected)
{
    SetControlText(m_window, IDC_ARRANGE_RULES, WideText(m_view.RuleText()));
    for (TrackLevel each : TrackLevels) {
        const auto number = static_cast<int>(LevelIndex(each));
        SetControlText(m_window, IDC_ARRANGE_CAPTION(number), WideText(m_view.LevelText(each)));
        const HWND list = List(each);
        // The places change: what was selected is no longer where it was.
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Index -1 clears selection and focus from every row at once; with state left 0 both bits
        // are cleared.
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&none));
        // The list takes only a count; its texts are asked for again through LVN_GETDISPINFOW.
        SendMessageW(list, LVM_SETITEMCOUNT, m_view.Count(each), 0);
        // Texts can change while the count stays, so the whole list is repainted.
        InvalidateRect(list, nullptr, FALSE);
    }
    const HWND list = List(level);
    for (size_t row : selected) {
        if (row >= m_view.Count(level))
            continue;
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // The first place in selected is the one focused and scrolled into view.
        item.state = LVIS_SELECTED | (row == selected.front() ? LVIS_FOCUSED : 0);
        SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    if (!selected.empty() && selected.front() < m_view.Count(level)) {
        SendMessageW(list, LVM_ENSUREVISIBLE, selected.front(), FALSE);
        // With lParam TRUE, wParam is the control's handle; this moves focus the dialog's way, so
        // default buttons follow.
        if (GetFocus() != list)
            SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
    }
}

std::vector<size_t> ArrangeWindow::SelectedRows(TrackLevel level) const
{
    std::vector<size_t> rows;
    const HWND list = List(level);
    // LVM_GETNEXTITEM searches after the index given, so rows come in rising order, which
    // LeaveOutSelection relies on; places beyond the view's count are dropped.
    for (int at = -1; (at = static_cast<int>(SendMessageW(
                           list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0;)
        if (static_cast<size_t>(at) < m_view.Count(level))
            rows.push_back(static_cast<size_t>(at));
    return rows;
}

MenuHandle ArrangeWindow::Menu(TrackLevel level) const
{
    MenuHandle menu(CreatePopupMenu());
    // Every item is greyed when the level has no selected row, the separator aside.
    const UINT selected = SelectedRows(level).empty() ? MF_GRAYED : MF_ENABLED;
    const PerLevel<std::pair<UINT, unsigned>> moveTo = {
        {{MenuMoveToEasy, TextId::ArrangeMoveToEasy},
         {MenuMoveToMedium, TextId::ArrangeMoveToMedium},
         {MenuMoveToHard, TextId::ArrangeMoveToHard}}};
    // Only the other two levels are offered as destinations.
    for (TrackLevel to : TrackLevels)
        if (to != level)
            AppendMenuW(menu.get(), MF_STRING | selected, moveTo[LevelIndex(to)].first,
                        m_texts.Get(moveTo[LevelIndex(to)].second).c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    // The keys are shown, as in a menu bar; the list itself handles them.
    const std::array<std::pair<UINT, std::wstring>, 4> items = {{
        {MenuMoveUp, m_texts.Get(TextId::ArrangeMoveUp) + L"\tCtrl+Up"},
        {MenuMoveDown, m_texts.Get(TextId::ArrangeMoveDown) + L"\tCtrl+Down"},
        {MenuRename, m_texts.Get(TextId::ArrangeRename) + L"\tF2"},
        {MenuLeaveOut, m_texts.Get(TextId::ArrangeLeaveOut) + L"\tDel"},
    }};
    for (const auto& [id, text] : items)
        AppendMenuW(menu.get(), MF_STRING | selected, id, text.c_str());
    return menu;
}

void ArrangeWindow::MenuChosen(TrackLevel level, UINT item)
{
    switch (item) {
    case MenuMoveToEasy:
    case MenuMoveToMedium:
    case MenuMoveToHard: {
        // Relies on the three move-to ids being consecutive in the order of TrackLevels.
        const TrackLevel to = TrackLevels[item - MenuMoveToEasy];
        // A menu move appends the selection at the end of the destination level.
        Drop(level, to, m_view.Count(to));
        break;
    }
    case MenuMoveUp:
    case MenuMoveDown:
        MoveSelection(level, item == MenuMoveUp ? -1 : 1);
        break;
    case MenuRename:
        RenameCurrent(level);
        break;
    case MenuLeaveOut:
        LeaveOutSelection(level);
        break;
    // Also takes 0, which TrackPopupMenu returns when the menu is dismissed.
    default:
        break;
    }
}

void ArrangeWindow::ShowMenu(TrackLevel level, LPARAM at)
{
    const HWND list = List(level);
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    // WM_CONTEXTMENU gives -1 for the keyboard; the menu then opens under the focused row's left
    // edge, or at the list's top-left corner with no focused row.
    if (at == -1) {
        // From the keyboard: at the current track.
        RECT row{};
        const auto current = static_cast<int>(
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        // LVM_GETITEMRECT reads the part of the row wanted from left.
        row.left = LVIR_BOUNDS;
        if (current < 0 || !SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(current),
                                         reinterpret_cast<LPARAM>(&row)))
            row = {};
        point = {row.left, row.bottom};
        ClientToScreen(list, &point);
    }
    const MenuHandle menu = Menu(level);
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so the choice is handled
    // here with the level known.
    MenuChosen(level, static_cast<UINT>(
                          TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         point.x, point.y, 0, m_window, nullptr)));
}

void ArrangeWindow::Drop(TrackLevel from, TrackLevel to, size_t before)
{
    const std::vector<size_t> rows = SelectedRows(from);
    if (rows.empty())
        return;
    // The view answers with the moved tracks' new places in to, which become the selection there.
    ShowLists(to, m_view.MoveTo(from, rows, to, before));
}

void ArrangeWindow::MoveSelection(TrackLevel level, int step)
{
    const std::vector<size_t> rows = SelectedRows(level);
    if (!rows.empty())
        ShowLists(level, m_view.MoveBy(level, rows, step));
}

void ArrangeWindow::LeaveOutSelection(TrackLevel level)
{
    const std::vector<size_t> rows = SelectedRows(level);
    if (rows.empty())
        return;
    m_view.LeaveOut(level, rows);
    // The track after the last one left out, else the last one.
    const size_t next = rows.back() + 1 - rows.size();
    const size_t count = m_view.Count(level);
    ShowLists(level,
              count == 0 ? std::vector<size_t>{} : std::vector<size_t>{std::min(next, count - 1)});
}

// Renames the focused row, not the selection.
void ArrangeWindow::RenameCurrent(TrackLevel level)
{
    const HWND list = List(level);
    const auto current = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (current < 0 || static_cast<size_t>(current) >= m_view.Count(level))
        return;
    // The list must have focus before LVM_EDITLABELW.
    SetFocus(list);
    SendMessageW(list, LVM_EDITLABELW, static_cast<WPARAM>(current), 0);
}

void ArrangeWindow::Reset()
{
    m_view.Reset();
    // Nothing is selected after a reset.
    ShowLists(TrackLevel::Easy, {});
}

// at is in the dialog's client coordinates, from WM_LBUTTONUP while the dialog holds capture; a
// point outside every list drops nothing.
void ArrangeWindow::EndDrag(TrackLevel from, POINT at)
{
    ClientToScreen(m_window, &at);
    for (TrackLevel to : TrackLevels) {
        const HWND list = List(to);
        RECT place{};
        GetWindowRect(list, &place);
        if (!PtInRect(&place, at))
            continue;
        POINT inside = at;
        ScreenToClient(list, &inside);
        LVHITTESTINFO hit{};
        hit.pt = inside;
        const auto row =
            static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // A point below the last row, or on none, drops at the end of the level.
        size_t before = m_view.Count(to);
        if (row >= 0 && static_cast<size_t>(row) < before) {
            // The lower half of a row drops after it.
            RECT item{};
            item.left = LVIR_BOUNDS;
            SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
            // A row from y 60 to 80 has its middle at 70: y 75 drops before row 4, y 65 before row
            // 3.
            before = static_cast<size_t>(row) + (inside.y > (item.top + item.bottom) / 2 ? 1 : 0);
        }
        Drop(from, to, before);
        return;
    }
}

LRESULT CALLBACK ArrangeWindow::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<ArrangeWindow*>(self)->ListMessage(list, message, wParam, lParam);
}

LRESULT ArrangeWindow::ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::optional<TrackLevel> level = LevelOf(list);
    // Only F2, Del and Ctrl+Up/Down are taken and swallowed; plain Up and Down go on to the list
    // and move its focus.
    if (level && message == WM_KEYDOWN) {
        // GetKeyState sets the high bit, a negative value, while the key is down.
        const bool control = GetKeyState(VK_CONTROL) < 0;
        switch (wParam) {
        case VK_F2:
            RenameCurrent(*level);
            return 0;
        case VK_DELETE:
            LeaveOutSelection(*level);
            return 0;
        case VK_UP:
        case VK_DOWN:
            if (!control)
                break;
            MoveSelection(*level, wParam == VK_UP ? -1 : 1);
            return 0;
        default:
            break;
        }
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

INT_PTR ArrangeWindow::Notify(TrackLevel level, NMHDR& header)
{
    // A dialog procedure returns a notification's result through DWLP_MSGRESULT, so results other
    // than a plain TRUE go this way.
    const auto result = [this](LRESULT value) {
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, value);
        return TRUE;
    };
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        // Guards rows past the view's count, so the view is never asked for them.
        if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_view.Count(level))
            return TRUE;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const ArrangeRow row = m_view.Row(level, static_cast<size_t>(item.iItem));
            m_cell = WideText(item.iSubItem == PackColumn ? row.Pack : row.Name);
            // m_cell is a member so the text outlives the call; longer texts are cut to
            // cchTextMax.
            lstrcpynW(item.pszText, m_cell.c_str(), item.cchTextMax);
        }
        return TRUE;
    }
    case LVN_GETINFOTIPW: {
        auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
        if (tip.iItem >= 0 && static_cast<size_t>(tip.iItem) < m_view.Count(level) &&
            tip.cchTextMax > 0) {
            m_tip = WideText(m_view.Row(level, static_cast<size_t>(tip.iItem)).ToolTip);
            lstrcpynW(tip.pszText, m_tip.c_str(), tip.cchTextMax);
        }
        return TRUE;
    }
    case NM_CUSTOMDRAW: {
        // Which rule holds for a track: moved by hand in bold, renamed in
        // italics.
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
        // CDRF_NOTIFYITEMDRAW asks for the per-row stage below.
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
            return result(CDRF_NOTIFYITEMDRAW);
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
            draw.nmcd.dwItemSpec < m_view.Count(level)) {
            const ArrangeRow row = m_view.Row(level, draw.nmcd.dwItemSpec);
            // 1 is moved, 2 renamed, 3 both, choosing m_marked[mark - 1].
            const int mark = (row.Moved ? 1 : 0) + (row.Renamed ? 2 : 0);
            if (mark > 0) {
                SelectObject(draw.nmcd.hdc, m_marked[static_cast<size_t>(mark - 1)].get());
                return result(CDRF_NEWFONT);
            }
        }
        return result(CDRF_DODEFAULT);
    }
    case LVN_BEGINLABELEDITW: {
        const auto& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_view.Count(level))
            return result(TRUE);
        const auto edit =
            reinterpret_cast<HWND>(SendMessageW(List(level), LVM_GETEDITCONTROL, 0, 0));
        // The edit box starts with EditText, which can differ from the Name the row shows.
        SetWindowTextW(edit,
                       WideText(m_view.EditText(level, static_cast<size_t>(item.iItem))).c_str());
        return result(FALSE);
    }
    case LVN_ENDLABELEDITW: {
        const auto& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        // pszText is null when the edit is cancelled, and nothing is renamed.
        if (item.pszText != nullptr && item.iItem >= 0 &&
            static_cast<size_t>(item.iItem) < m_view.Count(level)) {
            // The answer is kept and a message posted, so the lists are reloaded and any error
            // shown after the edit has ended.
            m_refused = m_view.Rename(level, static_cast<size_t>(item.iItem), Narrow(item.pszText));
            PostMessageW(m_window, RenamedMessage, LevelIndex(level),
                         static_cast<LPARAM>(item.iItem));
        }
        // The list keeps no text of its own: it asks the view again.
        return result(FALSE);
    }
    case LVN_BEGINDRAG:
        m_dragging = level;
        // Capture on the dialog sends WM_MOUSEMOVE and WM_LBUTTONUP here even over another list.
        SetCapture(m_window);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR ArrangeWindow::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitDialog();
        return FALSE;
    case ShownMessage:
        if (Shown)
            Shown(m_window);
        return TRUE;
    case RenamedMessage: {
        // wParam is held to a valid level; a row past the count is skipped by ShowLists.
        const TrackLevel level = TrackLevels[std::min<size_t>(wParam, TrackLevels.size() - 1)];
        ShowLists(level, {static_cast<size_t>(lParam)});
        // m_refused is cleared before the error shows, so a later RenamedMessage does not show it
        // again.
        if (const std::optional<std::string> refused = std::exchange(m_refused, std::nullopt))
            m_dialogs.ShowError(m_window, WideText(*refused), {});
        return TRUE;
    }
    case WM_DESTROY:
        // Removed here while the lists are still alive.
        for (TrackLevel level : TrackLevels)
            RemoveWindowSubclass(List(level), &ArrangeWindow::ListProcedure, ListSubclass);
        return FALSE;
    case WM_MOUSEMOVE:
        if (m_dragging)
            SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        return FALSE;
    case WM_LBUTTONUP:
        // exchange ends the drag before ReleaseCapture, whose WM_CAPTURECHANGED then finds nothing
        // to reset.
        if (const std::optional<TrackLevel> from = std::exchange(m_dragging, std::nullopt)) {
            ReleaseCapture();
            EndDrag(*from, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        return TRUE;
    case WM_CAPTURECHANGED:
        // Ended elsewhere, as by Escape: nothing is dropped.
        if (reinterpret_cast<HWND>(lParam) != m_window)
            m_dragging.reset();
        return FALSE;
    case WM_CONTEXTMENU:
        // wParam is the window clicked; only the three lists have a menu.
        if (const std::optional<TrackLevel> level = LevelOf(reinterpret_cast<HWND>(wParam))) {
            ShowMenu(*level, lParam);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(m_window, LOWORD(wParam));
            return TRUE;
        case IDC_ARRANGE_RESET:
            Reset();
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        // Notifications from other controls get FALSE.
        if (const std::optional<TrackLevel> level = LevelOf(header.hwndFrom))
            return Notify(*level, header);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace trackmint

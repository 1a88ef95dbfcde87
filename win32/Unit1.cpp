#include "win32/Unit1.h"

#include "runtime/Utf16.h"
#include "win32/Dialogs.h"
#include "win32/ErrorBox.h"
#include "win32/PackFiles.h"
#include "win32/PackInfo.h"
#include "win32/Resources.h"
#include "win32/Texts.h"
#include "win32/TracksWindow.h"

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <cstdlib>
#include <shellapi.h>
#include <utility>
#include <windowsx.h>

namespace trackmint {

namespace {

constexpr COLORREF FormTextColour = RGB(0, 0, 255);
constexpr UINT_PTR ListSubclass = 1;
constexpr UINT HashedMessage = WM_APP + 1;

// Moves the packs at rows (ascending) so that they stand, in order, before
// the pack now at row to (the end when it is past the last). Returns their
// new rows.
std::vector<size_t> MovePacks(CollectionState& state, const std::vector<size_t>& rows, size_t to)
{
    std::vector<PackId> order;
    size_t insertAt = 0;
    for (size_t row = 0; row < state.Count(); ++row) {
        if (std::binary_search(rows.begin(), rows.end(), row))
            continue;
        if (row < to)
            ++insertAt;
        order.push_back(state.Pack(row).Id);
    }
    std::vector<PackId> moved;
    for (size_t row : rows)
        moved.push_back(state.Pack(row).Id);
    order.insert(order.begin() + static_cast<ptrdiff_t>(insertAt), moved.begin(), moved.end());
    // Each pack in turn to its place; the places before it are settled.
    for (size_t place = 0; place < order.size(); ++place)
        if (const std::optional<size_t> from = state.IndexOf(order[place]); from && *from != place)
            state.Move(*from, place);
    std::vector<size_t> now;
    for (size_t i = 0; i < moved.size(); ++i)
        now.push_back(insertAt + i);
    return now;
}

// Caption and value label of each level, by number.
constexpr PerLevel<std::pair<int, int>> LevelLabels = {{{3, 10}, {4, 11}, {5, 12}}};

} // namespace

TForm1::TForm1(CollectionState& state, WorkFolders folders, DialogProvider& dialogs,
               const TextTable& texts)
    : m_state(state), m_folders(std::move(folders)), m_dialogs(dialogs), m_texts(texts)
{
    ChooseTracks = [this](HWND owner, const PackTracks& tracks, TracksView& view) {
        TracksWindow window(m_texts, tracks, view);
        window.Shown = TracksShown;
        const bool chosen = window.ShowModal(owner);
        view.NamesIn = window.NamesIn();
        if (chosen)
            view.Keep = window.Keep();
        return chosen;
    };
}

TForm1::~TForm1()
{
    // No job may read a pack once the window is gone.
    m_hashJobs.clear();
    if (m_window)
        DestroyWindow(m_window);
}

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
    const std::array<std::pair<int, unsigned>, 14> texts = {{
        {IDC_BUTTON2, TextId::Add},
        {IDC_BUTTON1, TextId::Delete},
        {IDC_LABEL(1), TextId::Save},
        {IDC_BUTTON3, TextId::Browse},
        {IDC_LABEL(2), TextId::About},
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
    SendMessageW(m_toolTip, TTM_SETMAXTIPWIDTH, 0, Scaled(m_window, 400));
    SetWindowSubclass(Control(IDC_LISTBOX1), &TForm1::ListProcedure, ListSubclass,
                      reinterpret_cast<DWORD_PTR>(this));
    ShowFocusFrame(Control(IDC_LABEL(2)));
}

void TForm1::ApplyLook()
{
    SetWindowPos(m_window, nullptr, 389, 265, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HINSTANCE module = GetModuleHandleW(nullptr);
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
    SendMessageW(Control(IDC_LISTBOX1), LB_SETITEMHEIGHT, 0, Scaled(m_window, 13));

    // Labels size to their texts. "About..." keeps its right edge when its
    // text is wider than the window was drawn for, so that it stays inside.
    RECT client{};
    GetClientRect(m_window, &client);
    for (int number = 1; number <= 7; ++number)
        FitToText(Control(IDC_LABEL(number)));
    RECT about{};
    GetWindowRect(Control(IDC_LABEL(2)), &about);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&about), 2);
    const int margin = Scaled(m_window, 5);
    if (about.right > client.right - margin)
        SetWindowPos(Control(IDC_LABEL(2)), nullptr,
                     client.right - margin - (about.right - about.left), about.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& [caption, value] : LevelLabels)
        PlaceAfter(Control(IDC_LABEL(caption)), Control(IDC_LABEL(value)));
    PlaceAfter(Control(IDC_LABEL(6)), Control(IDC_LABEL(8)));
    PlaceAfter(Control(IDC_LABEL(7)), Control(IDC_LABEL(9)));
    // "Leave out repeats" keeps clear of a longer "Save: " before it.
    RECT save{};
    GetWindowRect(Control(IDC_LABEL(1)), &save);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&save), 2);
    RECT box{};
    GetWindowRect(Control(IDC_CHECKBOX1), &box);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&box), 2);
    const LONG left = std::max(box.left, save.right + Scaled(m_window, 8));
    SetWindowPos(Control(IDC_CHECKBOX1), nullptr, left, box.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR TForm1::ColourControl(HDC dc, HWND control)
{
    const HWND about = Control(IDC_LABEL(2));
    const bool blue =
        control == Control(IDC_LISTBOX1) || control == about || control == Control(IDC_CHECKBOX1);
    const int background = control == Control(IDC_LISTBOX1) ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(dc, blue ? FormTextColour : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(background));
}

INT_PTR TForm1::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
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
            if (HIWORD(wParam) == STN_CLICKED)
                run([this] { Label2Click(); });
            return TRUE;
        case IDM_ABOUT: // F1
            run([this] { Label2Click(); });
            return TRUE;
        case IDC_CHECKBOX1:
            CheckBox1Click();
            return TRUE;
        case IDC_LISTBOX1:
            if (HIWORD(wParam) == LBN_DBLCLK) {
                const LRESULT row = SendMessageW(Control(IDC_LISTBOX1), LB_GETCARETINDEX, 0, 0);
                if (row >= 0)
                    run([&] { ListBox1Activated(static_cast<size_t>(row)); });
            }
            return TRUE;
        case IDOK:
            if (GetFocus() == Control(IDC_LABEL(2)))
                run([this] { Label2Click(); });
            // Enter on the list opens the Tracks window of its current item.
            if (GetFocus() == Control(IDC_LISTBOX1)) {
                const LRESULT row = SendMessageW(Control(IDC_LISTBOX1), LB_GETCARETINDEX, 0, 0);
                if (row >= 0 && static_cast<size_t>(row) < m_state.Count())
                    run([&] { ListBox1Activated(static_cast<size_t>(row)); });
            }
            return TRUE;
        default:
            return FALSE;
        }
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
            default:
                break;
            }
        }
        return -1;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) != Control(IDC_LISTBOX1))
            return FALSE;
        ShowListMenu(lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_LISTBOX1)
            return FALSE;
        DrawListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        run([&] { ListBox1DragDrop(drop); });
        DragFinish(drop);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == m_toolTip && header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            m_tipText = m_tipRow >= 0 && static_cast<size_t>(m_tipRow) < m_state.Count()
                            ? ItemToolTip(static_cast<size_t>(m_tipRow))
                            : std::wstring();
            info->lpszText = m_tipText.data();
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        return ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == Control(IDC_LABEL(2))) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case HashedMessage:
        TakeHashResults();
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(m_window);
        return TRUE;
    case WM_DESTROY:
        RemoveWindowSubclass(Control(IDC_LISTBOX1), &TForm1::ListProcedure, ListSubclass);
        if (Closed)
            Closed();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK TForm1::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<TForm1*>(self)->ListMessage(list, message, wParam, lParam);
}

LRESULT TForm1::ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const auto rowAt = [&](POINT point) -> std::optional<size_t> {
        const LRESULT found = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
        if (HIWORD(found) != 0 || LOWORD(found) >= m_state.Count())
            return std::nullopt;
        return LOWORD(found);
    };
    switch (message) {
    case WM_MOUSEMOVE: {
        // A new item under the pointer brings its own tip.
        const std::optional<size_t> row = rowAt(at);
        const int tipRow = row ? static_cast<int>(*row) : -1;
        if (tipRow != m_tipRow) {
            m_tipRow = tipRow;
            SendMessageW(m_toolTip, TTM_POP, 0, 0);
        }
        if (m_dragFrom && (wParam & MK_LBUTTON)) {
            if (!m_dragging && (std::abs(at.x - m_dragFrom->x) > GetSystemMetrics(SM_CXDRAG) ||
                                std::abs(at.y - m_dragFrom->y) > GetSystemMetrics(SM_CYDRAG)))
                m_dragging = true;
            if (m_dragging) {
                // The list's own dragging would select what the pointer passes.
                SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
                return 0;
            }
        }
        break;
    }
    case WM_LBUTTONDOWN:
        m_dragFrom = at;
        m_dragging = false;
        break;
    case WM_LBUTTONUP: {
        const bool dropped = m_dragging;
        m_dragFrom.reset();
        m_dragging = false;
        const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
        if (dropped) {
            const std::optional<size_t> row = rowAt(at);
            MoveSelectionTo(row ? *row : (at.y < 0 ? 0 : m_state.Count()));
        }
        return result;
    }
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

// The list draws its own rows, for the warning icon of a damaged pack.
void TForm1::DrawListItem(const DRAWITEMSTRUCT& item)
{
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= m_state.Count())
        return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT text = item.rcItem;
    text.left += 1;
    if (!m_state.Pack(item.itemID).Problems().empty()) {
        const int side =
            std::min<int>(GetSystemMetrics(SM_CXSMICON), item.rcItem.bottom - item.rcItem.top);
        // A shared icon of the system's: never destroyed.
        const auto icon = static_cast<HICON>(LoadImageW(
            nullptr, MAKEINTRESOURCEW(32515) /* IDI_WARNING */, IMAGE_ICON, side, side, LR_SHARED));
        DrawIconEx(item.hDC, text.left,
                   item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2, icon, side,
                   side, 0, nullptr, DI_NORMAL);
        text.left += side + 2;
    }
    const std::wstring shown = ItemText(item.itemID);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : FormTextColour);
    DrawTextW(item.hDC, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

MenuHandle TForm1::ListMenu() const
{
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
        if (id == MenuDelete)
            AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu.get(), MF_STRING | enabled, id, text.c_str());
    }
    return menu;
}

void TForm1::ShowListMenu(LPARAM at)
{
    const HWND list = Control(IDC_LISTBOX1);
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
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
        if (HIWORD(found) == 0 && LOWORD(found) < m_state.Count() &&
            SendMessageW(list, LB_GETSEL, LOWORD(found), 0) <= 0) {
            SendMessageW(list, LB_SETSEL, FALSE, -1);
            SendMessageW(list, LB_SETSEL, TRUE, LOWORD(found));
            SendMessageW(list, LB_SETCARETINDEX, LOWORD(found), FALSE);
        }
    }
    const MenuHandle menu = ListMenu();
    const auto chosen =
        static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         point.x, point.y, 0, m_window, nullptr));
    ListMenuChosen(chosen);
}

void TForm1::ListMenuChosen(UINT item)
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty())
        return;
    const auto run = [this](auto&& handler) { RunHandler(m_dialogs, m_texts, m_window, handler); };
    switch (item) {
    case MenuTracks: {
        const LRESULT caret = SendMessageW(Control(IDC_LISTBOX1), LB_GETCARETINDEX, 0, 0);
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
    PrepareWorkFolders(m_folders);
}

void TForm1::Button2Click()
{
    const std::vector<std::wstring> paths =
        m_dialogs.OpenFileNames(m_window, DialogFolder(), m_texts.Get(TextId::PackFilter));
    if (paths.empty())
        return;
    m_dialogFolder = FolderOf(paths.front());
    AddPacks(paths);
}

void TForm1::ListBox1DragDrop(HDROP drop)
{
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
    }
    AddFilesAndFolders(paths, true);
}

void TForm1::OpenPacks(const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> full;
    // Listed by full path, as the file dialog names them.
    for (const std::wstring& path : paths)
        full.push_back(FullPath(path));
    // A file named on purpose is read whatever its name, as Add reads it.
    AddFilesAndFolders(full, false);
}

void TForm1::AddFilesAndFolders(const std::vector<std::wstring>& paths, bool onlyPackNames)
{
    std::vector<std::wstring> packs;
    std::wstring ignored;
    for (const std::wstring& path : paths) {
        if (IsFolder(path)) {
            const std::vector<std::wstring> inside = PacksInFolder(path);
            if (inside.empty())
                ignored += L'\n' + path;
            packs.insert(packs.end(), inside.begin(), inside.end());
        } else if (!onlyPackNames || IsPackName(path)) {
            packs.push_back(path);
        } else {
            ignored += L'\n' + path;
        }
    }
    AddPacks(packs);
    if (!ignored.empty())
        m_dialogs.ShowNotice(m_window, m_texts.Get(TextId::OnlyPacks),
                             m_texts.Get(TextId::NotAdded) + ignored.substr(1));
}

void TForm1::AddPacks(const std::vector<std::wstring>& paths)
{
    // Each is read and counted on its own: one that cannot be read is left
    // out and the others are listed all the same. What cannot be added is
    // told once, for all of them.
    std::vector<std::wstring> failed;
    std::optional<IoError> only;
    for (const std::wstring& path : paths) {
        try {
            AddPack(path);
        } catch (const IoError& error) {
            failed.push_back(path + L": " + IoErrorText(m_texts, error));
            only = error;
        } catch (const std::exception& error) {
            failed.push_back(path + L": " + WideText(error.what()));
            only.reset();
        }
    }
    if (failed.size() == 1 && only) {
        ShowIoError(m_dialogs, m_texts, m_window, *only);
    } else if (failed.size() == 1) {
        m_dialogs.ShowError(m_window, failed.front(), std::wstring());
    } else if (!failed.empty()) {
        std::wstring lines;
        for (const std::wstring& line : failed)
            lines += (lines.empty() ? L"" : L"\n") + line;
        m_dialogs.ShowError(
            m_window, m_texts.Plural(TextId::PacksNotAdded, static_cast<int64_t>(failed.size())),
            lines);
    }
}

void TForm1::AddPack(const std::wstring& path)
{
    m_state.Add(Narrow(path));
    StartHashing();
    ShowList(SelectedRows());
    ShowTotals();
    EnableWindow(Control(IDC_BUTTON3), TRUE);
}

std::vector<size_t> TForm1::SelectedRows() const
{
    const HWND list = Control(IDC_LISTBOX1);
    const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    if (count <= 0)
        return {};
    std::vector<int> rows(static_cast<size_t>(count));
    const LRESULT got = SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                     reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    std::vector<size_t> selected(rows.begin(), rows.end());
    std::sort(selected.begin(), selected.end());
    return selected;
}

void TForm1::ShowList(const std::vector<size_t>& selected)
{
    const HWND list = Control(IDC_LISTBOX1);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const HDC dc = GetDC(list);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (size_t row = 0; row < m_state.Count(); ++row) {
        const std::wstring shown = ItemText(row);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        SIZE size{};
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        widest = std::max(widest, size.cx + (m_state.Pack(row).Problems().empty()
                                                 ? 0
                                                 : GetSystemMetrics(SM_CXSMICON) + 2));
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 6), 0);
    for (size_t row : selected)
        SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(row));
    if (!selected.empty())
        SendMessageW(list, LB_SETCARETINDEX, selected.front(), FALSE);
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(top, 0)), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void TForm1::Button1Click()
{
    const std::vector<size_t> selected = SelectedRows();
    // From the end, so that each row still names its pack.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        m_state.Remove(*row);
    if (!selected.empty()) {
        ShowList({});
        ShowTotals();
    }
    if (m_state.Empty())
        EnableWindow(Control(IDC_BUTTON3), FALSE);
}

void TForm1::MoveSelection(int step)
{
    const std::vector<size_t> selected = SelectedRows();
    // The selection moves as a block and stops at either end.
    if (selected.empty() || (step < 0 && selected.front() == 0) ||
        (step > 0 && selected.back() + 1 >= m_state.Count()))
        return;
    ShowList(MovePacks(m_state, selected, step < 0 ? selected.front() - 1 : selected.back() + 2));
}

void TForm1::MoveSelectionTo(size_t row)
{
    const std::vector<size_t> selected = SelectedRows();
    if (selected.empty())
        return;
    ShowList(MovePacks(m_state, selected, row));
}

void TForm1::Button3Click()
{
    const std::wstring chosen =
        m_dialogs.SaveFileName(m_window, DialogFolder(), m_texts.Get(TextId::PackFilter));
    if (chosen.empty())
        return;
    m_dialogFolder = FolderOf(chosen);
    m_state.OutputPath = Narrow(WithLvkExtension(chosen));
    // A pack whose tracks were chosen and which has changed since so that
    // the choice no longer fits is not merged with it.
    if (const std::optional<size_t> unfit = m_state.UnfitChoice()) {
        m_dialogs.ShowError(m_window, m_texts.Get(TextId::PackChanged),
                            WideText(m_state.Pack(*unfit).ShownPath));
        return;
    }
    if (SaveRequested)
        SaveRequested(ListedPacks(), m_state.OutputPath, m_state.Choice());
}

void TForm1::CheckBox1Click()
{
    m_state.SetLeaveOutRepeats(SendMessageW(Control(IDC_CHECKBOX1), BM_GETCHECK, 0, 0) ==
                               BST_CHECKED);
    if (!m_state.Empty())
        ShowTotals();
}

void TForm1::ListBox1Activated(size_t row)
{
    // Read when the window opens: an unreadable pack gets the error box, and
    // no window.
    if (m_state.Refresh(row))
        StartHashing();
    const ListedPack& pack = m_state.Pack(row);
    TracksView view;
    view.FileName = FileNameOf(WideText(pack.ShownPath));
    view.Keep = pack.Keep;
    view.Repeats = m_state.RepeatsAcross(row);
    view.Pack = row;
    for (size_t p = 0; p < m_state.Count(); ++p)
        view.PackNames.push_back(FileNameOf(WideText(m_state.Pack(p).ShownPath)));
    view.LeaveOutRepeats = m_state.LeaveOutRepeats();
    view.NamesIn = pack.NamesIn;
    const PackId id = pack.Id;
    // The window keeps its own copy: hashes may come in while it is open.
    const PackTracks tracks = pack.Tracks;
    if (!ChooseTracks)
        return;
    const bool chosen = ChooseTracks(m_window, tracks, view);
    // The pack is found by its id.
    const std::optional<size_t> now = m_state.IndexOf(id);
    if (!now)
        return;
    m_state.SetNamesIn(*now, view.NamesIn);
    if (!chosen)
        return;
    m_state.SetChoice(*now, std::move(view.Keep));
    ShowList(SelectedRows());
    ShowTotals();
}

std::wstring TForm1::ItemText(size_t row) const
{
    const std::wstring shown = WideText(m_state.Pack(row).ShownPath);
    const size_t leftOut = m_state.LeftOut(row);
    return leftOut == 0
               ? shown
               : shown + L' ' + m_texts.Plural(TextId::LeftOut, static_cast<int64_t>(leftOut));
}

std::wstring TForm1::ItemToolTip(size_t row) const
{
    const ListedPack& pack = m_state.Pack(row);
    // The list is narrow: the tip starts with the whole path.
    std::wstring tip = FullPath(WideText(pack.ShownPath)) + L'\n';
    if (m_state.LeftOut(row) == 0) {
        tip += PackToolTip(m_texts, pack.Tracks.Header.Counts, pack.Tracks.FileSize);
    } else {
        const LevelCounts kept = m_state.KeptCounts(row);
        for (TrackLevel level : TrackLevels)
            tip += LevelCaptionText(m_texts, level) +
                   FormatText(m_texts.Get(TextId::OneOfOther),
                              {std::to_wstring(TracksOf(kept[LevelIndex(level)])),
                               std::to_wstring(pack.Tracks.Header.EntryCount(level))}) +
                   L'\n';
        tip += m_texts.Get(TextId::Size) + SizeText(m_texts, pack.Tracks.FileSize);
    }
    for (const PackProblem& problem : pack.Problems())
        tip +=
            L'\n' + FormatText(m_texts.Get(TextId::DamagedLine), {ProblemText(m_texts, problem)});
    return tip;
}

void TForm1::StartHashing()
{
    m_hashJobs.remove_if([](const HashJob& job) { return job.Done.load(); });
    for (HashRequest& request : m_state.TakeHashRequests()) {
        HashJob& job = m_hashJobs.emplace_back();
        const HWND window = m_window;
        job.Worker =
            std::jthread([this, window, &job, request = std::move(request)](std::stop_token stop) {
                // A failure leaves the pack unhashed: its repeats are then not
                // counted in the totals, while the merge still finds them itself.
                std::optional<BlockHashes> hashes;
                try {
                    hashes = HashBlocks(request.Path, request.Header, request.Stamp, stop);
                } catch (const std::exception&) {
                    hashes.reset();
                }
                if (!stop.stop_requested()) {
                    const std::lock_guard lock(m_hashMutex);
                    m_hashResults.push_back({request.Pack, request.Stamp, std::move(hashes)});
                }
                job.Done = true;
                PostMessageW(window, HashedMessage, 0, 0);
            });
    }
}

void TForm1::TakeHashResults()
{
    std::deque<HashResult> results;
    {
        const std::lock_guard lock(m_hashMutex);
        results.swap(m_hashResults);
    }
    bool taken = false;
    for (HashResult& result : results)
        taken = m_state.TakeHashes(result.Pack, result.Stamp, std::move(result.Hashes)) || taken;
    if (taken && m_state.LeaveOutRepeats())
        ShowTotals();
}

void TForm1::Label2Click()
{
    if (AboutRequested)
        AboutRequested();
}

void TForm1::ShowTotals()
{
    const ShownTotals totals = m_state.Totals();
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
    return m_dialogFolder.empty() ? CurrentFolderPath() : m_dialogFolder;
}

} // namespace trackmint

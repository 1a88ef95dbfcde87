#include "win32/TracksWindow.h"

#include "runtime/Utf16.h"
#include "state/NameFind.h"
#include "win32/PackInfo.h"
#include "win32/Resources.h"
#include "win32/Texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <commctrl.h>
#include <utility>
#include <windowsx.h>

namespace trackmint {

namespace {

constexpr UINT ShownMessage = WM_APP + 1;
constexpr UINT_PTR ListSubclass = 1;
constexpr int NoImage = -2; // I_IMAGENONE

constexpr std::array<unsigned, 3> LevelNames = {TextId::EasyLevel, TextId::MediumLevel,
                                                TextId::HardLevel};

void SetItemText(HWND list, int row, int column, const std::wstring& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// A page as people write its name: "Windows-1251", "UTF-8", "KOI8-R".
std::wstring PageText(std::string_view name)
{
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
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

} // namespace

std::string SystemCodePageName()
{
    DWORD page = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
                        LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<wchar_t*>(&page), sizeof(page) / sizeof(wchar_t)) > 0 &&
        page != 0 && page != CP_UTF8)
        if (std::optional<std::string_view> found = CodePage::Canonical(std::to_string(page)))
            if (CodePage::Find(*found))
                return std::string(*found);
    return "utf-8";
}

CodePage SystemCodePage()
{
    if (std::optional<CodePage> page = CodePage::Find(SystemCodePageName()))
        return std::move(*page);
    return std::move(*CodePage::Find("utf-8"));
}

TracksWindow::TracksWindow(const TextTable& texts, const PackTracks& tracks, TracksView view)
    : m_texts(texts), m_tracks(tracks), m_view(std::move(view)),
      m_damaged(DamagedTracks(tracks).size())
{
    for (TrackLevel level : TrackLevels) {
        for (size_t i = 0; i < tracks.Header.EntryCount(level); ++i)
            m_rows.push_back({level, i});
        m_view.Repeats[LevelIndex(level)].resize(tracks.Header.EntryCount(level));
    }
}

bool TracksWindow::ShowModal(HWND owner)
{
    return RunModal(owner, IDD_TRACKS) == IDOK;
}

std::string TracksWindow::NamesIn() const
{
    return m_view.NamesIn;
}

const std::optional<ListedTrack>& TracksWindow::RepeatOf(size_t row) const
{
    return m_view.Repeats[LevelIndex(m_rows[row].Level)][m_rows[row].Index];
}

bool TracksWindow::RowKept(size_t row) const
{
    // A repeat is left out whatever its box says while "Leave out repeats" is on.
    return m_view.Keep[LevelIndex(m_rows[row].Level)][m_rows[row].Index] &&
           !(m_view.LeaveOutRepeats && RepeatOf(row));
}

bool TracksWindow::Damaged(size_t row) const
{
    return std::any_of(
        m_tracks.Problems.begin(), m_tracks.Problems.end(), [&](const PackProblem& problem) {
            return problem.Level == m_rows[row].Level && problem.Index == m_rows[row].Index + 1;
        });
}

void TracksWindow::InitDialog()
{
    SetWindowTextW(m_window, FormatText(m_texts.Get(TextId::TracksOf), {m_view.FileName}).c_str());
    SetControlText(m_window, IDC_NAMESIN_LABEL, m_texts.Get(TextId::NamesIn));
    SetControlText(m_window, IDC_FIND_LABEL, m_texts.Get(TextId::Find));
    SetControlText(m_window, IDOK, m_texts.Get(TextId::TracksOk));
    SetControlText(m_window, IDCANCEL, m_texts.Get(TextId::TracksCancel));
    FitToText(Control(IDC_NAMESIN_LABEL));
    PlaceAfter(Control(IDC_NAMESIN_LABEL), Control(IDC_NAMESIN));

    const HWND pages = Control(IDC_NAMESIN);
    const std::wstring system =
        FormatText(m_texts.Get(TextId::SystemPage), {PageText(SystemCodePageName())});
    SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(system.c_str()));
    m_pageNames.emplace_back();
    for (std::string_view name : CodePage::Names()) {
        SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PageText(name).c_str()));
        m_pageNames.emplace_back(name);
    }
    const auto start = std::find(m_pageNames.begin(), m_pageNames.end(), m_view.NamesIn);
    SendMessageW(pages, CB_SETCURSEL,
                 start == m_pageNames.end()
                     ? 0
                     : static_cast<WPARAM>(std::distance(m_pageNames.begin(), start)),
                 0);
    m_view.NamesIn = start == m_pageNames.end() ? std::string() : *start;

    // The line about damaged tracks only where there are some; the list
    // starts below it then.
    if (m_damaged > 0) {
        SetControlText(m_window, IDC_DAMAGED,
                       m_texts.Plural(TextId::DamagedTracks, static_cast<int64_t>(m_damaged)));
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
        const RECT damaged = PlaceOf(Control(IDC_LEAVEOUT_DAMAGED));
        const RECT list = PlaceOf(Control(IDC_TRACKS));
        SetWindowPos(Control(IDC_TRACKS), nullptr, list.left, damaged.top, list.right - list.left,
                     list.bottom - damaged.top, SWP_NOZORDER);
    }

    const HWND list = Control(IDC_TRACKS);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER |
                     LVS_EX_SUBITEMIMAGES);
    // The warning icon of a damaged track, in its Name cell.
    const int side = GetSystemMetrics(SM_CXSMICON);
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
        column.cx = 60;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        column.iSubItem = static_cast<int>(c);
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    Fill();
    // Level, # and Size as wide as their widest cell or title.
    for (int c : {LevelColumn, NumberColumn, SizeColumn}) {
        const std::wstring title = m_texts.Get(columns[static_cast<size_t>(c)].first);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), LVSCW_AUTOSIZE);
        const auto cells =
            static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
        const auto header = static_cast<int>(
            SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                     std::max(cells, header + Scaled(m_window, 16)));
    }
    SetWindowSubclass(list, &TracksWindow::ListProcedure, ListSubclass,
                      reinterpret_cast<DWORD_PTR>(this));

    // Centred on its owner, as the other windows' dialogs are.
    RECT outside{};
    GetWindowRect(m_window, &outside);
    m_minimum = {outside.right - outside.left, outside.bottom - outside.top};
    if (const HWND owner = GetWindow(m_window, GW_OWNER)) {
        RECT over{};
        GetWindowRect(owner, &over);
        SetWindowPos(m_window, nullptr,
                     std::max<LONG>(0, (over.left + over.right - m_minimum.x) / 2),
                     std::max<LONG>(0, (over.top + over.bottom - m_minimum.y) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    Layout();
    SetFocus(list);
    PostMessageW(m_window, ShownMessage, 0, 0);
}

void TracksWindow::Fill()
{
    const CodePage page = m_view.NamesIn.empty()
                              ? SystemCodePage()
                              : CodePage::Find(m_view.NamesIn).value_or(SystemCodePage());
    const std::string find = Narrow(WindowText(Control(IDC_FIND)));
    const HWND list = Control(IDC_TRACKS);
    m_filling = true;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    m_shown.clear();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        const std::string name = page.Decode(m_tracks.Header.Entry(row.Level, row.Index).Name);
        if (!NameHolds(name, find))
            continue;
        const auto at = static_cast<int>(m_shown.size());
        m_shown.push_back(r);
        const size_t level = LevelIndex(row.Level);
        const std::wstring levelName = m_texts.Get(LevelNames[level]);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = at;
        item.iImage = NoImage;
        item.pszText = const_cast<wchar_t*>(levelName.c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetItemText(list, at, NumberColumn, std::to_wstring(row.Index + 1));
        const std::wstring shownName = WideText(name);
        LVITEMW nameItem{};
        nameItem.mask = LVIF_TEXT | LVIF_IMAGE;
        nameItem.iItem = at;
        nameItem.iSubItem = NameColumn;
        nameItem.iImage = Damaged(r) ? 0 : NoImage;
        nameItem.pszText = const_cast<wchar_t*>(shownName.c_str());
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&nameItem));
        SetItemText(list, at, SizeColumn, SizeText(m_texts, m_tracks.Sizes[level][row.Index]));
    }
    m_filling = false;
    ShowChecks();
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void TracksWindow::ShowChecks()
{
    const HWND list = Control(IDC_TRACKS);
    m_filling = true;
    for (size_t at = 0; at < m_shown.size(); ++at) {
        // The check box is the item's state image: 1 unchecked, 2 checked.
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(RowKept(m_shown[at]) ? 2 : 1);
        SendMessageW(list, LVM_SETITEMSTATE, at, reinterpret_cast<LPARAM>(&state));
    }
    m_filling = false;
    ShowKeeping();
}

void TracksWindow::ShowKeeping()
{
    const size_t kept = KeptOf(KeepShown(m_view.Keep, m_view.Repeats, m_view.LeaveOutRepeats));
    SetControlText(m_window, IDC_KEEPING,
                   FormatText(m_texts.Plural(TextId::Keeping, static_cast<int64_t>(m_rows.size())),
                              {std::to_wstring(kept)}));
    FitToText(Control(IDC_KEEPING));
}

std::vector<size_t> TracksWindow::SelectedRows() const
{
    std::vector<size_t> rows;
    const HWND list = Control(IDC_TRACKS);
    for (int at = -1; (at = static_cast<int>(SendMessageW(
                           list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0;)
        if (static_cast<size_t>(at) < m_shown.size())
            rows.push_back(m_shown[static_cast<size_t>(at)]);
    return rows;
}

void TracksWindow::SetKept(const std::vector<size_t>& rows, bool keep)
{
    for (size_t row : rows)
        m_view.Keep[LevelIndex(m_rows[row].Level)][m_rows[row].Index] = keep;
    ShowChecks();
}

MenuHandle TracksWindow::Menu() const
{
    MenuHandle menu(CreatePopupMenu());
    const UINT selected = SelectedRows().empty() ? MF_GRAYED : MF_ENABLED;
    AppendMenuW(menu.get(), MF_STRING | selected, MenuKeep, m_texts.Get(TextId::Keep).c_str());
    AppendMenuW(menu.get(), MF_STRING | selected, MenuLeaveOut,
                m_texts.Get(TextId::LeaveOut).c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, MenuKeepAll, m_texts.Get(TextId::KeepAll).c_str());
    AppendMenuW(menu.get(), MF_STRING, MenuLeaveOutAll, m_texts.Get(TextId::LeaveOutAll).c_str());
    return menu;
}

void TracksWindow::MenuChosen(UINT item)
{
    switch (item) {
    case MenuKeep:
    case MenuLeaveOut:
        SetKept(SelectedRows(), item == MenuKeep);
        break;
    case MenuKeepAll:
    case MenuLeaveOutAll:
        for (std::vector<bool>& level : m_view.Keep)
            level.assign(level.size(), item == MenuKeepAll);
        ShowChecks();
        break;
    default:
        break;
    }
}

std::wstring TracksWindow::TipOf(size_t row) const
{
    if (Damaged(row)) {
        std::wstring problems;
        for (const PackProblem& problem : m_tracks.Problems)
            if (problem.Level == m_rows[row].Level && problem.Index == m_rows[row].Index + 1)
                problems += (problems.empty() ? L"" : L"\n") + ProblemText(m_texts, problem);
        return problems;
    }
    const std::optional<ListedTrack>& repeated = RepeatOf(row);
    if (!repeated)
        return {};
    if (repeated->Pack == m_view.Pack)
        return FormatText(m_texts.Get(TextId::RepeatsTrack),
                          {std::to_wstring(repeated->Index + 1)});
    return FormatText(m_texts.Get(TextId::RepeatsTrackIn),
                      {std::to_wstring(repeated->Index + 1),
                       repeated->Pack < m_view.PackNames.size() ? m_view.PackNames[repeated->Pack]
                                                                : std::wstring()});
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
    const int buttonsTop = client.bottom - margin - height;
    SetWindowPos(Control(IDCANCEL), nullptr, client.right - margin - width, buttonsTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(Control(IDOK), nullptr, client.right - margin - 2 * width - gap, buttonsTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    const RECT keeping = PlaceOf(Control(IDC_KEEPING));
    SetWindowPos(Control(IDC_KEEPING), nullptr, margin,
                 buttonsTop + (height - (keeping.bottom - keeping.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    const RECT find = PlaceOf(Control(IDC_FIND));
    SetWindowPos(Control(IDC_FIND), nullptr, 0, 0,
                 std::max<int>(client.right - margin - find.left, Scaled(m_window, 40)),
                 find.bottom - find.top, SWP_NOMOVE | SWP_NOZORDER);
    const RECT list = PlaceOf(Control(IDC_TRACKS));
    SetWindowPos(Control(IDC_TRACKS), nullptr, margin, list.top, client.right - 2 * margin,
                 buttonsTop - gap - list.top, SWP_NOZORDER);
    const HWND view = Control(IDC_TRACKS);
    RECT inside{};
    GetClientRect(view, &inside);
    int others = 0;
    for (int c : {LevelColumn, NumberColumn, SizeColumn})
        others +=
            static_cast<int>(SendMessageW(view, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    SendMessageW(view, LVM_SETCOLUMNWIDTH, NameColumn,
                 std::max(static_cast<int>(inside.right) - others, Scaled(m_window, 80)));
}

LRESULT CALLBACK TracksWindow::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<TracksWindow*>(self)->ListMessage(list, message, wParam, lParam);
}

// Space, and a click on the check box of a selected row, act on every
// selected row: each takes the opposite of that row's state.
LRESULT TracksWindow::ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
            const auto current = static_cast<int>(
                SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
            if (current >= 0 && static_cast<size_t>(current) < m_shown.size()) {
                std::vector<size_t> rows = SelectedRows();
                if (rows.empty())
                    rows.push_back(m_shown[static_cast<size_t>(current)]);
                SetKept(rows, !RowKept(m_shown[static_cast<size_t>(current)]));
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
        if (at >= 0 && static_cast<size_t>(at) < m_shown.size() &&
            (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
            const size_t row = m_shown[static_cast<size_t>(at)];
            std::vector<size_t> rows = SelectedRows();
            if (std::find(rows.begin(), rows.end(), row) == rows.end())
                rows = {row};
            if (!(m_view.LeaveOutRepeats && RepeatOf(row)))
                SetKept(rows, !RowKept(row));
            return 0;
        }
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
        return FALSE;
    case ShownMessage:
        if (Shown)
            Shown(m_window);
        return TRUE;
    case WM_SIZE:
        Layout();
        return TRUE;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = m_minimum;
        return TRUE;
    case WM_DESTROY:
        RemoveWindowSubclass(Control(IDC_TRACKS), &TracksWindow::ListProcedure, ListSubclass);
        return FALSE;
    case WM_CONTEXTMENU: {
        if (reinterpret_cast<HWND>(wParam) != Control(IDC_TRACKS))
            return FALSE;
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (lParam == -1) {
            at = {0, 0};
            ClientToScreen(Control(IDC_TRACKS), &at);
        }
        const MenuHandle menu = Menu();
        MenuChosen(static_cast<UINT>(TrackPopupMenu(menu.get(),
                                                    TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                    at.x, at.y, 0, m_window, nullptr)));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(m_window, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(m_window, IDCANCEL);
            return TRUE;
        case IDC_LEAVEOUT_DAMAGED:
            LeaveOutDamaged(m_view.Keep, m_tracks);
            ShowChecks();
            return TRUE;
        case IDC_FIND:
            if (HIWORD(wParam) == EN_CHANGE)
                Fill();
            return TRUE;
        case IDC_NAMESIN:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const auto choice =
                    static_cast<size_t>(SendMessageW(Control(IDC_NAMESIN), CB_GETCURSEL, 0, 0));
                if (choice < m_pageNames.size()) {
                    m_view.NamesIn = m_pageNames[choice];
                    Fill();
                }
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_TRACKS)
            return FALSE;
        if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            const bool checks =
                !m_filling && (change->uChanged & LVIF_STATE) != 0 &&
                ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0 &&
                change->iItem >= 0 && static_cast<size_t>(change->iItem) < m_shown.size();
            const size_t row = checks ? m_shown[static_cast<size_t>(change->iItem)] : 0;
            // A repeat's box is not its own while "Leave out repeats" is on.
            const bool refused = checks && m_view.LeaveOutRepeats && RepeatOf(row);
            if (header->code == LVN_ITEMCHANGED && checks && !refused) {
                m_view.Keep[LevelIndex(m_rows[row].Level)][m_rows[row].Index] =
                    (change->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
                ShowKeeping();
            }
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, refused ? TRUE : FALSE);
            return TRUE;
        }
        if (header->code == NM_CUSTOMDRAW) {
            // Repeats in grey.
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            LRESULT result = CDRF_DODEFAULT;
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                result = CDRF_NOTIFYITEMDRAW;
            else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
                     draw->nmcd.dwItemSpec < m_shown.size() &&
                     RepeatOf(m_shown[draw->nmcd.dwItemSpec]))
                draw->clrText = GetSysColor(COLOR_GRAYTEXT);
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
            return TRUE;
        }
        if (header->code == LVN_GETINFOTIPW) {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
            const auto at = static_cast<size_t>(tip->iItem);
            if (at < m_shown.size() && tip->cchTextMax > 0) {
                m_tip = TipOf(m_shown[at]);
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

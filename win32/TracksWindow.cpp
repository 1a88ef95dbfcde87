#include "win32/TracksWindow.h"

#include "win32/Resources.h"
#include "win32/Texts.h"

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <utility>

namespace trackmint {

namespace {

constexpr UINT ShownMessage = WM_APP + 1;

// The pages offered, after "System", as the list shows them and as CodePage
// knows them.
constexpr std::array<std::pair<const wchar_t*, const char*>, 5> OfferedPages = {{
    {L"UTF-8", "utf-8"},
    {L"Windows-1251", "windows-1251"},
    {L"Windows-1252", "windows-1252"},
    {L"KOI8-R", "koi8-r"},
    {L"CP866", "cp866"},
}};

constexpr std::array<unsigned, 3> LevelNames = {TextId::EasyLevel, TextId::MediumLevel,
                                                TextId::HardLevel};

void SetItemText(HWND list, int row, int column, const std::wstring& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

} // namespace

namespace {

// The user's locale's page as CodePage names it, "utf-8" where it is none
// that names can be decoded from.
std::string SystemPageName()
{
    DWORD page = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
                        LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<wchar_t*>(&page), sizeof(page) / sizeof(wchar_t)) > 0 &&
        page != 0 && page != CP_UTF8 && CodePage::Find("windows-" + std::to_string(page)))
        return "windows-" + std::to_string(page);
    return "utf-8";
}

} // namespace

CodePage SystemCodePage()
{
    return std::move(*CodePage::Find(SystemPageName()));
}

TracksWindow::TracksWindow(const TextTable& texts, std::wstring fileName, const PackTracks& tracks,
                           TrackKeep keep, TrackRepeats repeats)
    : m_texts(texts), m_fileName(std::move(fileName)), m_tracks(tracks), m_keep(std::move(keep)),
      m_repeats(std::move(repeats))
{
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < tracks.Header.EntryCount(level); ++i)
            m_rows.push_back({level, i});
}

bool TracksWindow::ShowModal(HWND owner)
{
    return RunModal(owner, IDD_TRACKS) == IDOK;
}

const std::optional<size_t>* TracksWindow::RepeatOf(size_t row) const
{
    const Row& at = m_rows[row];
    const std::vector<std::optional<size_t>>& level = m_repeats[LevelIndex(at.Level)];
    if (at.Index >= level.size() || !level[at.Index])
        return nullptr;
    return &level[at.Index];
}

void TracksWindow::InitDialog()
{
    SetWindowTextW(m_window, FormatText(m_texts.Get(TextId::TracksOf), {m_fileName}).c_str());
    SetControlText(m_window, IDC_NAMESIN_LABEL, m_texts.Get(TextId::NamesIn));
    SetControlText(m_window, IDOK, m_texts.Get(TextId::TracksOk));
    SetControlText(m_window, IDCANCEL, m_texts.Get(TextId::TracksCancel));
    FitToText(Control(IDC_NAMESIN_LABEL));
    PlaceAfter(Control(IDC_NAMESIN_LABEL), Control(IDC_NAMESIN));

    const HWND pages = Control(IDC_NAMESIN);
    const std::string systemName = SystemPageName();
    const std::wstring system = FormatText(
        m_texts.Get(TextId::SystemPage),
        {systemName == "utf-8" ? std::wstring(L"UTF-8")
                               : L"W" + std::wstring(systemName.begin() + 1, systemName.end())});
    SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(system.c_str()));
    for (const auto& [shown, name] : OfferedPages)
        SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown));
    SendMessageW(pages, CB_SETCURSEL, 0, 0);

    const HWND list = Control(IDC_TRACKS);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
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
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        const size_t level = LevelIndex(row.Level);
        const std::wstring levelName = m_texts.Get(LevelNames[level]);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(r);
        item.pszText = const_cast<wchar_t*>(levelName.c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetItemText(list, static_cast<int>(r), NumberColumn, std::to_wstring(row.Index + 1));
        SetItemText(list, static_cast<int>(r), SizeColumn,
                    std::to_wstring(m_tracks.Sizes[level][row.Index]));
        // The check box is the item's state image: 1 unchecked, 2 checked.
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(m_keep[level][row.Index] ? 2 : 1);
        SendMessageW(list, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&state));
    }
    ShowNames(SystemCodePage());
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
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);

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
    PostMessageW(m_window, ShownMessage, 0, 0);
}

void TracksWindow::ShowNames(const CodePage& page)
{
    const HWND list = Control(IDC_TRACKS);
    for (size_t r = 0; r < m_rows.size(); ++r)
        SetItemText(
            list, static_cast<int>(r), NameColumn,
            WideText(page.Decode(m_tracks.Header.Entry(m_rows[r].Level, m_rows[r].Index).Name)));
}

void TracksWindow::ShowNamesIn(int choice)
{
    if (choice <= 0) {
        ShowNames(SystemCodePage());
        return;
    }
    if (static_cast<size_t>(choice) > OfferedPages.size())
        return;
    if (std::optional<CodePage> page =
            CodePage::Find(OfferedPages[static_cast<size_t>(choice) - 1].second))
        ShowNames(*page);
}

// The list takes all the room the window has; the buttons keep to the
// bottom right, and Name takes what the other columns leave.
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
    RECT list{};
    GetWindowRect(Control(IDC_TRACKS), &list);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&list), 2);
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

void TracksWindow::TakeChecks()
{
    const HWND list = Control(IDC_TRACKS);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const UINT state =
            static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, r, LVIS_STATEIMAGEMASK));
        m_keep[LevelIndex(m_rows[r].Level)][m_rows[r].Index] = (state >> 12) == 2;
    }
}

INT_PTR TracksWindow::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitDialog();
        return TRUE;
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
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            TakeChecks();
            EndDialog(m_window, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(m_window, IDCANCEL);
            return TRUE;
        case IDC_NAMESIN:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                ShowNamesIn(
                    static_cast<int>(SendMessageW(Control(IDC_NAMESIN), CB_GETCURSEL, 0, 0)));
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != IDC_TRACKS)
            return FALSE;
        if (header->code == NM_CUSTOMDRAW) {
            // Repeats in grey.
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            LRESULT result = CDRF_DODEFAULT;
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                result = CDRF_NOTIFYITEMDRAW;
            else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
                     draw->nmcd.dwItemSpec < m_rows.size() && RepeatOf(draw->nmcd.dwItemSpec))
                draw->clrText = GetSysColor(COLOR_GRAYTEXT);
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
            return TRUE;
        }
        if (header->code == LVN_GETINFOTIPW) {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
            const size_t row = static_cast<size_t>(tip->iItem);
            if (row < m_rows.size() && tip->cchTextMax > 0) {
                if (const std::optional<size_t>* repeated = RepeatOf(row)) {
                    m_tip = FormatText(m_texts.Get(TextId::RepeatsTrack),
                                       {std::to_wstring(**repeated + 1)});
                    lstrcpynW(tip->pszText, m_tip.c_str(), tip->cchTextMax);
                }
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

// trackmint.exe with packs as they come: damaged ones, bad files, names in
// other code pages, repeats across packs, and the list's context menu.

#include "runtime/CodePage.h"
#include "runtime/Utf16.h"
#include "tests/support/FileHelpers.h"
#include "tests/win32/ProgramFixture.h"
#include "win32/Resources.h"
#include "win32/Window.h"

#include <array>
#include <cctype>
#include <commctrl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trackmint::testing {
namespace {

// Easy a, hard h1, h2, h3, with the last block and a byte of h2's gone: h3
// starts and h2 ends past the end of the file.
std::string CutPack()
{
    const std::string whole =
        BuildPack({{{{"a", "aaaa"}}, {}, {{"h1", "1111"}, {"h2", "2222"}, {"h3", "3333"}}}});
    return whole.substr(0, whole.size() - 5);
}

bool Checked(HWND list, int row)
{
    return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) &
            LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

// The tip of a row of the Tracks window, as the list asks for it.
std::wstring TracksTip(HWND window, int row)
{
    std::wstring tip(512, L'\0');
    NMLVGETINFOTIPW info{};
    info.hdr = {GetDlgItem(window, IDC_TRACKS), IDC_TRACKS, static_cast<UINT>(LVN_GETINFOTIPW)};
    info.pszText = tip.data();
    info.cchTextMax = static_cast<int>(tip.size());
    info.iItem = row;
    SendMessageW(window, WM_NOTIFY, IDC_TRACKS, reinterpret_cast<LPARAM>(&info));
    return tip.c_str();
}

// Whether the Tracks window draws the row's text in grey.
bool Grey(HWND window, int row)
{
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr = {GetDlgItem(window, IDC_TRACKS), IDC_TRACKS, static_cast<UINT>(NM_CUSTOMDRAW)};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
    SendMessageW(window, WM_NOTIFY, IDC_TRACKS, reinterpret_cast<LPARAM>(&draw));
    return draw.clrText == GetSysColor(COLOR_GRAYTEXT);
}

// Opens the Tracks window of the pack at row, runs act in it and closes it
// with Ok or Cancel.
void InTracks(Program& program, size_t row, const std::function<void(HWND)>& act, bool ok)
{
    program.form1->TracksShown = [&](HWND window) {
        act(window);
        PostMessageW(GetDlgItem(window, ok ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
    };
    program.form1->ListBox1Activated(row);
    program.form1->TracksShown = nullptr;
}

BOOL CALLBACK FindToolTip(HWND window, LPARAM found)
{
    std::wstring name(64, L'\0');
    name.resize(static_cast<size_t>(GetClassNameW(window, name.data(), 64)));
    auto* tip = reinterpret_cast<HWND*>(found);
    if (name == TOOLTIPS_CLASSW && GetWindow(window, GW_OWNER) == tip[1]) {
        tip[0] = window;
        return FALSE;
    }
    return TRUE;
}

// The tip of the main list's row, as its tooltip asks for it once the
// pointer rests there.
std::wstring ListTip(const Program& program, int row)
{
    const HWND list = program.Control(IDC_LISTBOX1);
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2));
    std::array<HWND, 2> tip = {nullptr, program.Window()};
    EnumThreadWindows(GetCurrentThreadId(), &FindToolTip, reinterpret_cast<LPARAM>(tip.data()));
    NMTTDISPINFOW info{};
    info.hdr = {tip[0], 0, static_cast<UINT>(TTN_GETDISPINFOW)};
    SendMessageW(program.Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? std::wstring(info.lpszText) : std::wstring();
}

// Pixels of the start of a drawn row that are neither the background nor
// the row's blue text, smoothed or not: the warning icon's.
int IconPixels(const Program& program, int row)
{
    const HWND list = program.Control(IDC_LISTBOX1);
    const HDC screen = GetDC(list);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 20);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = IDC_LISTBOX1;
    item.itemID = static_cast<UINT>(row);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = {0, 0, 200, 20};
    SendMessageW(program.Window(), WM_DRAWITEM, IDC_LISTBOX1, reinterpret_cast<LPARAM>(&item));
    int pixels = 0;
    for (int x = 0; x <= GetSystemMetrics(SM_CXSMICON); ++x)
        for (int y = 0; y < 20; ++y) {
            const COLORREF colour = GetPixel(dc, x, y);
            pixels += GetBValue(colour) < 200 || GetRValue(colour) != GetGValue(colour) ? 1 : 0;
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list, screen);
    return pixels;
}

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t from = 0;
    for (size_t at; (at = text.find(L'\n', from)) != std::wstring::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

TEST(PackListTest, ACutPackWarnsAndItsSoundTracksMerge)
{
    Program program;
    const std::wstring sound = program.WritePack("sound.lvk", BuildPack(ContentA()));
    const std::wstring cut = program.WritePack("cut.lvk", CutPack());
    program.Add({sound});
    program.Add({cut});
    ASSERT_TRUE(program.dialogs.errors.empty());

    EXPECT_EQ(IconPixels(program, 0), 0);
    EXPECT_GT(IconPixels(program, 1), 0);
    const std::vector<std::wstring> lines = Lines(ListTip(program, 1));
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines.front(), cut);
    EXPECT_EQ(std::vector<std::wstring>(lines.end() - 2, lines.end()),
              (std::vector<std::wstring>{
                  L"Damaged: hard 2: The track's data end past the end of the file.",
                  L"Damaged: hard 3: The track's data start past the end of the file."}));
    EXPECT_EQ(Lines(ListTip(program, 0)).size(), 5U);

    // Kept in, the damaged tracks are named, all in one box, before a name
    // is asked for; Cancel merges nothing.
    const std::wstring output = Widen(program.temp.File("out.lvk"));
    const size_t dialogs = program.dialogs.filters.size();
    program.Click(IDC_BUTTON3);
    ASSERT_EQ(program.dialogs.questions.size(), 1U);
    EXPECT_EQ(program.dialogs.questions[0].text,
              L"2 damaged tracks are kept and cannot be merged.");
    EXPECT_EQ(Lines(program.dialogs.questions[0].detail),
              (std::vector<std::wstring>{
                  cut + L": hard 2: The track's data end past the end of the file.",
                  cut + L": hard 3: The track's data start past the end of the file.",
                  L"Leave them out"}));
    EXPECT_EQ(program.dialogs.filters.size(), dialogs);
    EXPECT_TRUE(program.savingEnds.empty());

    std::wstring line;
    std::wstring tip;
    std::vector<bool> before;
    std::vector<bool> after;
    InTracks(
        program, 1,
        [&](HWND window) {
            line = WindowText(GetDlgItem(window, IDC_DAMAGED));
            tip = TracksTip(window, 2);
            const HWND list = GetDlgItem(window, IDC_TRACKS);
            for (int row = 0; row < 4; ++row)
                before.push_back(Checked(list, row));
            SendMessageW(GetDlgItem(window, IDC_LEAVEOUT_DAMAGED), BM_CLICK, 0, 0);
            for (int row = 0; row < 4; ++row)
                after.push_back(Checked(list, row));
        },
        false);
    EXPECT_EQ(line, L"2 damaged tracks cannot be merged.");
    EXPECT_EQ(tip, L"hard 2: The track's data end past the end of the file.");
    EXPECT_EQ(before, (std::vector<bool>{true, true, true, true}));
    // Rows: easy a, hard h1, h2, h3.
    EXPECT_EQ(after, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{sound, cut}));

    // "Leave them out" in the box leaves them out and saves the rest.
    program.dialogs.confirmAnswers.push_back(true);
    EXPECT_EQ(program.Save(output).label, L"  Save ok!");
    EXPECT_TRUE(program.dialogs.errors.empty());
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{sound, cut + L" (2 left out)"}));
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"2", L"1", L"5", L"2"}));
    EXPECT_EQ(ReadFileBytes(Utf8(output)), BuildPack({{{{"a1", "xx"}, {"a", "aaaa"}},
                                                       {{"a2", "y"}, {"a3", "zzz"}},
                                                       {{"h1", "1111"}}}}));
}

TEST(PackListTest, FiveBadFilesGiveOneBoxWithALineEach)
{
    Program program;
    const std::wstring good = program.WritePack("good.lvk", BuildPack(ContentB()));
    std::vector<std::wstring> paths;
    std::vector<std::wstring> lines;
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "bad" + std::to_string(i) + ".lvk";
        // A name that runs past the end, or no file at all.
        const bool cut = i % 2 == 1;
        paths.push_back(cut ? program.WritePack(name, Int32BE(1) + Int32BE(20) + "name")
                            : Widen(program.temp.File(name)));
        lines.push_back(paths.back() + (cut ? L": Read beyond end of file" : L": File not found"));
    }
    paths.insert(paths.begin() + 2, good);
    program.Add(paths);
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    EXPECT_EQ(program.dialogs.errors[0].text, L"5 packs could not be added.");
    EXPECT_EQ(Lines(program.dialogs.errors[0].detail), lines);
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{good}));
}

// "Трасса" and "Город" in Windows-1251.
const std::string Trassa = "\xD2\xF0\xE0\xF1\xF1\xE0";
const std::string Gorod = "\xC3\xEE\xF0\xEE\xE4";

std::wstring PageShown(std::string_view name)
{
    std::wstring text;
    for (char c : name)
        text += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
    return text.starts_with(L"WINDOWS-") ? L"Windows-" + text.substr(8) : text;
}

TEST(TracksWindowTest, NamesStartInTheirPacksOwnPage)
{
    Program program;
    std::vector<TrackContent> cyrillic;
    for (int i = 0; i < 40; ++i)
        cyrillic.push_back({(i % 2 == 0 ? Trassa : Gorod) + " " + std::to_string(i / 2 + 1),
                            "data" + std::to_string(i)});
    program.Add({program.WritePack("1251.lvk", BuildPack({{cyrillic, {}, {}}})),
                 program.WritePack("utf8.lvk",
                                   BuildPack({{{{"Трасса 1", "a"}, {"Город", "b"}}, {}, {}}}))});
    std::string_view cyrillicPage = "windows-1251";
    // MLang, through which Windows detects, answers nothing under wine: the
    // page is then the system's, as for any names the detector is unsure of.
    if (CodePage::Detect({Trassa, Gorod}) == CodePage::SystemName())
        cyrillicPage = CodePage::SystemName();

    const auto seen = [&](size_t row) {
        std::vector<std::wstring> shown;
        InTracks(
            program, row,
            [&](HWND window) {
                shown.push_back(WindowText(GetDlgItem(window, IDC_NAMESIN)));
                shown.push_back(ItemText(GetDlgItem(window, IDC_TRACKS), 1, 2));
            },
            false);
        return shown;
    };
    const std::vector<std::wstring> first = seen(0);
    ASSERT_EQ(first.size(), 2U);
    EXPECT_EQ(first[0], PageShown(cyrillicPage));
    if (cyrillicPage == "windows-1251") {
        EXPECT_EQ(first[1], L"Город 1");
    }
    EXPECT_EQ(seen(1), (std::vector<std::wstring>{L"UTF-8", L"Город"}));
}

TEST(TracksWindowTest, RepeatsOfAnEarlierPackAreGreyAndNamed)
{
    Program program;
    program.Add(
        {program.WritePack("a.lvk", BuildPack(ContentA())),
         program.WritePack("again.lvk", BuildPack({{{{"new", "n"}, {"a1", "xx"}}, {}, {}}}))});
    ASSERT_TRUE(Program::ProcessUntil([&] { return program.form1->HashingDone(); }));

    struct Seen
    {
        std::vector<bool> grey;
        std::vector<std::wstring> tips;
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [&](size_t pack, int rows) {
        Seen shown;
        InTracks(
            program, pack,
            [&](HWND window) {
                for (int row = 0; row < rows; ++row) {
                    shown.grey.push_back(Grey(window, row));
                    shown.tips.push_back(TracksTip(window, row));
                }
            },
            false);
        return shown;
    };
    // The earlier pack keeps its own; the later one's repeat names it.
    EXPECT_EQ(seen(0, 3), (Seen{{false, false, false}, {L"", L"", L""}}));
    EXPECT_EQ(seen(1, 2),
              (Seen{{false, true},
                    {L"", L"Repeats track 1 of this level in a.lvk: same name and data"}}));
}

// A merge over a listed pack, a pack changed before Browse, and one changed
// before its Tracks window opens: each is read again, its row and the totals
// follow, and the user is told which changed.
TEST(PackListTest, PacksChangedOnDiskAreReadAgainAndNamed)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(ContentB()));
    program.Add({a, b});
    EXPECT_EQ(IconPixels(program, 0), 0);

    // Saved over a: a now holds both.
    EXPECT_EQ(program.Save(a).label, L"  Save ok!");
    ASSERT_EQ(program.dialogs.notices.size(), 1U);
    EXPECT_EQ(program.dialogs.notices[0].text,
              L"1 packs have changed on disk since they were listed. Their tracks and the totals "
              L"are read again.");
    EXPECT_EQ(program.dialogs.notices[0].detail, a);
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"1", L"2", L"6", L"9", L"2"}));
    EXPECT_GT(IconPixels(program, 0), 0);
    EXPECT_EQ(Lines(ListTip(program, 0)).back(), L"Changed on disk");

    // Changed before Browse: the totals follow before a name is asked for,
    // and the merge writes what they say.
    WriteFileBytes(Utf8(b), BuildPack({{{{"n", "new"}}, {}, {}}}));
    const std::wstring output = Widen(program.temp.File("out.lvk"));
    EXPECT_EQ(program.Save(output).label, L"  Save ok!");
    ASSERT_EQ(program.dialogs.notices.size(), 2U);
    EXPECT_EQ(program.dialogs.notices[1].detail, b);
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"2", L"3", L"7", L"2"}));
    EXPECT_EQ(ReadFileBytes(Utf8(output)),
              BuildPack(Combine({ContentA(), ContentB(), {{{{"n", "new"}}, {}, {}}}})));

    // Changed before its Tracks window opens: the totals are drawn again.
    WriteFileBytes(Utf8(b), BuildPack(ContentA()));
    InTracks(
        program, 1, [](HWND) {}, false);
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"4", L"3", L"9", L"2"}));
}

// The list's context menu over packs a, b, c: what each command leaves.
struct MenuCase
{
    const char* name;
    std::vector<int> selected;
    UINT item;
    std::vector<std::wstring> order; // file names
    std::vector<int> selectedAfter;
    friend void PrintTo(const MenuCase& menuCase, std::ostream* out) { *out << menuCase.name; }
};

class ListMenuTest : public ::testing::TestWithParam<MenuCase>
{
};

using Item = TForm1::ListMenuItem;

TEST_P(ListMenuTest, ActsOnTheSelectedPacks)
{
    Program program;
    std::vector<std::wstring> paths;
    for (const char* name : {"a", "b", "c"})
        paths.push_back(program.WritePack(std::string(name) + ".lvk", BuildPack(ContentA())));
    program.Add(paths);
    program.Select(GetParam().selected);

    const MenuHandle menu = program.form1->ListMenu();
    // Four commands and Delete, the list's jobs, then "Arrange...", which
    // needs no selection.
    ASSERT_EQ(GetMenuItemCount(menu.get()), 11);
    EXPECT_EQ(GetMenuState(menu.get(), Item::MenuArrange, MF_BYCOMMAND) & MF_GRAYED, 0U);
    EXPECT_EQ(GetMenuState(menu.get(), GetParam().item, MF_BYCOMMAND) & MF_GRAYED,
              GetParam().selected.empty() ? UINT(MF_GRAYED) : 0U);
    program.form1->ListMenuChosen(GetParam().item);

    std::vector<std::wstring> order;
    for (const std::wstring& listed : program.ListedTexts())
        order.push_back(listed.substr(listed.find_last_of(L'\\') + 1));
    EXPECT_EQ(order, GetParam().order);
    std::vector<int> selected;
    const HWND list = program.Control(IDC_LISTBOX1);
    for (int row = 0; row < static_cast<int>(order.size()); ++row)
        if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0)
            selected.push_back(row);
    EXPECT_EQ(selected, GetParam().selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListMenuTest,
    ::testing::Values(
        MenuCase{"MoveUp", {1, 2}, Item::MenuMoveUp, {L"b.lvk", L"c.lvk", L"a.lvk"}, {0, 1}},
        MenuCase{"MoveUpAtTheTop", {0}, Item::MenuMoveUp, {L"a.lvk", L"b.lvk", L"c.lvk"}, {0}},
        // Each selected pack passes its neighbour; the one at the top stays.
        MenuCase{"MoveUpApart", {0, 2}, Item::MenuMoveUp, {L"a.lvk", L"c.lvk", L"b.lvk"}, {0, 1}},
        MenuCase{"MoveDown", {0}, Item::MenuMoveDown, {L"b.lvk", L"a.lvk", L"c.lvk"}, {1}},
        // The next row is selected, so that Delete goes on from there.
        MenuCase{"Delete", {0, 2}, Item::MenuDelete, {L"b.lvk"}, {0}},
        MenuCase{"NothingSelected", {}, Item::MenuDelete, {L"a.lvk", L"b.lvk", L"c.lvk"}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace trackmint::testing

// The main and About windows of trackmint.exe, driven through their controls.

#include "runtime/Utf16.h"
#include "tests/support/FileHelpers.h"
#include "tests/win32/ProgramFixture.h"
#include "view/Texts.h"
#include "win32/Resources.h"
#include "win32/Texts.h"
#include "win32/Window.h"

#include <commctrl.h>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <shlobj.h>

namespace trackmint::testing {
namespace {

// The languages the window is started in; the error box test also uses the Russian one.
constexpr LANGID English = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID Russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);

// The controls whose texts StartTexts gives, in its order.
constexpr int StartControls[] = {
    IDC_BUTTON2,   IDC_BUTTON1,   IDC_BUTTON3,   IDC_LABEL(1),  IDC_LABEL(2),
    IDC_CHECKBOX1, IDC_GROUPBOX1, IDC_GROUPBOX2, IDC_GROUPBOX3, IDC_LABEL(3),
    IDC_LABEL(4),  IDC_LABEL(5),  IDC_LABEL(6),  IDC_LABEL(7),
};

// One language's expected texts for the start test. Its name is the test's suffix and is what
// PrintTo prints.
struct StartTexts
{
    const char* name;
    LANGID language;
    std::vector<std::wstring> controls; // one for each of StartControls
    std::vector<std::wstring> about;    // caption, four lines, button
    friend void PrintTo(const StartTexts& texts, std::ostream* out) { *out << texts.name; }
};

class StartTest : public ::testing::TestWithParam<StartTexts>
{
};

TEST_P(StartTest, ShowsItsTexts)
{
    // The program starts in the given interface language, which picks the texts checked below.
    Program program(GetParam().language);
    EXPECT_EQ(WindowText(program.Window()), L"Trackmint 1.0");
    ASSERT_EQ(GetParam().controls.size(), std::size(StartControls));
    // The size check above keeps this loop in range. On failure the control's id is printed to
    // tell which one differs.
    for (size_t i = 0; i < std::size(StartControls); ++i)
        EXPECT_EQ(program.Text(StartControls[i]), GetParam().controls[i]) << StartControls[i];
    // The values start empty, and Browse disabled.
    EXPECT_EQ(program.Totals(), std::vector<std::wstring>(5));
    EXPECT_FALSE(IsWindowEnabled(program.Control(IDC_BUTTON3)));

    std::vector<std::wstring> about;
    // The About window runs modally inside the click below. This hook records its texts, then
    // clicks Ok so that its modal loop ends.
    program.form2->Shown = [&](HWND window) {
        about.push_back(WindowText(window));
        for (int id : {IDC_LABEL(1), IDC_LABEL(2), IDC_LABEL(3), IDC_LABEL(4), IDOK})
            about.push_back(WindowText(GetDlgItem(window, id)));
        // Posted, so the About window's own loop handles the click after the texts are read.
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    // The "About..." label is clicked as a mouse clicks it.
    SendMessageW(program.Control(IDC_LABEL(2)), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(program.Control(IDC_LABEL(2)), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // about is compared only after the click returns, which needs the About window to be shown and
    // closed within it.
    EXPECT_EQ(about, GetParam().about);
}

// Each language runs as its own case, named English or Russian by the last argument.
INSTANTIATE_TEST_SUITE_P(
    Languages, StartTest,
    ::testing::Values(
        StartTexts{"English",
                   English,
                   {L"Add", L"Delete", L"Browse", L"Save: ", L"About...", L"Leave out repeats",
                    L" Info ", L" Total tracks ", L"Total ", L"Easy: ", L"Medium: ", L"Hard: ",
                    L"Tracks: ", L"Files: "},
                   {L"About Trackmint 1.0", L"Trackmint 1.0 (c) 2026 the Trackmint developers",
                    L"E-mail: not yet published", L"Messenger: not yet published",
                    L"Web: not yet published", L"Ok"}},
        StartTexts{"Russian",
                   Russian,
                   {L"Добавить", L"Удалить", L"Обзор", L"Сохранить: ", L"О программе...",
                    L"Без повторов", L" Сведения ", L" Всего треков ", L"Итого ", L"Лёгких: ",
                    L"Средних: ", L"Сложных: ", L"Треков: ", L"Файлов: "},
                   {L"О программе Trackmint 1.0", L"Trackmint 1.0 (c) 2026 разработчики Trackmint",
                    L"Эл. почта: пока не опубликована", L"Мессенджер: пока не опубликован",
                    L"Сайт: пока не опубликован", L"ОК"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The tip of the item under the pointer, as the window's tooltip asks for it.
std::wstring ToolTipAt(const Program& program, int row)
{
    const HWND list = program.Control(IDC_LISTBOX1);
    RECT rect{};
    // The row's rectangle gives a point inside it: 4 pixels in from the left, halfway down.
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // The move comes first, so the window can know which row is under the pointer when it is asked
    // for the tip text.
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2));
    // The main window is the owner to match. tip stays null if no tooltip is found.
    struct Search
    {
        HWND owner;
        HWND tip = nullptr;
    } search{program.Window()};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            auto* state = reinterpret_cast<Search*>(found);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // A window matches only if the main window owns it and its class is the common tooltip
            // class. Returning TRUE keeps the enumeration going over every window of the thread.
            if (GetWindow(window, GW_OWNER) == state->owner &&
                std::wstring(name) == TOOLTIPS_CLASSW)
                state->tip = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    NMTTDISPINFOW info{};
    // A TTN_GETDISPINFOW notification shaped as the tooltip would send it, with the found tooltip
    // as sender.
    info.hdr = {search.tip, 0, static_cast<UINT>(TTN_GETDISPINFOW)};
    SendMessageW(program.Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    // If the window sets no text, an empty string is returned.
    return info.lpszText ? info.lpszText : L"";
}

TEST(MainWindowTest, AddListsEveryChosenPackAndCountsIt)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(ContentB()));
    // Chosen together, they are listed in the order of their names.
    program.Add({b, a});
    ASSERT_TRUE(program.dialogs.errors.empty()) << Utf8(program.dialogs.errors[0].text);
    // a is row 0 and b is row 1, although they were chosen the other way round.
    ASSERT_EQ(program.ListedTexts(), (std::vector<std::wstring>{a, b}));
    // a has 1 easy and 2 medium tracks, and b has 3 hard: totals 1, 2 and 3, six tracks, two
    // files.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"1", L"2", L"3", L"6", L"2"}));
    // Browse is enabled once the list is not empty.
    EXPECT_TRUE(IsWindowEnabled(program.Control(IDC_BUTTON3)));
    EXPECT_EQ(program.dialogs.filters.back(), L"Lvk files (*.lvk)");
    // Row 1 is b. Its tip gives its path, its count at each level and its size.
    EXPECT_EQ(ToolTipAt(program, 1), b + L"\nEasy: 0\nMedium: 0\nHard: 3\nSize: 39 bytes");

    // The same pack again is listed and counted again; the next dialog
    // starts in the folder of the last chosen file.
    program.Add({a});
    // Counting a a second time adds 1, 2 and 0: 2, 4 and 3, nine tracks, three files.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"4", L"3", L"9", L"3"}));
    EXPECT_EQ(program.dialogs.openFolders.back(), Widen(program.temp.Path()));

    // A cancelled dialog changes nothing.
    program.Click(IDC_BUTTON2);
    // IDC_BUTTON2 is Add, clicked above with no answer queued for its dialog.
    EXPECT_EQ(program.ListedTexts().size(), 3U);
}

TEST(MainWindowTest, DeleteRemovesTheSelectedPacksByButtonOrKey)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(ContentB()));
    program.Add({a, b});
    // a is now listed twice, at rows 0 and 2.
    program.Add({a});

    // Nothing selected: nothing changes.
    program.Click(IDC_BUTTON1);
    // IDC_BUTTON1 is Delete; with no row selected it removed nothing.
    EXPECT_EQ(program.ListedTexts().size(), 3U);

    // Both copies of a go in one click.
    program.Select({0, 2});
    program.Click(IDC_BUTTON1);
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{b}));
    // Only b's three hard tracks remain.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"0", L"0", L"3", L"3", L"1"}));
    EXPECT_TRUE(IsWindowEnabled(program.Control(IDC_BUTTON3)));

    // A pack gone from disk is deleted all the same, by the counts it added.
    RemoveFile(Utf8(b));
    program.Select({0});
    // The Delete key on the list does what the button does.
    SendMessageW(program.Control(IDC_LISTBOX1), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(program.ListedTexts().empty());
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"0", L"0", L"0", L"0", L"0"}));
    EXPECT_FALSE(IsWindowEnabled(program.Control(IDC_BUTTON3)));
    // No error is shown, even though b can no longer be read.
    EXPECT_TRUE(program.dialogs.errors.empty());
}

// After Delete the next row is selected, or the last, so that the key can be
// pressed again.
TEST(MainWindowTest, DeleteTwiceGoesOnWithTheNextRow)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(ContentB()));
    const std::wstring c = program.WritePack("c.lvk", BuildPack(ContentA()));
    program.Add({a, b, c});
    program.Select({1});
    const HWND list = program.Control(IDC_LISTBOX1);
    SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    // c moved up into the deleted row and is selected, so the next key press deletes it.
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{a, c}));
    SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    // c was the last row, so a, now last, is selected next.
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{a}));
    SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(program.ListedTexts().empty());
    // Browse is disabled again once the list is empty.
    EXPECT_FALSE(IsWindowEnabled(program.Control(IDC_BUTTON3)));
}

void DragItem(HWND list, int from, int to)
{
    RECT source{};
    RECT target{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(from),
                 reinterpret_cast<LPARAM>(&source));
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(&target));
    const int x = (source.left + source.right) / 2;
    const int y = (source.top + source.bottom) / 2;
    const int toY = (target.top + target.bottom) / 2;
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // Two moves with the button held, the first halfway, give the list movement before the pointer
    // reaches the target row.
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, (y + toY) / 2));
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, toY));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, toY));
}

TEST(MainWindowTest, ReorderMovesTheSelectionAndTheMergeFollows)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(ContentB()));
    // c has a single easy track.
    const std::wstring c = program.WritePack("c.lvk", BuildPack({{{{"c1", "c"}}, {}, {}}}));
    program.Add({a, b, c});
    const HWND list = program.Control(IDC_LISTBOX1);

    struct Step
    {
        std::function<void()> act;
        std::vector<std::wstring> order;
    };
    // Traced from a, b, c: Ctrl+Down on row 0 gives b, a, c. Ctrl+Up on row 2 gives b, c, a.
    // Dragging row 0 onto row 2 puts b just before a, giving c, b, a.
    const std::vector<Step> steps = {
        {[&] { program.Select({0}), PressWithControl(list, VK_DOWN); }, {b, a, c}},
        // At the end it stays.
        {[&] { program.Select({2}), PressWithControl(list, VK_DOWN); }, {b, a, c}},
        {[&] { program.Select({2}), PressWithControl(list, VK_UP); }, {b, c, a}},
        // Without Ctrl the arrows only move the caret.
        {[&] { program.Select({0}), SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0); }, {b, c, a}},
        {[&] { program.Select({}), DragItem(list, 0, 2); }, {c, b, a}},
    };
    // Each step states the whole order expected after it, and its index is printed on failure.
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(program.ListedTexts(), steps[i].order) << "step " << i;
    }
    // The form's own pack order, in UTF-8, follows the reordered list.
    EXPECT_EQ(program.form1->ListedPacks(), (std::vector<std::string>{Utf8(c), Utf8(b), Utf8(a)}));
    // Reordering changes no counts: 2 easy from a and c, 2 medium, 3 hard, seven tracks, three
    // files.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"2", L"3", L"7", L"3"}));
}

struct Unreadable
{
    const char* name;
    std::string bytes; // none: no file at all
    const wchar_t* text;
    friend void PrintTo(const Unreadable& unreadable, std::ostream* out)
    {
        *out << unreadable.name;
    }
};

class UnreadableTest : public ::testing::TestWithParam<Unreadable>
{
};

TEST_P(UnreadableTest, AddShowsTheErrorBoxAndListsTheOthers)
{
    Program program;
    const std::wstring good = program.WritePack("good.lvk", BuildPack(ContentB()));
    // Empty bytes mean no file is written, so the path points at nothing.
    const std::wstring bad = GetParam().bytes.empty()
                                 ? Widen(program.temp.File("missing.lvk"))
                                 : program.WritePack("bad.lvk", GetParam().bytes);
    program.Add({bad, good});
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    EXPECT_EQ(program.dialogs.errors[0].text, GetParam().text);
    // The error's detail is the path that failed.
    EXPECT_EQ(program.dialogs.errors[0].detail, bad);
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{good}));
    // Only good's counts appear: b's three hard tracks.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"0", L"0", L"3", L"3", L"1"}));
}

// The name field names each case, so the cases read Missing and CutShort.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableTest,
                         ::testing::Values(Unreadable{"Missing", "", L"File not found"},
                                           Unreadable{"CutShort", Int32BE(1) + Int32BE(20) + "name",
                                                      L"Read beyond end of file"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MainWindowTest, RussianErrorBox)
{
    Program program(Russian);
    program.Add({Widen(program.temp.File("missing.lvk"))});
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    // The error text comes from the Russian table.
    EXPECT_EQ(program.dialogs.errors[0].text, L"Файл не найден");
}

// An HDROP as Explorer makes it: DROPFILES, then the wide paths, each ended
// by a null, and one more null.
HGLOBAL MakeDrop(const std::vector<std::wstring>& paths)
{
    std::wstring all;
    for (const std::wstring& path : paths)
        all += path + L'\0';
    all += L'\0';
    // The block holds the header followed by the path list, and pFiles gives that list's offset.
    const size_t bytes = sizeof(DROPFILES) + all.size() * sizeof(wchar_t);
    // GHND gives movable, zeroed memory, the kind of block a drop handle refers to.
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    // fWide marks the paths as UTF-16.
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), all.data(),
                all.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

TEST(MainWindowTest, DropListsPacksAndTheFoldersPacksAndNamesTheRest)
{
    Program program;
    const std::string folder = program.temp.File("folder");
    // folder holds two packs and a text file; empty holds nothing.
    CreateDirectoryW(Widen(folder).c_str(), nullptr);
    CreateDirectoryW(Widen(program.temp.File("empty")).c_str(), nullptr);
    WriteFileBytes(folder + "\\10.lvk", BuildPack(ContentA()));
    // An upper-case extension still counts as a pack.
    WriteFileBytes(folder + "\\2.LVK", BuildPack(ContentB()));
    WriteFileBytes(folder + "\\notes.txt", "no pack");
    const std::wstring single = program.WritePack("single.lvk", BuildPack(ContentB()));
    // Pack bytes under a .txt name, which a drop refuses because of the name.
    const std::wstring text = program.WritePack("notes.txt", BuildPack(ContentB()));
    const std::wstring empty = Widen(program.temp.File("empty"));

    // The window takes the drop and releases it.
    SendMessageW(program.Window(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({single, Widen(folder), text, empty})), 0);
    // single comes first, then the folder's packs with 2 before 10, a numeric order. The folder's
    // notes.txt is skipped without being named.
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{single, Widen(folder + "\\2.LVK"),
                                                                Widen(folder + "\\10.lvk")}));
    // single and 2.LVK bring 3 hard tracks each, and 10.lvk brings 1 easy and 2 medium: 1, 2 and
    // 6, nine tracks, three files.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"1", L"2", L"6", L"9", L"3"}));
    ASSERT_EQ(program.dialogs.notices.size(), 1U);
    EXPECT_EQ(program.dialogs.notices[0].text,
              L"Only packs (*.lvk) and folders that hold them can be added.");
    // Only the dropped items that were refused are named, one per line after the heading.
    EXPECT_EQ(program.dialogs.notices[0].detail, L"Not added:\n" + text + L"\n" + empty);

    // Named on the command line, a file is read whatever its name.
    program.form1->OpenPacks({text});
    // OpenPacks reads in the background, so the test waits before looking.
    program.WaitForReading();
    EXPECT_EQ(program.ListedTexts().back(), text);
    // The file named on the command line raises no second notice.
    EXPECT_EQ(program.dialogs.notices.size(), 1U);
}

} // namespace
} // namespace trackmint::testing

namespace trackmint::testing {
namespace {

// One case: the language, a byte count and the text it must give.
struct Size
{
    LANGID language;
    int64_t bytes;
    const wchar_t* text;
};

TEST(PackInfoTest, SizesReadAsPeopleReadThem)
{
    constexpr LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    constexpr LANGID russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    // 1048576 is exactly 1 MiB, shown with one decimal and the exact count in brackets. Russian
    // groups digits with a no-break space and uses a comma as decimal sign. The word form follows
    // the number: 1 takes one form, 2 and 1234 another, and 5, 12 and 21 a third.
    const Size sizes[] = {
        {english, 0, L"0 bytes"},
        {english, 1, L"1 byte"},
        {english, 12345, L"12,345 bytes"},
        {english, 1048576, L"1.0 MiB (1,048,576 bytes)"},
        // One decimal that would read 1024.0 MiB goes up a unit.
        {english, 1073741823, L"1.0 GiB (1,073,741,823 bytes)"},
        {russian, 1, L"1 байт"},
        {russian, 2, L"2 байта"},
        {russian, 5, L"5 байт"},
        {russian, 21, L"21 байт"},
        {russian, 12, L"12 байт"},
        {russian, 1234, L"1\u00a0234 байта"},
        {russian, 1572864, L"1,5 МиБ (1\u00a0572\u00a0864 байта)"},
    };
    // The byte count is printed on failure.
    for (const Size& size : sizes)
        EXPECT_EQ(WideText(SizeText(TextTable(size.language), size.bytes)), size.text)
            << size.bytes;
}

// Every text the view composes is in the string tables, so that none shows
// in English in the Russian window.
TEST(PackInfoTest, TheViewsTextsAreInTheStringTables)
{
    const TextTable russian(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    // Each text the view can compose must have an id in the Russian table. A failure prints the
    // text's context and its English.
    for (const Text* text : AllTexts())
        EXPECT_TRUE(russian.IdOf(*text)) << text->Context << ": " << text->English;
}

// Many packs come in batches while the window goes on: the status says so
// until the last is listed, in the order chosen.
TEST(MainWindowTest, ManyPacksAreListedAsTheyAreRead)
{
    Program program;
    std::vector<std::wstring> paths;
    // Written from 299 down to 0, and chosen in that order.
    for (int at = 300; at-- > 0;)
        paths.push_back(program.WritePack(std::to_string(at) + ".lvk", BuildPack(ContentA())));
    program.dialogs.openAnswers.push_back(paths);
    program.Click(IDC_BUTTON2);
    // Right after Add the status shows reading while the list is still empty, so the reading goes
    // on after the click returns.
    EXPECT_EQ(program.Text(IDC_READING), L"Reading packs...");
    EXPECT_EQ(SendMessageW(program.Control(IDC_LISTBOX1), LB_GETCOUNT, 0, 0), 0);
    program.WaitForReading();
    EXPECT_EQ(program.Text(IDC_READING), L"");
    const std::vector<std::wstring> listed = program.ListedTexts();
    ASSERT_EQ(listed.size(), 300U);
    // The packs are listed by number, not in the order chosen: 0.lvk first and 299.lvk last, which
    // a plain text order would not give.
    EXPECT_EQ(listed.front(), paths.back());
    EXPECT_EQ(listed.back(), paths.front());
    // 300 copies of a: 300 easy, 600 medium, no hard, 900 tracks.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"300", L"600", L"0", L"900", L"300"}));
    // No dialog of any kind was shown.
    EXPECT_TRUE(program.dialogs.shown.empty());
}

// The window closed while its worker reads: the worker stops, and what it
// had posted goes with the window.
TEST(MainWindowTest, ClosingWhileReading)
{
    Program program;
    std::vector<std::wstring> paths;
    // Enough packs that reading is still running when the window closes.
    for (int at = 0; at < 2000; ++at)
        paths.push_back(program.WritePack(std::to_string(at) + ".lvk", BuildPack(ContentA())));
    program.dialogs.openAnswers.push_back(paths);
    program.Click(IDC_BUTTON2);
    const HWND list = program.Control(IDC_LISTBOX1);
    // Waits until at least one pack is listed, so the worker has begun posting.
    EXPECT_TRUE(Program::ProcessUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0; }));
    SendMessageW(program.Window(), WM_CLOSE, 0, 0);
    // Reading has stopped by the time WM_CLOSE returns.
    EXPECT_FALSE(program.form1->Reading());
    // Lets queued messages run; whatever the worker posted must neither reach the destroyed list
    // nor show a dialog.
    Program::ProcessUntil([] { return true; });
    // The list was destroyed with the main window.
    EXPECT_FALSE(IsWindow(list));
    EXPECT_TRUE(program.dialogs.shown.empty());
}

} // namespace
} // namespace trackmint::testing

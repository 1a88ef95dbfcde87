// trackmint.exe in the Windows shell: one window per session, About from the
// keyboard, names in the user's own page, every text inside its control, and
// the program's icon on every window.

#include "runtime/CodePage.h"
#include "runtime/Utf16.h"
#include "tests/win32/ProgramFixture.h"
#include "win32/Resources.h"
#include "win32/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace trackmint;
using namespace trackmint::testing;

namespace {

// Beside the tests, where the build puts it.
std::wstring ProgramPath(const wchar_t* relative)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    return self.substr(0, self.find_last_of(L'\\') + 1) + relative;
}

struct HandleClose
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleClose>;

// A program started as Explorer starts it, in folder, with a few variables
// of its environment replaced. It ends with the test at the latest, so that
// no window of it is left to take the packs of a later test.
struct Started
{
    Started() = default;
    Started(Handle process, DWORD id) : Process(std::move(process)), Id(id) {}
    Started(Started&&) = default;
    Started& operator=(Started&&) = default;
    ~Started()
    {
        if (Process && WaitForSingleObject(Process.get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(Process.get(), 1);
    }

    Handle Process;
    DWORD Id = 0;
};

Started Start(const std::wstring& program, const std::vector<std::wstring>& args,
              const std::wstring& folder,
              const std::vector<std::pair<std::wstring, std::wstring>>& environment = {})
{
    std::wstring line = L'"' + program + L'"';
    for (const std::wstring& arg : args)
        line += L" \"" + arg + L'"';
    std::wstring block;
    if (!environment.empty()) {
        const wchar_t* const own = GetEnvironmentStringsW();
        for (const wchar_t* at = own; *at; at += wcslen(at) + 1) {
            const std::wstring entry = at;
            const bool replaced =
                std::any_of(environment.begin(), environment.end(), [&](const auto& variable) {
                    return entry.starts_with(variable.first + L'=');
                });
            if (!replaced)
                block += entry + L'\0';
        }
        FreeEnvironmentStringsW(const_cast<wchar_t*>(own));
        for (const auto& [name, value] : environment)
            block += name + L'=' + value + L'\0';
        block += L'\0';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // What it prints goes to the test's own output.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                        folder.c_str(), &startup, &started))
        return {};
    CloseHandle(started.hThread);
    return {Handle(started.hProcess), started.dwProcessId};
}

// The main window of process: visible, with its list of packs.
HWND MainWindowOf(DWORD process)
{
    struct Search
    {
        DWORD Process;
        HWND Found = nullptr;
    } search{process};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != found.Process || !IsWindowVisible(window) ||
                !GetDlgItem(window, IDC_LISTBOX1))
                return TRUE;
            found.Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::wstring> ListOf(HWND window)
{
    std::vector<std::wstring> listed;
    const HWND list = GetDlgItem(window, IDC_LISTBOX1);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (WPARAM row = 0; static_cast<LRESULT>(row) < count; ++row) {
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1,
                          L'\0');
        text.resize(static_cast<size_t>(
            SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
        listed.push_back(text);
    }
    return listed;
}

DWORD ExitOf(const Started& started)
{
    if (WaitForSingleObject(started.Process.get(), 30000) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(started.Process.get(), &code);
    return code;
}

void Close(const Started& started)
{
    if (const HWND window = MainWindowOf(started.Id))
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.Process.get(), 10000) != WAIT_OBJECT_0)
        TerminateProcess(started.Process.get(), 1);
}

TEST(OneWindow, PacksOpenedLaterGoToTheOpenWindow)
{
    TempFolder temp;
    const std::wstring folder = Widen(temp.Path());
    const std::wstring a = Widen(temp.File("a.lvk"));
    const std::wstring b = Widen(temp.File("b.lvk"));
    const std::wstring c = Widen(temp.File("c.lvk"));
    const std::wstring d = Widen(temp.File("d.lvk"));
    for (const std::wstring& path : {a, b, c, d})
        WriteFileBytes(Narrow(path), BuildPack(ContentA()));
    const std::wstring program = ProgramPath(L"..\\..\\win32\\trackmint.exe");

    const Started first = Start(program, {a}, folder);
    ASSERT_TRUE(first.Process) << "cannot start " << Narrow(program);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindowOf(first.Id)) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return ListOf(window).size() == 1; }));
    ShowWindowAsync(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(window) != FALSE; }));

    // Named as Explorer names a selection: relative to the folder it starts
    // the program in, which is not the open window's. The window comes back
    // to the front.
    const Started second = Start(program, {L"b.lvk", L"c.lvk"}, folder);
    ASSERT_TRUE(second.Process);
    EXPECT_EQ(ExitOf(second), 0U);
    EXPECT_TRUE(WaitFor([&] { return ListOf(window).size() == 3; }));
    EXPECT_EQ(ListOf(window), (std::vector<std::wstring>{a, b, c}));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }));

    // Under a modal window (About), packs wait until it is closed.
    PostMessageW(window, WM_COMMAND, IDM_ABOUT, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(window); }));
    const Started third = Start(program, {d}, folder);
    ASSERT_TRUE(third.Process);
    EXPECT_EQ(ExitOf(third), 0U);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ListOf(window).size(), 3U);
    PostMessageW(GetLastActivePopup(window), WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return ListOf(window).size() == 4; }));
    EXPECT_EQ(ListOf(window).back(), d);

    // Data of any other kind is refused.
    std::wstring other = a + L'\0';
    COPYDATASTRUCT copy{0, static_cast<DWORD>(other.size() * sizeof(wchar_t)), other.data()};
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), FALSE);

    // A start without packs is a window of its own.
    const Started empty = Start(program, {}, folder);
    ASSERT_TRUE(empty.Process);
    HWND own = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (own = MainWindowOf(empty.Id)) != nullptr; }));
    EXPECT_EQ(ListOf(window).size(), 4U);
    Close(empty);
    Close(first);
}

// Handles messages as the program's own loop does, keys through the dialog
// manager, until done() holds.
bool PumpUntil(HWND dialog, const std::function<bool()>& done)
{
    const HACCEL keys = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDA_FORM1));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!TakeWindowKeys(dialog, keys, message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AboutKeys, F1AndEnterOnTheLinkOpenAbout)
{
    struct Case
    {
        int focus;
        WPARAM key;
    };
    for (const Case& press : {Case{IDC_LISTBOX1, VK_F1}, Case{IDC_BUTTON2, VK_F1},
                              Case{IDC_CHECKBOX1, VK_F1}, Case{IDC_LABEL(2), VK_RETURN}}) {
        SCOPED_TRACE(press.focus);
        Program program;
        bool shown = false;
        program.form2->Shown = [&](HWND about) {
            shown = true;
            PostMessageW(about, WM_COMMAND, IDOK, 0);
        };
        SetForegroundWindow(program.Window());
        SetFocus(program.Control(press.focus));
        ASSERT_EQ(GetFocus(), program.Control(press.focus));
        PostMessageW(GetFocus(), WM_KEYDOWN, press.key, 1);
        PostMessageW(GetFocus(), WM_KEYUP, press.key, 0xC0000001);
        EXPECT_TRUE(PumpUntil(program.Window(), [&] { return shown; }));
    }
}

TEST(AboutKeys, TabReachesTheLinkAfterTheOtherControls)
{
    Program program;
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA()))});
    std::vector<int> order;
    HWND at = program.Control(IDC_LISTBOX1);
    for (int step = 0; step < 6; ++step) {
        order.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(program.Window(), at, FALSE);
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_LISTBOX1, IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3,
                                       IDC_CHECKBOX1, IDC_LABEL(2)}));
}

// Each text-bearing control of dialog whose text is wider or taller than the
// room its control leaves it, that reaches out of the window, or that
// overlaps (a button: comes within two pixels of) another control.
std::vector<std::string> Misfits(HWND dialog)
{
    struct Shown
    {
        HWND Window;
        RECT Place;
        std::string Name;
        bool Button;
        bool Group;
    };
    std::vector<Shown> controls;
    std::vector<std::string> misfits;
    RECT client{};
    GetClientRect(dialog, &client);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Its own style: the window itself may not be shown yet.
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        std::wstring kind(32, L'\0');
        kind.resize(static_cast<size_t>(GetClassNameW(child, kind.data(), 32)));
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        const bool button = _wcsicmp(kind.c_str(), L"Button") == 0;
        const bool label =
            _wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON;
        const std::wstring text = WindowText(child);
        if ((!button && !label) || text.empty())
            continue;
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
        const std::string name = Narrow(text);
        const DWORD type = style & BS_TYPEMASK;
        const bool group = button && type == BS_GROUPBOX;
        const bool check = button && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX);
        controls.push_back({child, place, name, button && !group && !check, group});

        const HDC dc = GetDC(child);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        // What the control draws besides its text: a button's edges, a
        // check box's box, a group box's line before its caption.
        LONG room = place.right - place.left;
        if (group)
            room -= 2 * Scaled(dialog, 8);
        else if (check)
            room -= GetSystemMetrics(SM_CXMENUCHECK) + Scaled(dialog, 4);
        else if (button)
            room -= 2 * Scaled(dialog, 3);
        if (size.cx > room)
            misfits.push_back(name + ": " + std::to_string(size.cx) + " pixels wide, room for " +
                              std::to_string(room));
        if (size.cy > place.bottom - place.top)
            misfits.push_back(name + ": " + std::to_string(size.cy) + " pixels high, room for " +
                              std::to_string(place.bottom - place.top));
        if (place.left < 0 || place.top < 0 || place.right > client.right ||
            place.bottom > client.bottom)
            misfits.push_back(name + ": reaches out of the window");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Shown& a = controls[i];
            const Shown& b = controls[j];
            // A group box holds what lies inside it.
            if (a.Group || b.Group)
                continue;
            RECT around = a.Place;
            if (a.Button || b.Button)
                InflateRect(&around, Scaled(dialog, 2), Scaled(dialog, 2));
            RECT both{};
            if (IntersectRect(&both, &around, &b.Place))
                misfits.push_back(a.Name + " and " + b.Name + " overlap");
        }
    return misfits;
}

bool HasProgramIcon(HWND window)
{
    return SendMessageW(window, WM_GETICON, ICON_SMALL, 0) != 0 &&
           SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0;
}

// Every window in English and in Russian, at the dots per inch the test runs
// at (once more at 144 in a wine prefix of its own): each text fits its
// control, and each window has the program's icon.
TEST(Layout, EveryTextFitsItsControl)
{
    constexpr LANGID English = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    constexpr LANGID Russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    for (const LANGID language : {English, Russian}) {
        SCOPED_TRACE(language);
        Program program(language);
        if (const wchar_t* dpi = _wgetenv(L"TRACKMINT_TEST_DPI")) {
            ASSERT_EQ(GetDpiForWindow(program.Window()),
                      static_cast<UINT>(std::wcstol(dpi, nullptr, 10)));
        }
        // Whole and damaged packs, long totals, and a long list.
        const std::string whole =
            BuildPack({{{{"a", "aaaa"}}, {}, {{"h1", "1111"}, {"h2", "2222"}, {"h3", "3333"}}}});
        program.Add({program.WritePack("a.lvk", BuildPack(ContentA())),
                     program.WritePack("cut.lvk", whole.substr(0, whole.size() - 5))});
        program.Select({1});
        EXPECT_EQ(Misfits(program.Window()), std::vector<std::string>{}) << "main window";
        EXPECT_TRUE(HasProgramIcon(program.Window()));

        std::vector<std::string> about{"unseen"};
        bool aboutIcon = false;
        program.form2->Shown = [&](HWND window) {
            about = Misfits(window);
            aboutIcon = HasProgramIcon(window);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        };
        program.form1->Label2Click();
        EXPECT_EQ(about, std::vector<std::string>{}) << "About";
        EXPECT_TRUE(aboutIcon);

        std::vector<std::string> tracks{"unseen"};
        bool tracksIcon = false;
        program.form1->TracksShown = [&](HWND window) {
            tracks = Misfits(window);
            tracksIcon = HasProgramIcon(window);
            PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
        };
        program.form1->ListBox1Activated(1);
        EXPECT_EQ(tracks, std::vector<std::string>{}) << "Tracks of cut.lvk";
        EXPECT_TRUE(tracksIcon);

        // The Arrange window with its longest rule shown, and its link.
        std::vector<std::string> arrange{"unseen"};
        bool arrangeIcon = false;
        program.form1->ArrangeShown = [&](HWND window) {
            const HWND rules = GetDlgItem(window, IDC_ARRANGE_RULES);
            const std::wstring shown = WindowText(rules);
            SetWindowTextW(rules,
                           (FormatText(program.texts.Get(TextId::ArrangeMoved), {L"1,000"}) + L" " +
                            FormatText(program.texts.Get(TextId::ArrangeRenamed), {L"1,000"}))
                               .c_str());
            arrange = Misfits(window);
            SetWindowTextW(rules, shown.c_str());
            arrangeIcon = HasProgramIcon(window);
            PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
        };
        program.form1->ArrangeClick();
        EXPECT_EQ(arrange, std::vector<std::string>{}) << "Arrange";
        EXPECT_TRUE(arrangeIcon);

        // The Saving window sized for its longest text, the longest shown.
        std::vector<std::string> saving{"unseen"};
        bool savingIcon = false;
        program.savingShown = [&](HWND window) {
            const HWND label = GetDlgItem(window, IDC_LABEL(2));
            std::wstring longest;
            for (const unsigned id : {TextId::PleaseWait, TextId::SaveOk, TextId::SaveFailed,
                                      TextId::SaveCancelled, TextId::Cancelling})
                if (program.texts.Get(id).size() > longest.size())
                    longest = program.texts.Get(id);
            const std::wstring shown = WindowText(label);
            SetWindowTextW(label, longest.c_str());
            saving = Misfits(window);
            SetWindowTextW(label, shown.c_str());
            savingIcon = HasProgramIcon(window);
        };
        program.dialogs.confirmAnswers.push_back(true); // leave the cut pack's damage out
        program.Save(Widen(program.temp.File("out.lvk")));
        EXPECT_EQ(saving, std::vector<std::string>{}) << "Saving";
        EXPECT_TRUE(savingIcon);
    }
}

// The page the Tracks window starts a listed pack's names in, and its first
// name.
std::vector<std::wstring> NamesShown(Program& program, size_t row)
{
    std::vector<std::wstring> shown;
    program.form1->TracksShown = [&](HWND window) {
        shown = {WindowText(GetDlgItem(window, IDC_NAMESIN)),
                 ItemText(GetDlgItem(window, IDC_TRACKS), 0, 2)};
        PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    program.form1->ListBox1Activated(row);
    program.form1->TracksShown = nullptr;
    return shown;
}

// Run under a Russian locale and under C, each a test of its own that names
// the page it expects (tests/win32/CMakeLists.txt).
TEST(NamesInTheirPage, FollowTheDetectorThenTheUsersLocale)
{
    const char* const page = std::getenv("TRACKMINT_EXPECTED_PAGE");
    if (!page)
        GTEST_SKIP() << "run under a locale by win32_names_ru and win32_names_c";
    // The locale's page, whatever the UTF-8 of the program's manifest.
    EXPECT_EQ(CodePage::SystemName(), page);
    // "АБ" in it, as the Tracks window names it.
    const std::vector<std::wstring> unsure =
        std::string_view(page) == "windows-1251"
            ? std::vector<std::wstring>{L"Windows-1251", L"АБ"}
            : std::vector<std::wstring>{L"Windows-1252", L"ÀÁ"};

    Program program;
    // "Трасса" and "Город" in Windows-1251, which the detector is sure of;
    // "АБ", which it is not.
    std::vector<TrackContent> cyrillic;
    for (int i = 0; i < 40; ++i)
        cyrillic.push_back({(i % 2 == 0 ? "\xD2\xF0\xE0\xF1\xF1\xE0 " : "\xC3\xEE\xF0\xEE\xE4 ") +
                                std::to_string(i / 2 + 1),
                            "d"});
    program.Add({program.WritePack("1251.lvk", BuildPack({{cyrillic, {}, {}}})),
                 program.WritePack("unsure.lvk", BuildPack({{{{"\xC0\xC1", "d"}}, {}, {}}}))});
    EXPECT_EQ(NamesShown(program, 0), (std::vector<std::wstring>{L"Windows-1251", L"Трасса 1"}));
    EXPECT_EQ(NamesShown(program, 1), unsure);
}

} // namespace

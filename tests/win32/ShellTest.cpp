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
// of its environment replaced.
struct Started
{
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
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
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
    for (const std::wstring& path : {a, b, c})
        WriteFileBytes(Narrow(path), BuildPack(SpecA()));
    const std::wstring program = ProgramPath(L"..\\..\\win32\\trackmint.exe");

    const Started first = Start(program, {a}, folder);
    ASSERT_TRUE(first.Process) << "cannot start " << Narrow(program);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindowOf(first.Id)) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return ListOf(window).size() == 1; }));

    // Named as Explorer names a selection: relative to the folder it starts
    // the program in, which is not the open window's.
    const Started second = Start(program, {L"b.lvk", L"c.lvk"}, folder);
    ASSERT_TRUE(second.Process);
    EXPECT_EQ(ExitOf(second), 0U);
    EXPECT_TRUE(WaitFor([&] { return ListOf(window).size() == 3; }));
    EXPECT_EQ(ListOf(window), (std::vector<std::wstring>{a, b, c}));

    // A start without packs is a window of its own.
    const Started empty = Start(program, {}, folder);
    ASSERT_TRUE(empty.Process);
    HWND own = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (own = MainWindowOf(empty.Id)) != nullptr; }));
    EXPECT_EQ(ListOf(window).size(), 3U);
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
    program.Add({program.WritePack("a.lvk", BuildPack(SpecA()))});
    std::vector<int> order;
    HWND at = program.Control(IDC_LISTBOX1);
    for (int step = 0; step < 6; ++step) {
        order.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(program.Window(), at, FALSE);
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_LISTBOX1, IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3,
                                       IDC_CHECKBOX1, IDC_LABEL(2)}));
}

} // namespace

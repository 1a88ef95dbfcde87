// Times trackmint.exe's windows over large packs, as a user meets them.
//
// bench_win32_windows tracks PACK [TEXT] lists PACK, opens its Tracks window
// as the program does and prints the time to its first rows and to every
// name read, then types TEXT (default "k 12") into Find one key at a time,
// each key given when the one before has answered, and prints the slowest
// answer, the window's longest stall (a 10 ms timer's longest gap) and the
// process's working set and private bytes, listed and with the window open.
//
// bench_win32_windows cancel SECONDS OUTPUT PACK... merges the packs into
// OUTPUT through the Saving window, presses its Cancel after SECONDS and
// prints the time until the window says how the merge ended, and what.

#include "merge/WorkFolder.h"
#include "runtime/IoError.h"
#include "runtime/Utf16.h"
#include "state/CollectionState.h"
#include "view/MergeJob.h"
#include "view/PacksView.h"
#include "view/TracksView.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"
#include "win32/Texts.h"
#include "win32/TracksWindow.h"
#include "win32/Unit3.h"
#include "win32/Window.h"

#include <algorithm>
#include <chrono>
#include <commctrl.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <psapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace trackmint {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Handles the thread's messages until done() holds, or for ever.
void ProcessUntil(const std::function<bool()>& done)
{
    while (!done()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!done())
            MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

struct Memory
{
    double workingSet = -1; // MB
    double privateBytes = -1;
    double committed =
        -1; // the page file's share, which wine fills where it leaves private bytes 0
};

Memory MemoryNow()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    Memory memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof(counters))) {
        memory.workingSet = static_cast<double>(counters.WorkingSetSize) / 1e6;
        memory.privateBytes = static_cast<double>(counters.PrivateUsage) / 1e6;
        memory.committed = static_cast<double>(counters.PagefileUsage) / 1e6;
    }
    return memory;
}

// Errors go to the output: no box may wait for a click here.
class PrintedDialogs : public DialogProvider
{
public:
    std::vector<std::wstring> OpenFileNames(HWND, const std::wstring&, const std::wstring&) override
    {
        return {};
    }
    std::wstring SaveFileName(HWND, const std::wstring&, const std::wstring&,
                              const std::wstring&) override
    {
        return {};
    }
    std::wstring FolderName(HWND, const std::wstring&) override { return {}; }
    void ShowError(HWND, const std::wstring& text, const std::wstring& detail) override
    {
        std::fprintf(stderr, "error: %s: %s\n", Narrow(detail).c_str(), Narrow(text).c_str());
    }
    void ShowNotice(HWND, const std::wstring& text, const std::wstring& detail) override
    {
        std::fprintf(stderr, "notice: %s: %s\n", Narrow(detail).c_str(), Narrow(text).c_str());
    }
    bool Confirm(HWND, const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        return false;
    }
};

// The owner of the Tracks window, which stands for the main window: its
// timer beats every 10 ms, and a message posted to it before the Tracks
// window opens runs the measurement inside that window's modal loop.
class Owner
{
public:
    static constexpr UINT StartMessage = WM_APP + 1;

    explicit Owner(std::function<void()> start) : m_start(std::move(start))
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Owner::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TrackmintBenchOwner";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW,
                                   CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                   windowClass.hInstance, this);
    }
    ~Owner()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    HWND Handle() const { return m_window; }
    void StartBeating()
    {
        m_beat = Clock::now();
        m_stall = 0;
        SetTimer(m_window, 1, 10, nullptr);
    }
    double Stall() const { return m_stall; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_TIMER) {
            self->m_stall = std::max(self->m_stall, MillisecondsSince(self->m_beat));
            self->m_beat = Clock::now();
            return 0;
        }
        if (self && message == StartMessage) {
            self->m_start();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::function<void()> m_start;
    HWND m_window = nullptr;
    Clock::time_point m_beat;
    double m_stall = 0;
};

int Tracks(const std::string& pack, const std::string& text)
{
    const TextTable texts(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    PrintedDialogs dialogs;
    CollectionState state;
    state.Add(pack);
    const Memory listed = MemoryNow();

    Clock::time_point opened;
    double firstRows = 0;
    double allRead = 0;
    double slowest = 0;
    size_t found = 0;
    Memory open;
    TracksView* view = nullptr;
    Owner owner([&] {
        const HWND window = FindWindowW(nullptr, WideText(view->Title()).c_str());
        if (!window) {
            std::fprintf(stderr, "no Tracks window\n");
            return;
        }
        const HWND list = GetDlgItem(window, IDC_TRACKS);
        const HWND find = GetDlgItem(window, IDC_FIND);
        ProcessUntil([&] {
            return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 || !TracksWindow::Busy(window);
        });
        firstRows = MillisecondsSince(opened);
        ProcessUntil([&] { return !TracksWindow::Busy(window); });
        allRead = MillisecondsSince(opened);
        open = MemoryNow();
        for (const wchar_t key : Widen(text)) {
            const Clock::time_point typed = Clock::now();
            // As the edit control takes a key: it changes and tells the window.
            SendMessageW(find, WM_CHAR, key, 0);
            ProcessUntil([&] { return !TracksWindow::Busy(window); });
            const double answered = MillisecondsSince(typed);
            slowest = std::max(slowest, answered);
            std::printf("key '%s': %.0f ms, %lld rows\n", Narrow(std::wstring(1, key)).c_str(),
                        answered,
                        static_cast<long long>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
        }
        found = static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    });
    ShowWindow(owner.Handle(), SW_SHOWNORMAL);

    opened = Clock::now();
    TracksView tracks(state, 0, texts, NamesRead::OnWorker);
    view = &tracks;
    TracksWindow window(texts, tracks, dialogs);
    owner.StartBeating();
    PostMessageW(owner.Handle(), Owner::StartMessage, 0, 0);
    window.ShowModal(owner.Handle());

    std::printf("tracks: %zu\n", tracks.TrackCount());
    std::printf("first rows: %.0f ms\nevery name read: %.0f ms\n", firstRows, allRead);
    std::printf("slowest Find key: %.0f ms (%zu rows found)\n", slowest, found);
    std::printf("longest stall of the window: %.0f ms\n", owner.Stall());
    std::printf("working set: %.0f MB listed, %.0f MB with the Tracks window open\n",
                listed.workingSet, open.workingSet);
    std::printf("private bytes: %.0f MB listed, %.0f MB with the Tracks window open\n",
                listed.privateBytes, open.privateBytes);
    std::printf("page file usage: %.0f MB listed, %.0f MB with the Tracks window open\n",
                listed.committed, open.committed);
    return 0;
}

int Cancel(double seconds, const std::string& output, const std::vector<std::string>& packs)
{
    const TextTable texts(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    PrintedDialogs dialogs;
    CollectionState state;
    PacksView view(state, texts);
    for (const std::string& pack : packs)
        state.Add(pack);
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "trackmint-bench";
    const WorkFolders folders = WorkFoldersUnder(Narrow(work.wstring()));
    PrepareWorkFolders(folders);
    MergeJob job(folders);
    TForm3 saving(job, dialogs, texts);

    bool ended = false;
    bool cancelled = false;
    Clock::time_point pressed;
    double stopped = -1;
    std::wstring said;
    saving.Shown = [&](HWND window) {
        const Clock::time_point shown = Clock::now();
        ProcessUntil([&] { return ended || MillisecondsSince(shown) >= seconds * 1000; });
        if (ended)
            return;
        pressed = Clock::now();
        cancelled = true;
        SendMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    saving.Ended = [&](HWND window) {
        if (cancelled)
            stopped = MillisecondsSince(pressed);
        ended = true;
        said = WindowText(GetDlgItem(window, IDC_LABEL(2)));
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    saving.SavePacks(nullptr, view.Request(output));
    std::printf("said: %s\n", Narrow(said).c_str());
    if (cancelled)
        std::printf("Cancel to the end: %.0f ms\n", stopped);
    else
        std::printf("the merge ended before Cancel\n");
    return 0;
}

} // namespace
} // namespace trackmint

int main(int argc, char** argv)
{
    const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES |
                                                              ICC_LISTVIEW_CLASSES |
                                                              ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "tracks" && argc >= 3)
            return trackmint::Tracks(argv[2], argc > 3 ? argv[3] : "k 12");
        if (mode == "cancel" && argc >= 5)
            return trackmint::Cancel(std::stod(argv[2]), argv[3],
                                     std::vector<std::string>(argv + 4, argv + argc));
    } catch (const trackmint::IoError& error) {
        std::fprintf(stderr, "bench_win32_windows: %s: %s\n", error.Path().c_str(),
                     error.Text().c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_win32_windows tracks PACK [TEXT]\n"
                         "       bench_win32_windows cancel SECONDS OUTPUT PACK...\n");
    return 2;
}

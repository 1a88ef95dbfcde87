// Times adding many packs to trackmint.exe's main window, as
// bench_packs_window does for the Qt one: bench_packs_window_win32 FOLDER
// opens the packs directly inside FOLDER, as the command line does, and
// prints the time until every one is listed and the window's longest stall
// meanwhile (the longest gap of a 10 ms WM_TIMER). With --sync it reads
// them as Add did on the window's thread, for comparison. Built with the
// Windows tests; bench/packs_window_bench.sh runs it under wine.

#include "merge/WorkFolder.h"
#include "runtime/Utf16.h"
#include "state/CollectionState.h"
#include "view/PacksView.h"
#include "win32/Dialogs.h"
#include "win32/Texts.h"
#include "win32/Unit1.h"

#include <algorithm>
#include <chrono>
#include <commctrl.h>
#include <cstdio>
#include <string>
#include <windows.h>

int main(int argc, char** argv)
{
    const bool sync = argc > 2 && std::string(argv[1]) == "--sync";
    if (argc < 2 || (argc > 2 && !sync)) {
        std::fprintf(stderr, "usage: bench_packs_window_win32 [--sync] FOLDER\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    using namespace trackmint;
    using Clock = std::chrono::steady_clock;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                        ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const TextTable texts = TextTable::ForUser();
    SystemDialogs dialogs(texts);
    CollectionState state;
    PacksView view(state, texts);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    TForm1 form1(view, WorkFoldersUnder(Narrow(std::wstring(temp) + L"trackmint-bench-work")),
                 dialogs, texts);
    const HWND window = form1.Create();
    if (!window) {
        std::fprintf(stderr, "no window (error %lu): is there an X display?\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    constexpr UINT_PTR Pulse = 1;
    SetTimer(window, Pulse, 10, nullptr);
    const Clock::time_point start = Clock::now();
    Clock::time_point beat = start;
    Clock::duration stall{};
    size_t listed = 0;
    bool done = false;
    if (sync) {
        // What Add did before: every header read on the window's thread.
        CollectionState direct;
        PacksView before(direct, texts);
        listed = before.Add({folder}, AddFrom::Named).Rows.size();
        stall = Clock::now() - start;
        done = true;
    } else {
        form1.OpenPacks({Widen(folder)});
    }
    Clock::time_point end = Clock::now();
    MSG message;
    while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == window && message.wParam == Pulse) {
            const Clock::time_point now = Clock::now();
            stall = std::max(stall, now - beat);
            beat = now;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (!form1.Reading()) {
            end = Clock::now();
            listed = form1.View().RowCount();
            done = true;
        }
    }
    KillTimer(window, Pulse);
    const auto ms = [](Clock::duration time) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
    };
    std::printf("packs listed: %zu\nevery pack listed: %lld ms\n", listed,
                ms(sync ? stall : end - start));
    std::printf("longest stall of the window: %lld ms\n", ms(stall));
    return 0;
}

#include "win32/HandOver.h"

#include "win32/PackFiles.h"

#include <algorithm>
#include <string_view>

namespace trackmint {

namespace {

// Per session, as Local\ names are.
constexpr wchar_t LockName[] = L"Local\\Trackmint.Start";
// The mark of a window that receives packs, and of the data they come in.
constexpr wchar_t ReceiverMark[] = L"Trackmint.ReceivesPacks";
constexpr ULONG_PTR PacksData = 0x544D5031; // "TMP1"
constexpr UINT_PTR ReceiverSubclass = 0x544D;
// A start waits no longer for one that hangs before its window is up.
constexpr DWORD LockWait = 10000;
constexpr UINT HandOverWait = 5000;

void BringToFront(HWND window)
{
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    // The window shown over it, when one is (the Tracks or Saving window).
    SetForegroundWindow(GetLastActivePopup(window));
}

// The receiving window of another start, the last active first.
HWND FindReceiver()
{
    struct Search
    {
        DWORD Self = GetCurrentProcessId();
        HWND Found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == found.Self || !GetPropW(window, ReceiverMark))
                return TRUE;
            found.Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

} // namespace

StartLock::StartLock() : m_mutex(CreateMutexW(nullptr, FALSE, LockName))
{
    if (!m_mutex)
        return;
    const DWORD waited = WaitForSingleObject(m_mutex, LockWait);
    // Abandoned: a start that ended before its window was up; it is ours now.
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

StartLock::~StartLock()
{
    Release();
    if (m_mutex)
        CloseHandle(m_mutex);
}

void StartLock::Release()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    m_held = false;
}

bool HandOverPacks(const std::vector<std::wstring>& paths)
{
    const HWND receiver = FindReceiver();
    if (!receiver)
        return false;
    std::wstring data;
    for (const std::wstring& path : paths)
        data += FullPath(path) + L'\0';
    DWORD process = 0;
    GetWindowThreadProcessId(receiver, &process);
    // This start may take the front, having just been started by the user;
    // it lets the window it hands to take it.
    AllowSetForegroundWindow(process);
    COPYDATASTRUCT copy{PacksData, static_cast<DWORD>(data.size() * sizeof(wchar_t)), data.data()};
    DWORD_PTR taken = FALSE;
    return SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                               SMTO_ABORTIFHUNG, HandOverWait, &taken) != 0 &&
           taken == TRUE;
}

PackReceiver::PackReceiver(HWND window, std::function<void(const std::vector<std::wstring>&)> open)
    : m_window(window), m_open(std::move(open)),
      m_takeMessage(RegisterWindowMessageW(L"Trackmint.TakePacks"))
{
    if (SetWindowSubclass(m_window, &PackReceiver::Procedure, ReceiverSubclass,
                          reinterpret_cast<DWORD_PTR>(this)))
        SetPropW(m_window, ReceiverMark, reinterpret_cast<HANDLE>(1));
}

PackReceiver::~PackReceiver()
{
    if (IsWindow(m_window)) {
        RemovePropW(m_window, ReceiverMark);
        RemoveWindowSubclass(m_window, &PackReceiver::Procedure, ReceiverSubclass);
    }
}

LRESULT CALLBACK PackReceiver::Procedure(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self)
{
    return reinterpret_cast<PackReceiver*>(self)->Message(message, wParam, lParam);
}

LRESULT PackReceiver::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (copy->dwData != PacksData || copy->cbData % sizeof(wchar_t) != 0)
            return FALSE;
        // The paths, each ended by a null.
        const std::wstring_view all(static_cast<const wchar_t*>(copy->lpData),
                                    copy->cbData / sizeof(wchar_t));
        std::vector<std::wstring> paths;
        for (size_t at = 0; at < all.size();) {
            const size_t end = std::min(all.find(L'\0', at), all.size());
            if (end > at)
                paths.emplace_back(all.substr(at, end - at));
            at = end + 1;
        }
        m_waiting.push_back(std::move(paths));
        BringToFront(m_window);
        // Listed after the start that sent them has its answer: it does not
        // wait for the packs to be read.
        PostMessageW(m_window, m_takeMessage, 0, 0);
        return TRUE;
    }
    if (message == m_takeMessage) {
        TakeWaiting();
        return 0;
    }
    if (message == WM_ENABLE && wParam)
        TakeWaiting();
    if (message == WM_NCDESTROY) {
        RemovePropW(m_window, ReceiverMark);
        RemoveWindowSubclass(m_window, &PackReceiver::Procedure, ReceiverSubclass);
    }
    return DefSubclassProc(m_window, message, wParam, lParam);
}

void PackReceiver::TakeWaiting()
{
    // Listed once the window is the user's again, not under a modal one.
    while (!m_waiting.empty() && IsWindowEnabled(m_window)) {
        const std::vector<std::wstring> paths = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_open(paths);
    }
}

} // namespace trackmint

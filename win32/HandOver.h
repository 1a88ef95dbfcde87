#pragma once

#include "win32/Window.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace trackmint {

// One window per user session: a start with packs while Trackmint is open
// hands them to the open window instead of opening one of its own.
//
// The lock, a named mutex of the session, is held from the start until the
// new window can receive packs, so that two starts at once never both open
// a window, nor hand packs to a window that is still being made.
class StartLock
{
public:
    StartLock();
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    // Lets the next start go on.
    void Release();

private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};

// Gives paths, made full against this process's folder, to the window of
// another start that receives packs, and brings it to the front. False when
// there is none, or it did not take them.
bool HandOverPacks(const std::vector<std::wstring>& paths);

// Makes window receive the packs of later starts while it lives: open is
// called with them on the window's thread, once no window of its own is
// shown over it.
class PackReceiver
{
public:
    PackReceiver(HWND window, std::function<void(const std::vector<std::wstring>&)> open);
    ~PackReceiver();
    PackReceiver(const PackReceiver&) = delete;
    PackReceiver& operator=(const PackReceiver&) = delete;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void TakeWaiting();

    HWND m_window;
    std::function<void(const std::vector<std::wstring>&)> m_open;
    // The packs that came, until the window may list them.
    std::deque<std::vector<std::wstring>> m_waiting;
    UINT m_takeMessage;
};

} // namespace trackmint

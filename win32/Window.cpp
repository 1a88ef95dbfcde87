/*
 * Routes a Win32 dialog's messages to its C++ object and collects small helpers that the windows
 * share. RunModal and CreateModeless pass the object as the init parameter. Procedure stores it in
 * DWLP_USER at WM_INITDIALOG, sends each later message to the virtual Message, and detaches it at
 * WM_NCDESTROY. The other functions route keys in a message loop, draw a focus frame on labels,
 * set the icon, make bold fonts, read window text, and fit, place and widen controls at the
 * window's DPI.
 */
#include "win32/Window.h"

#include <algorithm>
#include <tuple>

namespace trackmint {

INT_PTR DialogWindow::RunModal(HWND owner, int resource)
{
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), owner,
                           &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
}

HWND DialogWindow::CreateModeless(HWND owner, int resource)
{
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), owner,
                              &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<DialogWindow*>(lParam)->m_window = window;
        SetProgramIcon(window);
    }
    // Messages that arrive before WM_INITDIALOG find no object stored here and get the default
    // handling.
    auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self)
        return FALSE;
    const INT_PTR result = self->Message(message, wParam, lParam);
    // After the last message the object is cut off from the handle, so no stray message reaches it
    // and m_window no longer names a dead window.
    if (message == WM_NCDESTROY) {
        self->m_window = nullptr;
        SetWindowLongPtrW(window, DWLP_USER, 0);
    }
    return result;
}

// This serves a modeless window's message loop: true means the message was handled here, and the
// caller must not translate or dispatch it.
bool TakeWindowKeys(HWND window, HACCEL keys, MSG& message)
{
    if (!IsWindow(window))
        return false;
    // Accelerators apply only to messages aimed at this window or its children, so other windows
    // keep their own keys.
    if (keys && (message.hwnd == window || IsChild(window, message.hwnd)) &&
        TranslateAcceleratorW(window, keys, &message))
        return true;
    return IsDialogMessageW(window, &message) != FALSE;
}

namespace {

LRESULT CALLBACK FocusFrameProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR)
{
    switch (message) {
    case WM_PAINT: {
        const LRESULT result = DefSubclassProc(label, message, wParam, lParam);
        // A label draws no focus cue of its own, so a dotted frame is added when it has the focus
        // and keyboard cues are not hidden.
        if (GetFocus() == label && !(SendMessageW(label, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
            const HDC dc = GetDC(label);
            RECT frame{};
            GetClientRect(label, &frame);
            DrawFocusRect(dc, &frame);
            ReleaseDC(label, dc);
        }
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        // A change of focus or of cue state repaints the label, so the frame appears or goes away.
        InvalidateRect(label, nullptr, TRUE);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(label, &FocusFrameProcedure, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(label, message, wParam, lParam);
}

} // namespace

void ShowFocusFrame(HWND label)
{
    SetWindowSubclass(label, &FocusFrameProcedure, 1, 0);
}

void SetProgramIcon(HWND window)
{
    // The program's icon, the first, in the sizes of the caption and of
    // Alt+Tab; shared, so never destroyed. The dialogs' class gets it too,
    // for the message boxes and file dialogs the program shows.
    const HINSTANCE module = GetModuleHandleW(nullptr);
    for (const auto& [kind, size, slot] :
         {std::tuple{ICON_BIG, SM_CXICON, GCLP_HICON}, {ICON_SMALL, SM_CXSMICON, GCLP_HICONSM}}) {
        const int pixels = GetSystemMetrics(size);
        const auto icon = reinterpret_cast<LONG_PTR>(
            LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, LR_SHARED));
        SendMessageW(window, WM_SETICON, static_cast<WPARAM>(kind), icon);
        SetClassLongPtrW(window, slot, icon);
    }
}

FontHandle BoldFontOf(HWND window)
{
    LOGFONTW look{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(look),
               &look);
    look.lfWeight = FW_BOLD;
    return FontHandle(CreateFontIndirectW(&look));
}

std::wstring WindowText(HWND window)
{
    // One more character is allowed for the terminator, and the string is then cut to the count
    // actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetControlText(HWND dialog, int id, const std::wstring& text)
{
    SetDlgItemTextW(dialog, id, text.c_str());
}

void FitToText(HWND label)
{
    const std::wstring text = WindowText(label);
    const HDC dc = GetDC(label);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT rect{};
    GetWindowRect(label, &rect);
    // Only the width changes, to at least 1 pixel even for empty text, and the height and position
    // stay as they were.
    SetWindowPos(label, nullptr, 0, 0, std::max<LONG>(size.cx, 1), rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceAfter(HWND caption, HWND value)
{
    RECT rect{};
    GetWindowRect(caption, &rect);
    // Both rectangles are mapped to their parents' client coordinates, so their edges can be
    // compared.
    MapWindowPoints(HWND_DESKTOP, GetParent(caption), reinterpret_cast<POINT*>(&rect), 2);
    RECT at{};
    GetWindowRect(value, &at);
    MapWindowPoints(HWND_DESKTOP, GetParent(value), reinterpret_cast<POINT*>(&at), 2);
    std::wstring kind(16, L'\0');
    kind.resize(static_cast<size_t>(GetClassNameW(value, kind.data(), 16)));
    // A button-class control, such as a check box, is set 6 scaled pixels apart from the caption;
    // other controls are put right against it.
    const LONG gap = _wcsicmp(kind.c_str(), L"Button") == 0 ? Scaled(value, 6) : 0;
    // The value only ever moves right, to clear the caption, and never moves left of where it
    // already is.
    SetWindowPos(value, nullptr, std::max(at.left, rect.right + gap), at.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WidenTo(HWND window, LONG width, bool centred)
{
    RECT client{};
    GetClientRect(window, &client);
    // For example, a client width of 300 asked to be 340 grows by 40. The outer width grows by the
    // same 40, and when centred each child moves 20 to the right.
    const LONG grow = width - client.right;
    if (grow <= 0)
        return;
    RECT outside{};
    GetWindowRect(window, &outside);
    SetWindowPos(window, nullptr, 0, 0, outside.right - outside.left + grow,
                 outside.bottom - outside.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!centred)
        return;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT at{};
        GetWindowRect(child, &at);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&at), 2);
        SetWindowPos(child, nullptr, at.left + grow / 2, at.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int Scaled(HWND window, int pixels)
{
    const UINT dpi = GetDpiForWindow(window);
    // A DPI of 0 counts as 96, which means no scaling. At 144 DPI, MulDiv turns 16 into 24.
    return MulDiv(pixels, dpi == 0 ? 96 : static_cast<int>(dpi), 96);
}

void ImageListDelete::operator()(HIMAGELIST images) const
{
    ImageList_Destroy(images);
}

} // namespace trackmint

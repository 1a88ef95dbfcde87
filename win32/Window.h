#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <windows.h>

// After windows.h, which it needs.
#include <commctrl.h>

namespace trackmint {

// A window made from a dialog resource, whose messages go to Message.
class DialogWindow
{
public:
    DialogWindow() = default;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    virtual ~DialogWindow() = default;

    HWND Handle() const { return m_window; }
    HWND Control(int id) const { return GetDlgItem(m_window, id); }

protected:
    // Shown modally over owner; returns what EndDialog was given.
    INT_PTR RunModal(HWND owner, int resource);
    // Made modeless, so that the caller's message loop runs it.
    HWND CreateModeless(HWND owner, int resource);
    virtual INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND m_window = nullptr;

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

struct FontDelete
{
    void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDelete>;

struct MenuDelete
{
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDelete>;

struct ImageListDelete
{
    void operator()(HIMAGELIST images) const;
};
using ImageListHandle = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDelete>;

// What the message loop of a modeless window does with a message before it
// dispatches it: the window's keys (keys may be null), then Tab, Enter and
// Escape as in every dialog. True when the message was handled so.
bool TakeWindowKeys(HWND window, HACCEL keys, MSG& message);

// Draws the focus frame round a label that takes the focus, as round a link,
// while the window shows keyboard cues.
void ShowFocusFrame(HWND label);

// Gives a window the program's icon; every DialogWindow has it.
void SetProgramIcon(HWND window);

// The window's font in bold.
FontHandle BoldFontOf(HWND window);

std::wstring WindowText(HWND window);
void SetControlText(HWND dialog, int id, const std::wstring& text);
// Sizes a label to its text in its own font, as a label sized to its text.
void FitToText(HWND label);
// Moves value clear of the right edge of caption, where caption has grown;
// a button keeps a few pixels from it.
void PlaceAfter(HWND caption, HWND value);
// Makes a window whose inside is narrower than width that wide, its controls
// moved along by half of what it grew when centred is set.
void WidenTo(HWND window, LONG width, bool centred);
// Pixels at 96 dots per inch, in those of the window's monitor.
int Scaled(HWND window, int pixels);

} // namespace trackmint

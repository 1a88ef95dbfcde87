#pragma once

#include "win32/Window.h"

#include <functional>

namespace trackmint {

class TextTable;

// The About window, shown modally.
class TForm2 : public DialogWindow
{
public:
    explicit TForm2(const TextTable& texts) : m_texts(texts) {}

    // Returns when the window is closed.
    void ShowModal(HWND owner);
    // Called once the window is up, with it; tests drive it from here.
    std::function<void(HWND)> Shown;

    void Button1Click(); // Ok

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FitTexts();

    const TextTable& m_texts;
    FontHandle m_bold;
};

} // namespace trackmint

/*
 * The About window: when the dialog starts, it takes its caption and four lines from the text
 * table, makes the first line bold, and widens itself to fit the widest line with "Ok" centred. It
 * then posts WM_APP so that Shown runs only once the modal loop is pumping. "Ok", Escape and the
 * close button all end it through Button1Click.
 */
#include "win32/Unit2.h"

#include "win32/Resources.h"
#include "win32/Texts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace trackmint {

void TForm2::ShowModal(HWND owner)
{
    RunModal(owner, IDD_FORM2);
}

void TForm2::FitTexts()
{
    // The window grows for its widest line, as far again on the right as
    // the lines start on the left; "Ok" stays in the middle.
    RECT first{};
    // The rectangle's two corners are mapped as two POINTs, which turns first.left into the
    // label's offset from the client's left edge.
    GetWindowRect(Control(IDC_LABEL(1)), &first);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&first), 2);
    LONG widest = 0;
    for (int number = 1; number <= 4; ++number) {
        FitToText(Control(IDC_LABEL(number)));
        RECT line{};
        GetWindowRect(Control(IDC_LABEL(number)), &line);
        widest = std::max(widest, line.right - line.left);
    }
    // For example, a left offset of 12 and a widest line of 200 ask for a client width of 224.
    // WidenTo never shrinks, so a wider window stays as it is.
    WidenTo(m_window, 2 * first.left + widest, false);
    RECT client{};
    GetClientRect(m_window, &client);
    RECT ok{};
    GetWindowRect(Control(IDOK), &ok);
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&ok), 2);
    // Only the x changes: with a client width of 224 and an "Ok" 75 wide, it goes to (224 - 75) /
    // 2 = 74.
    SetWindowPos(Control(IDOK), nullptr, (client.right - (ok.right - ok.left)) / 2, ok.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm2::Button1Click()
{
    EndDialog(m_window, IDOK);
}

INT_PTR TForm2::Message(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(m_window, m_texts.Get(TextId::AboutCaption).c_str());
        // "Ok" takes its text from the table too, so it is measured and centred in the same
        // language as the lines.
        const std::array<std::pair<int, unsigned>, 5> texts = {{{IDC_LABEL(1), TextId::Credit},
                                                                {IDC_LABEL(2), TextId::Email},
                                                                {IDC_LABEL(3), TextId::Messenger},
                                                                {IDC_LABEL(4), TextId::Web},
                                                                {IDOK, TextId::AboutOk}}};
        for (const auto& [id, text] : texts)
            SetControlText(m_window, id, m_texts.Get(text));
        // The label only borrows the font through WM_SETFONT, so m_bold keeps it alive for as long
        // as the window lives.
        m_bold = BoldFontOf(m_window);
        SendMessageW(Control(IDC_LABEL(1)), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.get()),
                     FALSE);
        // This must come after the bold font is set, because FitToText measures each label in the
        // font the label reports.
        FitTexts();
        SetWindowPos(m_window, nullptr, 529, 338, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Once the modal loop runs.
        PostMessageW(m_window, WM_APP, 0, 0);
        return TRUE;
    }
    case WM_APP:
        if (Shown)
            Shown(m_window);
        return TRUE;
    case WM_COMMAND:
        // IDCANCEL comes from Escape and the close button, and it closes the window the same way
        // "Ok" does.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            Button1Click();
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace trackmint

/*
 * Stands in for the program's dialogs and windows so tests can drive the main window through its
 * controls. ScriptedDialogs answers each dialog from a queue the test fills beforehand and records
 * every dialog and message it is asked for. Program builds the three forms with one shared state
 * and dialog provider, and links the About and Save requests to the second and third forms. Its
 * helpers queue an answer, send a click and then pump the thread's message queue with ProcessUntil
 * until the asynchronous work they started is done. The free functions fake mouse clicks and
 * keystrokes on list views.
 */
#include "tests/win32/ProgramFixture.h"

#include "runtime/Utf16.h"
#include "tests/support/FileHelpers.h"
#include "win32/Resources.h"
#include "win32/Window.h"

#include <chrono>
#include <commctrl.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace trackmint::testing {

PackContent ContentA()
{
    // Three levels in order: one track, two tracks, none.
    return {{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}};
}

PackContent ContentB()
{
    return {{{}, {}, {{"b1", "1"}, {"b2", "22"}, {"b3", "333"}}}};
}

std::string Utf8(const std::wstring& text)
{
    return Narrow(text);
}

namespace {

// An empty queue gives a value-initialised answer: an empty list, an empty string or false, which
// the caller sees as a cancel.
template <typename Answer> Answer Next(std::deque<Answer>& answers)
{
    if (answers.empty())
        return {};
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

std::vector<std::wstring> ScriptedDialogs::OpenFileNames(HWND, const std::wstring& folder,
                                                         const std::wstring& filter)
{
    openFolders.push_back(folder);
    filters.push_back(filter);
    return Next(openAnswers);
}

std::wstring ScriptedDialogs::FolderName(HWND, const std::wstring&)
{
    return Next(folderAnswers);
}

std::wstring ScriptedDialogs::SaveFileName(HWND, const std::wstring&, const std::wstring& filter,
                                           const std::wstring&)
{
    filters.push_back(filter);
    return Next(saveAnswers);
}

void ScriptedDialogs::ShowError(HWND, const std::wstring& text, const std::wstring& detail)
{
    errors.push_back({text, detail});
    shown.push_back(text);
}

void ScriptedDialogs::ShowNotice(HWND, const std::wstring& text, const std::wstring& detail)
{
    notices.push_back({text, detail});
    shown.push_back(text);
}

bool ScriptedDialogs::Confirm(HWND, const std::wstring& text, const std::wstring& detail,
                              const std::wstring& action)
{
    // The action becomes the detail's last line, so "x" with "Leave them out" gives "x\nLeave them
    // out".
    questions.push_back({text, detail + L'\n' + action});
    shown.push_back(text);
    return Next(confirmAnswers);
}

// The work folders sit under temp, so each Program has its own; temp must stay declared before
// folders for this initialiser to see it.
Program::Program(LANGID language) : folders(WorkFoldersUnder(temp.File("work"))), texts(language)
{
    const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES |
                                                              ICC_LISTVIEW_CLASSES |
                                                              ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    // Registers the control classes before any form creates its list views, progress bars and
    // status bars.
    InitCommonControlsEx(&controls);
    form1 = std::make_unique<TForm1>(view, folders, dialogs, texts);
    form2 = std::make_unique<TForm2>(texts);
    form3 = std::make_unique<TForm3>(job, dialogs, texts);
    form1->AboutRequested = [this] { form2->ShowModal(form1->Handle()); };
    form1->SaveRequested = [this](const MergeRequest& request) {
        form3->SavePacks(form1->Handle(), request);
    };
    form3->Shown = [this](HWND window) {
        if (savingShown)
            savingShown(window);
    };
    // Records the Saving window's end, then posts a click on OK so the window closes once the loop
    // runs again, after this callback has returned.
    form3->Ended = [this](HWND window) {
        savingEnds.push_back({WindowText(window), WindowText(GetDlgItem(window, IDC_LABEL(2))),
                              IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE,
                              IsWindowEnabled(GetDlgItem(window, IDCANCEL)) != FALSE});
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    const HWND window = form1->Create();
    // Carries on without a window, so the tests fail on their own checks rather than here.
    if (!window)
        std::fprintf(stderr, "no main window (error %lu): is there an X display?\n",
                     GetLastError());
    ShowWindow(window, SW_SHOWNORMAL);
}

Program::~Program()
{
    form1.reset();
    // What the windows posted to themselves goes with them.
    ProcessUntil([] { return true; });
}

std::wstring Program::Text(int id) const
{
    return WindowText(Control(id));
}

void Program::Click(int id) const
{
    SendMessageW(Control(id), BM_CLICK, 0, 0);
}

std::wstring Program::WritePack(const std::string& name, const std::string& bytes) const
{
    const std::string path = temp.File(name);
    WriteFileBytes(path, bytes);
    return Widen(path);
}

void Program::WaitForReading() const
{
    // EXPECT rather than ASSERT, so a timeout is reported and the caller still goes on.
    EXPECT_TRUE(ProcessUntil([this] { return !form1->Reading(); }))
        << "the packs were never all listed";
}

void Program::Add(const std::vector<std::wstring>& paths)
{
    // Queued before the click, so that the open dialog the button shows takes this answer.
    dialogs.openAnswers.push_back(paths);
    Click(IDC_BUTTON2);
    WaitForReading();
}

std::vector<std::wstring> Program::ListedTexts() const
{
    WaitForReading();
    std::vector<std::wstring> listed;
    const HWND list = Control(IDC_LISTBOX1);
    const auto count = static_cast<WPARAM>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (WPARAM row = 0; row < count; ++row) {
        // One more character than the row's length, for the terminator; the resize keeps only the
        // characters copied.
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1,
                          L'\0');
        text.resize(static_cast<size_t>(
            SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
        listed.push_back(text);
    }
    return listed;
}

void Program::Select(const std::vector<int>& rows) const
{
    const HWND list = Control(IDC_LISTBOX1);
    // Row -1 with FALSE clears every row's selection before the chosen rows are set.
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (int row : rows)
        SendMessageW(list, LB_SETSEL, TRUE, row);
}

std::vector<std::wstring> Program::Totals() const
{
    WaitForReading();
    return {Text(IDC_LABEL(10)), Text(IDC_LABEL(11)), Text(IDC_LABEL(12)), Text(IDC_LABEL(8)),
            Text(IDC_LABEL(9))};
}

bool Program::ProcessUntil(const std::function<bool()>& done)
{
    // Each round empties the queue first and only then tests done(), sleeping 5 ms between rounds
    // until 20 seconds have passed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SavingEnd Program::Save(const std::wstring& output)
{
    const size_t before = savingEnds.size();
    dialogs.saveAnswers.push_back(output);
    // Returns once the Saving window is closed again.
    Click(IDC_BUTTON3);
    // When Ended never ran, a default SavingEnd comes back, with OK disabled and Cancel enabled.
    return savingEnds.size() > before ? savingEnds.back() : SavingEnd{};
}

std::wstring ItemText(HWND list, int row, int column)
{
    // Cell text longer than 255 characters is cut off; the message returns the length copied,
    // which the resize keeps.
    std::wstring text(256, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    text.resize(static_cast<size_t>(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                                 reinterpret_cast<LPARAM>(&item))));
    return text;
}

namespace {

void ClickAt(HWND list, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // Posted first, for a list that waits for the button to come up.
    PostMessageW(list, WM_LBUTTONUP, 0, where);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, where);
    // Handles the posted button-up that the button-down left waiting.
    Program::ProcessUntil([] { return true; });
}

} // namespace

void PressWithControl(HWND window, UINT key)
{
    // The 0x80 bit marks Ctrl as down for whatever the key handler reads from the keyboard state;
    // it is cleared again after the send.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, key, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

void ClickCheckBox(HWND list, int row)
{
    RECT bounds{};
    // LVM_GETITEMRECT reads the kind of rectangle to return from left.
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&bounds));
    const LONG y = (bounds.top + bounds.bottom) / 2;
    // Walks along the row's middle for up to 64 pixels from its left edge, looking for the first
    // point the list reports as its state icon.
    for (LONG x = bounds.left; x < bounds.left + 64; ++x) {
        LVHITTESTINFO hit{};
        hit.pt = {x, y};
        if (SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == row &&
            (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) {
            ClickAt(list, hit.pt);
            return;
        }
    }
    ADD_FAILURE() << "no check box found on row " << row;
}

void ClickName(HWND list, int row)
{
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&bounds));
    // Past the Level and # columns, into the Name column.
    const auto before =
        SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) + SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0);
    // Ten pixels into the Name column: a row starting at 0 with columns 40 and 30 wide is clicked
    // at x = 80.
    const POINT at{bounds.left + static_cast<LONG>(before) + 10, (bounds.top + bounds.bottom) / 2};
    LVHITTESTINFO hit{};
    hit.pt = at;
    // Checks that the point is on the asked row before clicking, so a click cannot land on another
    // row.
    ASSERT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), row);
    ClickAt(list, at);
}

} // namespace trackmint::testing

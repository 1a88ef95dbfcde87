#pragma once

// trackmint.exe's windows as WinMain builds them, with scripted dialogs and a
// work folder of their own, for tests that drive them through their controls.

#include "merge/WorkFolder.h"
#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"
#include "view/MergeJob.h"
#include "view/PacksView.h"
#include "win32/Dialogs.h"
#include "win32/Texts.h"
#include "win32/Unit1.h"
#include "win32/Unit2.h"
#include "win32/Unit3.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trackmint::testing {

// Two small packs: easy 1, medium 2, hard 0; and hard 3 only.
PackContent ContentA();
PackContent ContentB();

// Answers file dialogs from queues (none left cancels) and records every
// dialog that was opened and every message shown.
class ScriptedDialogs : public DialogProvider
{
public:
    struct Message
    {
        std::wstring text;
        std::wstring detail;
    };

    std::vector<std::wstring> OpenFileNames(HWND owner, const std::wstring& folder,
                                            const std::wstring& filter) override;
    std::wstring SaveFileName(HWND owner, const std::wstring& folder, const std::wstring& filter,
                              const std::wstring& suffix) override;
    // Answers from folderAnswers; none left cancels.
    std::wstring FolderName(HWND owner, const std::wstring& folder) override;
    void ShowError(HWND owner, const std::wstring& text, const std::wstring& detail) override;
    void ShowNotice(HWND owner, const std::wstring& text, const std::wstring& detail) override;
    bool Confirm(HWND owner, const std::wstring& text, const std::wstring& detail,
                 const std::wstring& action) override;

    std::deque<std::vector<std::wstring>> openAnswers;
    std::deque<std::wstring> saveAnswers;
    std::deque<std::wstring> folderAnswers;
    // Whether to take the action a question offers; none left cancels.
    std::deque<bool> confirmAnswers;
    std::vector<std::wstring> openFolders;
    std::vector<std::wstring> filters;
    std::vector<Message> errors;
    std::vector<Message> notices;
    // The questions asked, with the action offered as the detail's last line.
    std::vector<Message> questions;
    // The text of every box, in order: errors, notices and questions.
    std::vector<std::wstring> shown;
};

// What the Saving window said when its merge ended.
struct SavingEnd
{
    std::wstring caption;
    std::wstring label;
    bool okEnabled = false;
    bool cancelEnabled = true;
};

class Program
{
public:
    explicit Program(LANGID language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ~Program();

    HWND Window() const { return form1->Handle(); }
    HWND Control(int id) const { return form1->Control(id); }
    std::wstring Text(int id) const;
    // Presses a button as a mouse click does.
    void Click(int id) const;
    // Writes a pack into the test's folder; its full path.
    std::wstring WritePack(const std::string& name, const std::string& bytes) const;
    // Handles what is posted to the window until every pack asked for is
    // listed, and what waited for them is done.
    void WaitForReading() const;
    // Lists packs through Add, and waits until they are listed.
    void Add(const std::vector<std::wstring>& paths);
    // The rows' texts once every pack is listed.
    std::vector<std::wstring> ListedTexts() const;
    void Select(const std::vector<int>& rows) const;
    // The five values once every pack is listed: easy, medium, hard,
    // tracks, files.
    std::vector<std::wstring> Totals() const;
    // Handles what is posted to the window until done() holds; false when it
    // does not within a few seconds.
    static bool ProcessUntil(const std::function<bool()>& done);
    // Browses to output (a full path) and runs the Saving window to its end.
    SavingEnd Save(const std::wstring& output);

    TempFolder temp;
    WorkFolders folders;
    TextTable texts;
    CollectionState state;
    PacksView view{state, texts};
    ScriptedDialogs dialogs;
    MergeJob job{folders};
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    // Called with the Saving window once it is up.
    std::function<void(HWND)> savingShown;
    std::vector<SavingEnd> savingEnds;
};

std::string Utf8(const std::wstring& text);

// The text of a list view's cell.
std::wstring ItemText(HWND list, int row, int column);

// A key pressed with Ctrl held, as the keyboard holds it.
void PressWithControl(HWND window, UINT key);

// A click on a row of the Tracks window's list, as the mouse gives it: on
// its check box, or on its name.
void ClickCheckBox(HWND list, int row);
void ClickName(HWND list, int row);

} // namespace trackmint::testing

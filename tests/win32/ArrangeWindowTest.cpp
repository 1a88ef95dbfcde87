// The Arrange window of trackmint.exe: tracks of any pack moved to any level
// by the menu and the keys, renamed in place in their pack's page and left
// out; the totals and the merge follow its Ok, and nothing of it Cancel.

#include "win32/ArrangeWindow.h"

#include "cli/Cli.h"
#include "runtime/Utf16.h"
#include "tests/support/FileHelpers.h"
#include "tests/win32/ProgramFixture.h"
#include "win32/Resources.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace trackmint::testing {
namespace {

// Opens the Arrange window with a click on "Arrange..." or from the list's
// menu, lets act work in it, and closes it with the button close (IDOK,
// IDCANCEL) unless act did. Whether it opened.
bool OpenArrange(Program& program, const std::function<void(ArrangeWindow&)>& act, int close,
                 bool fromMenu = false)
{
    // Set only when the window's Shown runs, so false means no arrangement window appeared. The
    // lambdas hold this call's locals by reference, so the checks rely on the window being shown
    // and closed before the click or the menu call below returns.
    bool opened = false;
    // Replaces the form's hook, so the next Arrange request builds this window over the
    // arrangement the form passes in, and the form gets ShowModal's result.
    program.form1->ArrangeTracks = [&](HWND owner, ArrangeView& arrangement) {
        ArrangeWindow window(program.texts, arrangement, program.dialogs);
        window.Shown = [&](HWND shown) {
            opened = true;
            act(window);
            // Posted rather than sent, so act has returned before the window's own message loop
            // handles the close command.
            PostMessageW(shown, WM_COMMAND, static_cast<WPARAM>(close), 0);
        };
        return window.ShowModal(owner);
    };
    if (fromMenu) {
        program.form1->ListMenuChosen(TForm1::MenuArrange);
    } else {
        const HWND label = program.Control(IDC_ARRANGE);
        // A press and a release at a point inside the label stand for a mouse click, the same path
        // a user takes.
        SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    return opened;
}

std::vector<std::wstring> Names(const ArrangeWindow& window, TrackLevel level)
{
    const HWND list = window.List(level);
    std::vector<std::wstring> names;
    // Rows are read top to bottom, from the name column only, so the result is the level's order
    // as the list shows it.
    for (int row = 0; row < ListView_GetItemCount(list); ++row)
        names.push_back(ItemText(list, row, ArrangeWindow::NameColumn));
    return names;
}

void SelectRow(const ArrangeWindow& window, TrackLevel level, int row)
{
    const HWND list = window.List(level);
    // The list takes the focus first, so keys pressed afterwards go to it.
    SetFocus(list);
    // Row -1 applies to every row, so all selection and focus is cleared and exactly one row is
    // selected after the next line.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void Press(HWND window, UINT key)
{
    SendMessageW(window, WM_KEYDOWN, key, 0);
    // 0xC0000000 sets the previous-state and transition bits that a real key release carries.
    SendMessageW(window, WM_KEYUP, key, 0xC0000000);
}

// F2 on the current track, text typed over the name it offers, and Enter;
// that name.
std::wstring TypeName(const ArrangeWindow& window, TrackLevel level, const std::wstring& text)
{
    const HWND list = window.List(level);
    Press(list, VK_F2);
    // If F2 opened no editor, the expectation fails and an empty name is returned without typing
    // anything.
    const HWND editor = ListView_GetEditControl(list);
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr)
        return {};
    // Read before the new text is typed, so the caller gets the name the editor offered.
    const std::wstring offered = WindowText(editor);
    SetWindowTextW(editor, text.c_str());
    Press(editor, VK_RETURN);
    // The lists are shown anew, and a refusal told, once the editor closed.
    Program::ProcessUntil([&] { return ListView_GetEditControl(list) == nullptr; });
    return offered;
}

std::wstring Rules(const ArrangeWindow& window)
{
    return WindowText(window.Control(IDC_ARRANGE_RULES));
}

TEST(ArrangeWindow, OkGivesTheTotalsAndTheBytesOfTheSameArrangementOnTheCommandLine)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    const std::wstring b = program.WritePack("b.lvk", BuildPack(ContentB()));
    // a and b are listed in this order, so a is pack 1 and b is pack 2 in the command line below.
    program.Add({a, b});

    ASSERT_TRUE(OpenArrange(
        program,
        [](ArrangeWindow& window) {
            EXPECT_EQ(WindowText(window.Handle()), L"Arrange the merged pack");
            EXPECT_EQ(Names(window, TrackLevel::Hard),
                      (std::vector<std::wstring>{L"b1", L"b2", L"b3"}));
            EXPECT_EQ(WindowText(window.Control(IDC_ARRANGE_CAPTION(2))), L"Hard (3)");
            EXPECT_EQ(Rules(window), L"In list order: every track follows the order of the packs.");
            // b's last hard track to the head of easy: the menu, then Ctrl+Up.
            SelectRow(window, TrackLevel::Hard, 2);
            // Row 2 of hard is b3, and moving it to easy puts it after a1.
            window.MenuChosen(TrackLevel::Hard, ArrangeWindow::MenuMoveToEasy);
            EXPECT_EQ(Names(window, TrackLevel::Easy), (std::vector<std::wstring>{L"a1", L"b3"}));
            PressWithControl(window.List(TrackLevel::Easy), VK_UP);
            EXPECT_EQ(Names(window, TrackLevel::Easy), (std::vector<std::wstring>{L"b3", L"a1"}));
            // The offered name is b3's own, so the rename starts from the track's current name.
            EXPECT_EQ(TypeName(window, TrackLevel::Easy, L"Canyon"), L"b3");
            EXPECT_EQ(Names(window, TrackLevel::Easy),
                      (std::vector<std::wstring>{L"Canyon", L"a1"}));
            // a's first medium track out with Delete.
            SelectRow(window, TrackLevel::Medium, 0);
            Press(window.List(TrackLevel::Medium), VK_DELETE);
            EXPECT_EQ(Names(window, TrackLevel::Medium), std::vector<std::wstring>{L"a3"});
            EXPECT_EQ(Rules(window), L"Moved by hand: 1. They keep their place; the others follow "
                                     L"the order of the packs. Renamed: 1.");
        },
        IDOK));

    // Easy holds b3 and a1, medium holds a3, hard holds b1 and b2: that gives 2, 1 and 2, five
    // tracks, two files.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"1", L"2", L"5", L"2"}));
    const std::wstring output = Widen(program.temp.File("out.lvk"));
    EXPECT_EQ(program.Save(output).label, L"  Save ok!");

    const std::string expected = program.temp.File("cli.lvk");
    std::ostringstream out;
    std::ostringstream err;
    // The same arrangement as CLI options: pack number, source level and 1-based track within that
    // level. So 2:hard:3 is b3, 1:medium:2 is a3 and 2:hard:1-2 is b1 and b2, and the rename names
    // the track by its source place.
    ASSERT_EQ(RunCli({"merge", "--work-base", program.temp.File("cli-work"), "-o", expected,
                      Narrow(a), Narrow(b), "--easy", "2:hard:3", "--easy", "1:easy:1", "--medium",
                      "1:medium:2", "--hard", "2:hard:1-2", "--rename", "2:hard:3=Canyon"},
                     out, err),
              ExitSuccess)
        << err.str();
    // The window's save and the CLI merge must give identical bytes.
    EXPECT_EQ(ReadFileBytes(Narrow(output)), ReadFileBytes(expected));
}

TEST(ArrangeWindow, RefusesANameItsPageCannotHoldAndCancelAndResetKeepNothing)
{
    Program program;
    // Names in Windows-1251: "Трасса", "Дорога".
    program.Add({program.WritePack(
        "c.lvk",
        BuildPack(
            {{{{"\xD2\xF0\xE0\xF1\xF1\xE0", "1"}, {"\xC4\xEE\xF0\xEE\xE3\xE0", "2"}}, {}, {}}}))});
    // The pack's names are read and written in this code page, so a rename must fit it.
    program.state.SetNamesIn(0, "windows-1251");
    // Kept so the test can show that the cancelled session below leaves the totals as they were.
    const std::vector<std::wstring> totals = program.Totals();

    ASSERT_TRUE(OpenArrange(
        program,
        [&program](ArrangeWindow& window) {
            SelectRow(window, TrackLevel::Easy, 0);
            EXPECT_EQ(TypeName(window, TrackLevel::Easy, L"\x0428\x043E\x0441\x0441\x0435 \x00C4"),
                      L"\x0422\x0440\x0430\x0441\x0441\x0430");
            // The refused name raises exactly one error, which must name the code page and contain
            // the last character typed.
            ASSERT_EQ(program.dialogs.errors.size(), size_t{1});
            EXPECT_NE(program.dialogs.errors[0].text.find(L"windows-1251"), std::wstring::npos);
            EXPECT_NE(program.dialogs.errors[0].text.find(L"\x00C4"), std::wstring::npos);
            // After the refusal the row keeps its old name.
            EXPECT_EQ(Names(window, TrackLevel::Easy)[0], L"\x0422\x0440\x0430\x0441\x0441\x0430");
            TypeName(window, TrackLevel::Easy, L"\x0428\x043E\x0441\x0441\x0435");
            EXPECT_EQ(Names(window, TrackLevel::Easy)[0], L"\x0428\x043E\x0441\x0441\x0435");
            // This move, like the rename before it, must be thrown away by Cancel.
            SelectRow(window, TrackLevel::Easy, 1);
            window.MenuChosen(TrackLevel::Easy, ArrangeWindow::MenuMoveToHard);
        },
        IDCANCEL));
    EXPECT_EQ(program.Totals(), totals);
    // Cancel stores no order for the merge, so the merge keeps the plain list order.
    EXPECT_EQ(program.view.Request("out.lvk").Order, nullptr);

    // Renamed in its page through Ok; Reset brings the list's own back.
    ASSERT_TRUE(OpenArrange(
        program,
        [](ArrangeWindow& window) {
            SelectRow(window, TrackLevel::Easy, 0);
            TypeName(window, TrackLevel::Easy, L"\x0428\x043E\x0441\x0441\x0435");
        },
        IDOK));
    const MergeRequest renamed = program.view.Request("out.lvk");
    ASSERT_NE(renamed.Order, nullptr);
    // The stored name holds the typed text as bytes of the pack's code page, not as UTF-16.
    EXPECT_EQ(renamed.Order->Levels[0][0].Name, std::optional<std::string>("\xD8\xEE\xF1\xF1\xE5"));
    ASSERT_TRUE(OpenArrange(
        program,
        [](ArrangeWindow& window) {
            // Opened from the menu this time, the window shows the rename kept from the last Ok.
            EXPECT_EQ(Names(window, TrackLevel::Easy)[0], L"\x0428\x043E\x0441\x0441\x0435");
            SendMessageW(window.Control(IDC_ARRANGE_RESET), BM_CLICK, 0, 0);
            EXPECT_EQ(Names(window, TrackLevel::Easy)[0], L"\x0422\x0440\x0430\x0441\x0441\x0430");
            EXPECT_EQ(Rules(window), L"In list order: every track follows the order of the packs.");
        },
        IDOK, true));
    // Reset followed by Ok stores no order at all.
    EXPECT_EQ(program.view.Request("out.lvk").Order, nullptr);
}

} // namespace
} // namespace trackmint::testing

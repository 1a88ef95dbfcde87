// Browse, the Saving window and the Tracks window of trackmint.exe, driven
// through their controls, with the bytes they write.

#include "merge/TrackFolder.h"
#include "merge/WorkFolder.h"
#include "runtime/CodePage.h"
#include "runtime/Faults.h"
#include "runtime/FileLock.h"
#include "runtime/Utf16.h"
#include "tests/support/FileHelpers.h"
#include "tests/win32/ProgramFixture.h"
#include "win32/Resources.h"
#include "win32/TracksWindow.h"
#include "win32/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <commctrl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

namespace trackmint::testing {
namespace {

// Any result other than INVALID_FILE_ATTRIBUTES counts, so a folder at the path counts as existing
// too.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file in the work folders of the program.
size_t WorkFiles(const Program& program)
{
    // Counts only regular files directly in each level's folder, not in subfolders; a folder that
    // cannot be opened sets error and yields an empty iteration rather than throwing, so a missing
    // work folder adds zero.
    size_t files = 0;
    for (TrackLevel level : TrackLevels) {
        const std::filesystem::path folder = Widen(program.folders.LevelFolder(level));
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            files += entry.is_regular_file() ? 1U : 0U;
    }
    return files;
}

TEST(SaveFlowTest, BrowseSavesThePacksInListOrderAndSaysSo)
{
    Program program;
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA())),
                 program.WritePack("b.lvk", BuildPack(ContentB()))});
    // The saved name has no extension yet, so each later check reads the file at output plus
    // ".lvk".
    const std::wstring output = Widen(program.temp.File("out"));

    // Save drives a whole save through Browse and returns how the Saving window ended: its
    // caption, its label text and which of its buttons were enabled.
    const SavingEnd end = program.Save(output);
    EXPECT_EQ(end.caption, L"Save ok");
    // The label is compared with its two leading spaces, exactly as the window sets it.
    EXPECT_EQ(end.label, L"  Save ok!");
    EXPECT_TRUE(end.okEnabled);
    EXPECT_FALSE(end.cancelEnabled);
    // ".lvk" added; the bytes are those of the command line's merge.
    const std::string expected = BuildPack(Combine({ContentA(), ContentB()}));
    EXPECT_EQ(ReadFileBytes(Utf8(output) + ".lvk"), expected);
    // The list and totals stay, so the same merge runs again at once.
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"1", L"2", L"3", L"6", L"2"}));
    // The name passed here already ends in ".lvk", and the save must not append a second one; the
    // check on output.lvk.lvk rules that out.
    EXPECT_EQ(program.Save(output + L".lvk").label, L"  Save ok!");
    EXPECT_EQ(ReadFileBytes(Utf8(output) + ".lvk"), expected);
    EXPECT_FALSE(Exists(output + L".lvk.lvk"));
    // Two saves have run by now, and neither may leave a file in any level's work folder.
    EXPECT_EQ(WorkFiles(program), 0U);

    // Cancelled at the dialog: no Saving window.
    program.Click(IDC_BUTTON3);
    // No save answer is queued for this Browse, so savingEnds must still hold only the two earlier
    // ends.
    EXPECT_EQ(program.savingEnds.size(), 2U);
}

// Browse pressed while many packs are still read waits until every one is
// listed, then merges them all.
TEST(SaveFlowTest, BrowseWhileReadingWaitsForEveryPack)
{
    Program program;
    // contents follows the order the packs will be listed, first.lvk then 0 to 299, so
    // Combine(contents) is the merge the output must match.
    std::vector<PackContent> contents = {ContentA()};
    program.Add({program.WritePack("first.lvk", BuildPack(contents.front()))});
    std::vector<std::wstring> paths;
    // 300 more packs, alternating ContentA and ContentB, so that reading is still under way when
    // Browse is pressed.
    for (int at = 0; at < 300; ++at) {
        contents.push_back(at % 2 == 0 ? ContentA() : ContentB());
        paths.push_back(program.WritePack(std::to_string(at) + ".lvk", BuildPack(contents.back())));
    }
    // The open dialog's answer is the 300 paths; IDC_BUTTON2 takes it and starts reading them, as
    // the Reading packs text shows.
    program.dialogs.openAnswers.push_back(paths);
    program.Click(IDC_BUTTON2);
    EXPECT_EQ(program.Text(IDC_READING), L"Reading packs...");

    const std::wstring output = Widen(program.temp.File("out.lvk"));
    program.dialogs.saveAnswers.push_back(output);
    // Browse is pressed while reading runs; the queued save answer is still unused and no Saving
    // window has ended, so the save waits for the read.
    program.Click(IDC_BUTTON3);
    EXPECT_TRUE(program.savingEnds.empty());
    EXPECT_EQ(program.dialogs.saveAnswers.size(), 1U);
    // Messages are pumped until the Saving window ends; by then reading is over and all 301 packs
    // are listed and merged.
    EXPECT_TRUE(Program::ProcessUntil([&] { return !program.savingEnds.empty(); }));
    ASSERT_EQ(program.savingEnds.size(), 1U);
    EXPECT_EQ(program.savingEnds.front().label, L"  Save ok!");
    EXPECT_EQ(program.Text(IDC_READING), L"");
    EXPECT_EQ(program.ListedTexts().size(), 301U);
    EXPECT_EQ(ReadFileBytes(Utf8(output)), BuildPack(Combine(contents)));
}

TEST(SaveFlowTest, SavingWindowStartsFromPleaseWait)
{
    // The program is made with a Russian language id, so every text of the Saving window is
    // expected in Russian.
    Program program(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA()))});
    std::vector<std::wstring> shown;
    // savingShown runs as the Saving window appears, so it captures the caption, the IDC_LABEL(2)
    // text and the OK and Cancel captions in their please-wait state, before the merge's end
    // replaces them.
    program.savingShown = [&](HWND window) {
        shown = {WindowText(window), WindowText(GetDlgItem(window, IDC_LABEL(2))),
                 WindowText(GetDlgItem(window, IDOK)), WindowText(GetDlgItem(window, IDCANCEL))};
    };
    const SavingEnd end = program.Save(Widen(program.temp.File("out")));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Сохранение...", L"Пожалуйста, подождите...",
                                                L"ОК", L"Отмена"}));
    EXPECT_EQ(end.caption, L"Сохранено");
    EXPECT_EQ(end.label, L"  Сохранено!");
}

// The merge uses no work folder: another merge holding its lock neither
// stops it nor makes it wait.
TEST(SaveFlowTest, DoesNotWaitForAMergeThroughWorkFiles)
{
    Program program;
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA()))});
    // The output exists already with other bytes, so the save has to replace them.
    const std::wstring output = program.WritePack("out.lvk", "old bytes");
    const OpenWorkFolders open = OpenWorkFoldersOf(program.folders);
    // The lock named lock is taken in the work folders' root, as another merge would take it, and
    // held to the end of the test; the assert stops the test if it cannot be had.
    std::optional<FileLock> other = FileLock::TryLockIn(open.Root, "lock");
    ASSERT_TRUE(other);

    // Save must end normally and at once even with that lock held elsewhere.
    const SavingEnd end = program.Save(output);
    EXPECT_EQ(end.label, L"  Save ok!");
    EXPECT_EQ(ReadFileBytes(Utf8(output)), BuildPack(ContentA()));
    EXPECT_EQ(WorkFiles(program), 0U);
}

// Stops the Saving window's merge as the user can: its Cancel button,
// Escape, or the title bar's close button.
struct StopWay
{
    const char* name;
    std::function<void(HWND)> stop;
    // Lets gtest print a case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const StopWay& way, std::ostream* out) { *out << way.name; }
};

// One instantiation per StopWay, so the same cancel checks run for each way of stopping.
class CancelTest : public ::testing::TestWithParam<StopWay>
{
};

TEST_P(CancelTest, LeavesNothingBehind)
{
    Program program;
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA())),
                 program.WritePack("b.lvk", BuildPack(ContentB()))});
    const std::wstring output = program.WritePack("out.lvk", "old bytes");
    // The merge waits after its first track until it is asked to stop.
    program.job.SetRunner([](const MergeRequest& request, const WorkFolders& folders,
                             const MergeProgress& progress, std::stop_token stop) {
        return RunMergeRequest(
            request, folders,
            [&](int64_t done, int64_t total) {
                progress(done, total);
                // This wait has no time limit, so the stop way must reach the merge's stop token
                // for the test to end.
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            stop);
    });
    // The stop way runs when the Saving window is shown, while the worker is blocked in progress.
    program.savingShown = GetParam().stop;
    const SavingEnd end = program.Save(output);
    EXPECT_EQ(end.caption, L"Save cancelled");
    EXPECT_EQ(end.label, L"  Save cancelled!");
    EXPECT_TRUE(end.okEnabled);
    // A cancelled save leaves the existing output with its old bytes.
    EXPECT_EQ(ReadFileBytes(Utf8(output)), "old bytes");
    EXPECT_EQ(WorkFiles(program), 0U);
    // Cancelling is not a failure: no error box is shown.
    EXPECT_TRUE(program.dialogs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(
        StopWay{"CancelButton",
                [](HWND window) { SendMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0); }},
        // Through the modal loop, which turns Escape into Cancel.
        StopWay{"Escape",
                [](HWND window) {
                    PostMessageW(GetDlgItem(window, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0);
                }},
        StopWay{"CloseButton",
                [](HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const auto& test) { return std::string(test.param.name); });

// Cancel pressed just before a block of 64 MiB is copied: the copy stops
// within its first pieces instead of running to the block's end.
TEST(SaveFlowTest, CancelStopsInsideOneLargeBlock)
{
    // 64 << 20 is 67108864 bytes, one block of 64 MiB.
    constexpr size_t BlockSize = size_t{64} << 20;
    constexpr int64_t Piece = int64_t{1} << 20; // what one read or write of the copy moves
    Program program;
    // One pack whose first level holds a single track carrying the whole block, so copying it is
    // one long step.
    program.Add({program.WritePack(
        "large.lvk", BuildPack({{{{"large", std::string(BlockSize, 'x')}}, {}, {}}}))});
    const std::wstring output = program.WritePack("out.lvk", "old bytes");
    // holding turns true at the first report of 0 done; exchange makes only that first report
    // wait, and tells the UI thread the worker is holding.
    std::atomic<bool> holding = false;
    FaultPlan counted; // fails nothing: counts the merge's calls
    program.job.SetRunner([&](const MergeRequest& request, const WorkFolders& folders,
                              const MergeProgress& progress, std::stop_token stop) {
        // The counting plan is in force only while this scope, and with it the merge, lasts.
        const ScopedFaultPlan count(counted);
        return RunMergeRequest(
            request, folders,
            [&](int64_t done, int64_t total) {
                progress(done, total);
                // Reports past 0 done, and any repeat report of 0, return at once.
                if (done != 0 || holding.exchange(true))
                    return;
                // The wait ends after 10 seconds even with no stop, so a lost cancel fails the
                // checks instead of hanging the test.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            stop);
    });
    program.savingShown = [&](HWND window) {
        // Runs on the UI thread: it pumps messages until the worker holds, then clicks Cancel, so
        // the stop lands just before the block's copy begins.
        EXPECT_TRUE(Program::ProcessUntil([&] { return holding.load(); }));
        SendMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    const SavingEnd end = program.Save(output);
    EXPECT_EQ(end.label, L"  Save cancelled!");
    EXPECT_EQ(ReadFileBytes(Utf8(output)), "old bytes");
    // Below, the counted calls must stay under 67108864 / 1048576 / 2 = 32, while copying the
    // whole block would make 64 reads and 64 writes.
    EXPECT_EQ(WorkFiles(program), 0U);
    // A copy to the block's end reads and writes it piece by piece.
    EXPECT_LT(counted.calls, static_cast<int64_t>(BlockSize) / Piece / 2);
}

TEST(SaveFlowTest, AFailedMergeShowsTheErrorBoxAndSaysSo)
{
    Program program;
    const std::wstring a = program.WritePack("a.lvk", BuildPack(ContentA()));
    program.Add({a});
    // The pack is deleted after it was listed, so the merge fails when it comes to read it.
    RemoveFile(Utf8(a));
    const SavingEnd end = program.Save(Widen(program.temp.File("out")));
    EXPECT_EQ(end.caption, L"Save failed");
    EXPECT_EQ(end.label, L"  Save failed!");
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    // The error box gives the cause as its text and the missing pack's path as its detail.
    EXPECT_EQ(program.dialogs.errors[0].text, L"File not found");
    EXPECT_EQ(program.dialogs.errors[0].detail, a);
    // A failed save leaves no output file behind.
    EXPECT_FALSE(Exists(Widen(program.temp.File("out.lvk"))));
}

TEST(SaveFlowTest, LeaveOutRepeatsCountsAndWritesEachTrackOnce)
{
    Program program;
    // again shares tracks with ContentA, as the drop in the totals and the single copy of each
    // track in the output show.
    const PackContent again = {{{{"a1", "xx"}, {"new", "n"}}, {{"a3", "zzz"}}, {}}};
    program.Add({program.WritePack("a.lvk", BuildPack(ContentA())),
                 program.WritePack("again.lvk", BuildPack(again))});
    // The totals are read only once hashing is done, since they are expected to count repeats.
    ASSERT_TRUE(Program::ProcessUntil([&] { return program.form1->HashingDone(); }));
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"3", L"3", L"0", L"6", L"2"}));

    // Checking IDC_CHECKBOX1 leaves repeats out of the totals and the merge; unchecking it later
    // restores the first totals.
    program.Click(IDC_CHECKBOX1);
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"2", L"2", L"0", L"4", L"2"}));
    program.Save(Widen(program.temp.File("out")));
    // Each track is written once, in list order: a1 and new on the first level, a2 and a3 on the
    // second.
    const PackContent once = {{{{"a1", "xx"}, {"new", "n"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}};
    EXPECT_EQ(ReadFileBytes(program.temp.File("out.lvk")), BuildPack(once));

    program.Click(IDC_CHECKBOX1);
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"3", L"3", L"0", L"6", L"2"}));
}

// Replays a double click on row 0, 4 pixels in from its left edge and at its vertical middle,
// sending down, up, double click and up in the order a real double click gives them.
void DoubleClickFirst(const Program& program)
{
    const HWND list = program.Control(IDC_LISTBOX1);
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
}

TEST(TracksWindowTest, ShowsThePacksTracksAndItsChoiceGoesIntoTheMerge)
{
    Program program;
    // m1 comes twice with the same data on the medium level, so row 2 is the repeat of row 1.
    const PackContent pack = {{{{"e1", "xx"}}, {{"m1", "y"}, {"m1", "y"}}, {{"h1", "zzz"}}}};
    const std::wstring path = program.WritePack("p.lvk", BuildPack(pack));
    program.Add({path});
    ASSERT_TRUE(Program::ProcessUntil([&] { return program.form1->HashingDone(); }));

    struct Seen
    {
        std::wstring caption;
        std::vector<std::vector<std::wstring>> rows;
        std::wstring tip;
    } seen;
    // ok picks the button the hook presses: Cancel on the first opening, OK on the second.
    bool ok = false;
    program.form1->TracksShown = [&](HWND window) {
        seen.caption = WindowText(window);
        const HWND list = GetDlgItem(window, IDC_TRACKS);
        const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row)
            seen.rows.push_back({ItemText(list, row, 0), ItemText(list, row, 1),
                                 ItemText(list, row, 2), ItemText(list, row, 3)});
        // The repeat's tip, as the list asks for it.
        std::wstring tip(256, L'\0');
        // Builds the LVN_GETINFOTIPW notice the list would send for row 2, the second m1, with a
        // 256-character buffer, and sends it to the window so it fills in the tip.
        NMLVGETINFOTIPW info{};
        info.hdr = {list, IDC_TRACKS, static_cast<UINT>(LVN_GETINFOTIPW)};
        info.pszText = tip.data();
        info.cchTextMax = static_cast<int>(tip.size());
        info.iItem = 2;
        SendMessageW(window, WM_NOTIFY, IDC_TRACKS, reinterpret_cast<LPARAM>(&info));
        // c_str stops at the first null, so the unused tail of the buffer is dropped.
        seen.tip = tip.c_str();
        // The check boxes of rows 1 and 2, both m1 tracks, are clicked, so an OK leaves both out.
        ClickCheckBox(list, 1);
        ClickCheckBox(list, 2);
        // Posted, so the button is pressed from the window's own message loop after the hook has
        // returned.
        PostMessageW(GetDlgItem(window, ok ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
    };

    // Cancel keeps nothing of the choice.
    DoubleClickFirst(program);
    EXPECT_EQ(seen.caption, L"Tracks of p.lvk");
    EXPECT_EQ(seen.rows,
              (std::vector<std::vector<std::wstring>>{{L"Easy", L"1", L"e1", L"2 bytes"},
                                                      {L"Medium", L"1", L"m1", L"1 byte"},
                                                      {L"Medium", L"2", L"m1", L"1 byte"},
                                                      {L"Hard", L"1", L"h1", L"3 bytes"}}));
    EXPECT_EQ(seen.tip, L"Repeats track 1 of this level: same name and data");
    // Cancel left the row's text as it was.
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{path}));

    // Ok keeps it: Enter on the list opens the window too.
    ok = true;
    // With focus on the list, an IDOK command as Enter gives opens the Tracks window for the
    // current row.
    SetFocus(program.Control(IDC_LISTBOX1));
    SendMessageW(program.Window(), WM_COMMAND, IDOK, 0);
    // OK kept the choice: the two m1 tracks are now left out, and the merge below writes only e1
    // and h1.
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{path + L" (2 left out)"}));
    EXPECT_EQ(program.Totals(), (std::vector<std::wstring>{L"1", L"0", L"1", L"2", L"1"}));
    program.Save(Widen(program.temp.File("out")));
    EXPECT_EQ(ReadFileBytes(program.temp.File("out.lvk")),
              BuildPack({{{{"e1", "xx"}}, {}, {{"h1", "zzz"}}}}));
}

// More rows than the list shows: the vertical scroll bar takes its room
// from Name, so that Size stays whole and no horizontal bar comes.
TEST(TracksWindowTest, ColumnsFitBesideTheScrollBar)
{
    Program program;
    std::vector<TrackContent> tracks;
    // 200 tracks, more rows than the list shows, so it needs a vertical scroll bar.
    for (int number = 1; number <= 200; ++number)
        tracks.push_back({"Track " + std::to_string(number), "data"});
    program.Add({program.WritePack("many.lvk", BuildPack({{tracks, {}, {}}}))});
    LONG_PTR style = 0;
    int columns = 0;
    RECT inside{};
    program.form1->TracksShown = [&](HWND window) {
        const HWND list = GetDlgItem(window, IDC_TRACKS);
        style = GetWindowLongPtrW(list, GWL_STYLE);
        // Sums the widths of all four columns.
        for (WPARAM column = 0; column < 4; ++column)
            columns += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        GetClientRect(list, &inside);
        PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    DoubleClickFirst(program);
    EXPECT_NE(style & WS_VSCROLL, 0);
    EXPECT_EQ(style & WS_HSCROLL, 0);
    // GetClientRect leaves out the scroll bar and its left is 0, so right is the width the columns
    // must fit in.
    EXPECT_LE(columns, inside.right);
}

// The Tracks window's ways of acting on many rows, each from a fresh window
// over five easy tracks: the count it then shows and the rows kept.
struct ManyRowsCase
{
    const char* name;
    std::function<void(HWND window, HWND list)> act;
    // The IDC_KEEPING text expected once act has run.
    std::wstring keeping;
    std::vector<int> shown; // rows listed, by number
};

// Clears the selection on every row first (index -1 with state 0), then selects and focuses each
// given row in turn, so the last row given ends as the focused one.
void SelectRows(HWND list, const std::vector<int>& rows)
{
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    }
}

// Types text into Find and waits for the rows it finds.
void FindAndWait(HWND window, const wchar_t* text)
{
    // Changing the Find text starts a search; messages are pumped until the window reports it is
    // no longer busy.
    SetDlgItemTextW(window, IDC_FIND, text);
    EXPECT_TRUE(Program::ProcessUntil([window] { return !TracksWindow::Busy(window); }));
}

class ManyRowsTest : public ::testing::TestWithParam<ManyRowsCase>
{
};

TEST_P(ManyRowsTest, ActsOnTheRowsMeant)
{
    Program program;
    // Five easy tracks; Alpha and ALPHABET both contain alpha when case is ignored, so a find for
    // alpha leaves rows 1 and 3.
    const std::wstring path = program.WritePack(
        "p.lvk",
        BuildPack(
            {{{{"Alpha", "a"}, {"beta", "b"}, {"ALPHABET", "c"}, {"gamma", "d"}, {"delta", "e"}},
              {},
              {}}}));
    program.Add({path});
    std::wstring keeping;
    std::vector<int> shown;
    program.form1->TracksShown = [&](HWND window) {
        const HWND list = GetDlgItem(window, IDC_TRACKS);
        // act runs on a freshly opened window each time, so no case sees another's choice.
        GetParam().act(window, list);
        keeping = WindowText(GetDlgItem(window, IDC_KEEPING));
        const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row)
            shown.push_back(std::stoi(ItemText(list, row, 1)));
        PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    DoubleClickFirst(program);
    EXPECT_EQ(keeping, GetParam().keeping);
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManyRowsTest,
    ::testing::Values(
        ManyRowsCase{"Nothing", [](HWND, HWND) {}, L"Keeping 5 of 5 tracks", {1, 2, 3, 4, 5}},
        ManyRowsCase{"SpaceOnThree",
                     [](HWND, HWND list) {
                         // Space with rows 0, 2 and 4 selected unchecks all three: 5 - 3 = 2 kept,
                         // while every row stays listed.
                         SelectRows(list, {0, 2, 4});
                         SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
                     },
                     L"Keeping 2 of 5 tracks",
                     {1, 2, 3, 4, 5}},
        ManyRowsCase{"FindIgnoresCase",
                     [](HWND window, HWND) { FindAndWait(window, L"alpha"); },
                     L"Keeping 5 of 5 tracks",
                     {1, 3}},
        // Find's rows stand in new places: none stays selected or current,
        // so Space acts on none.
        ManyRowsCase{"FindClearsTheSelection",
                     [](HWND window, HWND list) {
                         SelectRows(list, {0, 2});
                         FindAndWait(window, L"alpha");
                         EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
                         EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                LVNI_FOCUSED),
                                   -1);
                         SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
                     },
                     L"Keeping 5 of 5 tracks",
                     {1, 3}},
        // A click on a name only selects; one on a check box changes the
        // choice, of the selection when the row is one of it.
        ManyRowsCase{"ClickOnAName",
                     [](HWND, HWND list) {
                         // Clicking the same name twice leaves row 1 selected and the choice
                         // unchanged.
                         ClickName(list, 1);
                         ClickName(list, 1);
                         EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                LVNI_SELECTED),
                                   1);
                     },
                     L"Keeping 5 of 5 tracks",
                     {1, 2, 3, 4, 5}},
        ManyRowsCase{"ClickOnACheckBox",
                     [](HWND, HWND list) { ClickCheckBox(list, 1); },
                     L"Keeping 4 of 5 tracks",
                     {1, 2, 3, 4, 5}},
        ManyRowsCase{"ClickOnACheckBoxOfTheSelection",
                     [](HWND, HWND list) {
                         // Row 2 belongs to the selection, so its check box acts on rows 0, 2 and
                         // 4 together: 2 of 5 kept.
                         SelectRows(list, {0, 2, 4});
                         ClickCheckBox(list, 2);
                     },
                     L"Keeping 2 of 5 tracks",
                     {1, 2, 3, 4, 5}},
        ManyRowsCase{"SpaceAfterFind",
                     [](HWND window, HWND list) {
                         // After the find only Alpha and ALPHABET are listed; selecting both and
                         // pressing Space unchecks two of five, so 3 are kept while the rows shown
                         // stay 1 and 3.
                         FindAndWait(window, L"alpha");
                         SelectRows(list, {0, 1});
                         SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
                     },
                     L"Keeping 3 of 5 tracks",
                     {1, 3}}),
    [](const ::testing::TestParamInfo<ManyRowsCase>& param) { return param.param.name; });

// Enter in Find goes to the list of the tracks found, and the window stays.
TEST(TracksWindowTest, EnterInFindGoesToTheList)
{
    Program program;
    program.Add({program.WritePack("p.lvk", BuildPack(ContentA()))});
    bool open = false;
    bool listFocused = false;
    std::wstring keeping;
    program.form1->TracksShown = [&](HWND window) {
        const HWND find = GetDlgItem(window, IDC_FIND);
        // a2 matches one track of ContentA's three.
        FindAndWait(window, L"a2");
        SetFocus(find);
        // A BN_CLICKED of IDOK while Find has focus, as Enter in the edit gives; it must move
        // focus to the list and leave the window open.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
        Program::ProcessUntil([] { return true; });
        open = IsWindow(window) != FALSE;
        const HWND list = GetDlgItem(window, IDC_TRACKS);
        listFocused = GetFocus() == list;
        // The one row found is current, so that Space acts on it.
        SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
        keeping = WindowText(GetDlgItem(window, IDC_KEEPING));
        PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    DoubleClickFirst(program);
    EXPECT_TRUE(open);
    EXPECT_TRUE(listFocused);
    // Space unchecked the one found row: 2 of 3 kept.
    EXPECT_EQ(keeping, L"Keeping 2 of 3 tracks");
}

// "Track 0" and on, empty blocks.
std::string NamedTracks(int count)
{
    // All tracks go on the first level with empty data, so even a large count keeps the pack
    // small.
    std::vector<TrackContent> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back({"Track " + std::to_string(i), ""});
    return BuildPack({{tracks, {}, {}}});
}

// Each key comes before the Find of the one before has answered: the rows
// are those of the last text only.
TEST(TracksWindowTest, TypingWhileFindingShowsTheLastTextsRows)
{
    Program program;
    // 200000 tracks make each find slow enough that the next key arrives before it answers.
    program.Add({program.WritePack("many.lvk", NamedTracks(200'000))});
    struct Seen
    {
        int found = 0;
        std::wstring first;
        std::wstring last;
        int all = 0;
    } seen;
    program.form1->TracksShown = [&](HWND window) {
        const HWND find = GetDlgItem(window, IDC_FIND);
        const HWND list = GetDlgItem(window, IDC_TRACKS);
        const auto rows = [list] {
            return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        };
        // Each WM_CHAR changes the text and may start a new find while the last one still runs.
        for (const wchar_t key : std::wstring(L"K 12"))
            SendMessageW(find, WM_CHAR, key, 0);
        EXPECT_TRUE(Program::ProcessUntil([window] { return !TracksWindow::Busy(window); }));
        seen.found = rows();
        seen.first = ItemText(list, 0, TracksWindow::NameColumn);
        seen.last = ItemText(list, seen.found - 1, TracksWindow::NameColumn);
        // Two backspaces leave "K ", which every "Track N" name contains when case is ignored, so
        // all 200000 rows come back.
        SendMessageW(find, WM_CHAR, VK_BACK, 0);
        SendMessageW(find, WM_CHAR, VK_BACK, 0);
        EXPECT_TRUE(Program::ProcessUntil([window] { return !TracksWindow::Busy(window); }));
        seen.all = rows();
        PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    };
    // Numbers below 200000 that start with 12: 1 + 10 + 100 + 1000 + 10000 = 11111, the first
    // being Track 12 and the last Track 129999 in list order.
    DoubleClickFirst(program);
    // 12, 120 to 129, and on to 120000 to 129999.
    EXPECT_EQ(seen.found, 11111);
    EXPECT_EQ(seen.first, L"Track 12");
    EXPECT_EQ(seen.last, L"Track 129999");
    EXPECT_EQ(seen.all, 200'000);
}

// Ok while the names are still being read: the window and its worker go,
// and the list is as it was.
TEST(TracksWindowTest, ClosedWhileReading)
{
    Program program;
    // 400000 names, so reading is still under way when the window first becomes visible.
    const std::wstring path = program.WritePack("many.lvk", NamedTracks(400'000));
    program.Add({path});
    std::wstring keeping;
    bool closed = false;
    // The window's own hook waits for the names: this one acts as soon as
    // the window is up, from outside as a user would.
    std::jthread user([&](const std::stop_token& stop) {
        // The user thread gives up after 20 seconds or on a stop request; if no visible window was
        // found it posts nothing and closed stays false.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        HWND window = nullptr;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < until &&
               !((window = FindWindowW(nullptr, L"Tracks of many.lvk")) && IsWindowVisible(window)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!window)
            return;
        keeping = WindowText(GetDlgItem(window, IDC_KEEPING));
        // OK is pressed from this thread while names are still being read.
        closed = PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0) != FALSE;
    });
    DoubleClickFirst(program);
    // keeping and closed are written on the user thread, so it is joined before they are checked.
    user.join();
    EXPECT_TRUE(closed);
    EXPECT_NE(keeping.find(L"Reading tracks..."), std::wstring::npos) << Utf8(keeping);
    EXPECT_TRUE(Program::ProcessUntil([] { return true; }));
    // Closing during reading left the row unchanged, with no left-out count.
    EXPECT_EQ(program.ListedTexts(), (std::vector<std::wstring>{path}));
}

TEST(TracksWindowTest, ExportWritesTheSelectedTracksAsExtractDoes)
{
    Program program;
    const std::wstring path = program.WritePack(
        "p.lvk", BuildPack({{{{"e1", "xx"}, {"e2", "yy"}}, {{"m1", "z"}}, {{"h1", "www"}}}}));
    program.Add({path});
    const std::string chosen = program.temp.File("chosen");
    const std::string busy = program.temp.File("busy");
    // busy is a folder that already holds note.txt, the target of the second export.
    std::filesystem::create_directory(Widen(busy));
    std::ofstream(std::filesystem::path(Widen(busy + "/note.txt"))) << "x";

    std::string page;
    // ChooseTracks is replaced so the test builds the TracksWindow itself and can hook Shown and
    // Exported and pick the export menu item directly.
    program.form1->ChooseTracks = [&](HWND owner, TracksView& tracks) {
        TracksWindow window(program.texts, tracks, program.dialogs);
        window.Shown = [&](HWND handle) {
            const HWND list = GetDlgItem(handle, IDC_TRACKS);
            // Rows 1 and 3 are e2 and h1: the second easy track and the hard one.
            SelectRows(list, {1, 3});
            program.dialogs.folderAnswers.push_back(Widen(chosen));
            window.MenuChosen(TracksWindow::MenuExport);
            // page is what tracks.NamesIn() gives; below it is the expected extract's encoding,
            // and when it is empty the system code page's name is used instead.
            page = tracks.NamesIn();
        };
        // Each export ends on the worker; the next starts once it has.
        int ended = 0;
        // The first end queues busy and exports again; the second end closes the window.
        window.Exported = [&](HWND handle) {
            if (++ended == 1) {
                program.dialogs.folderAnswers.push_back(Widen(busy));
                window.MenuChosen(TracksWindow::MenuExport);
            } else {
                PostMessageW(GetDlgItem(handle, IDCANCEL), BM_CLICK, 0, 0);
            }
        };
        return window.ShowModal(owner);
    };
    DoubleClickFirst(program);

    ExtractOptions options;
    options.Encoding = page.empty() ? std::string(CodePage::SystemName()) : page;
    // Keep picks the same tracks as the selection, easy index 1 and every hard track, so both
    // folders can be compared.
    options.Keep = [](TrackLevel level, size_t index) {
        return (level == TrackLevel::Easy && index == 1) || level == TrackLevel::Hard;
    };
    ExtractPack(Narrow(path), program.temp.File("expected"), options);
    const auto files = FolderFiles(chosen);
    EXPECT_EQ(files.size(), 3U);
    EXPECT_EQ(files, FolderFiles(program.temp.File("expected")));

    // A folder that holds something is refused, and left as it was.
    ASSERT_EQ(program.dialogs.errors.size(), 1U);
    // The one error box names the busy folder in its detail.
    EXPECT_NE(program.dialogs.errors[0].detail.find(Widen(busy)), std::wstring::npos);
    // busy still holds only note.txt.
    EXPECT_EQ(FolderFiles(busy).size(), 1U);
}

TEST(TracksWindowTest, ExportRunsOnAWorkerAndClosingTheWindowStopsIt)
{
    Program program;
    const std::wstring path = program.WritePack(
        "p.lvk", BuildPack({{{{"e1", "xx"}, {"e2", "yy"}}, {{"m1", "z"}}, {{"h1", "www"}}}}));
    program.Add({path});
    const std::string folder = program.temp.File("out");

    bool grayed = false;
    std::wstring status;
    bool answered = false;
    bool written = false;
    bool exported = false;
    program.form1->ChooseTracks = [&](HWND owner, TracksView& tracks) {
        TracksWindow window(program.texts, tracks, program.dialogs);
        // Held after its first track until the window stops it; meanwhile
        // the window answers a message sent from the worker, and is closed.
        window.Exporter().SetRunner([&](const std::string& pack, const std::string& out,
                                        ExtractOptions options) {
            const std::stop_token stop = options.Stop;
            const HWND handle = window.Handle();
            // stop and handle are captured as copies; everything else is by reference and stays
            // valid while ExtractPack runs inside this call.
            options.Progress = [&, stop, handle](int64_t done, int64_t) {
                if (done != 1)
                    return;
                written = Exists(Widen(out));
                DWORD_PTR result = 0;
                // A reply within 10 seconds shows the window's thread keeps pumping messages while
                // the export runs on the worker.
                answered =
                    SendMessageTimeoutW(handle, WM_NULL, 0, 0, SMTO_NORMAL, 10'000, &result) != 0;
                PostMessageW(GetDlgItem(handle, IDCANCEL), BM_CLICK, 0, 0);
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            ExtractPack(pack, out, options);
        });
        window.Shown = [&](HWND handle) {
            program.dialogs.folderAnswers.push_back(Widen(folder));
            window.MenuChosen(TracksWindow::MenuExport);
            const MenuHandle menu = window.Menu();
            // Checked right after the export starts: the Export item must be grayed while it runs.
            grayed =
                (GetMenuState(menu.get(), TracksWindow::MenuExport, MF_BYCOMMAND) & MF_GRAYED) != 0;
            status = WindowText(GetDlgItem(handle, IDC_KEEPING));
        };
        window.Exported = [&](HWND) { exported = true; };
        return window.ShowModal(owner);
    };
    DoubleClickFirst(program);

    EXPECT_TRUE(grayed);
    EXPECT_NE(status.find(L"Exporting..."), std::wstring::npos);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(written);
    // The stopped export never reports Exported, and the folder it had begun writing is removed.
    EXPECT_FALSE(exported);
    EXPECT_FALSE(Exists(Widen(folder)));
    EXPECT_TRUE(program.dialogs.errors.empty());
}

} // namespace
} // namespace trackmint::testing

// The window scenarios that every window of the program plays, here through
// trackmint.exe's controls: the same actions must give the same rows, order,
// totals and messages as in every other window.

#include "runtime/Utf16.h"
#include "tests/scenarios/WindowScenarios.h"
#include "tests/support/FileHelpers.h"
#include "tests/win32/ProgramFixture.h"
#include "win32/Resources.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trackmint::testing {
namespace {

using scenarios::Act;
using scenarios::Scenario;
using scenarios::Step;

// A scenario names files with "/" between folders.
std::string PathOf(const Program& program, std::string name)
{
    // Turns each "/" into "\\" so the name resolves under the temp folder.
    std::replace(name.begin(), name.end(), '/', '\\');
    return program.temp.File(name);
}

std::vector<std::wstring> Paths(const Program& program, const std::vector<std::string>& names)
{
    std::vector<std::wstring> paths;
    for (const std::string& name : names)
        paths.push_back(Widen(PathOf(program, name)));
    return paths;
}

// Maps one scenario step onto the control or call a user's action would reach, each with the wait
// that action needs.
void Play(Program& program, const Step& step)
{
    const HWND list = program.Control(IDC_LISTBOX1);
    switch (step.What) {
    case Act::Add:
        program.Add(Paths(program, step.Names));
        break;
    case Act::Open:
        // Open calls OpenPacks directly instead of going through a dialog, then waits for reading
        // to end.
        program.form1->OpenPacks(Paths(program, step.Names));
        program.WaitForReading();
        break;
    case Act::Select:
        program.Select(step.Rows);
        break;
    case Act::MoveUp:
    case Act::MoveDown:
        // Control plus the up or down arrow on the list moves the selection one row.
        PressWithControl(list, step.What == Act::MoveUp ? VK_UP : VK_DOWN);
        break;
    case Act::Drop:
        // Where a drag lands; the drag itself is the main window's tests'.
        program.form1->MoveSelectionTo(static_cast<size_t>(step.Row));
        break;
    case Act::Delete:
        SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
        break;
    case Act::LeaveOutRepeats:
        program.Click(IDC_CHECKBOX1);
        ASSERT_TRUE(Program::ProcessUntil([&] { return program.form1->HashingDone(); }));
        break;
    case Act::Rewrite: {
        // The write time is set 2 seconds past the old one, so the rewrite reads as a change even
        // when it lands in the same clock tick.
        const std::filesystem::path path = Widen(PathOf(program, step.Names[0]));
        const auto before = std::filesystem::last_write_time(path);
        WriteFileBytes(PathOf(program, step.Names[0]), step.Bytes);
        std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
        break;
    }
    case Act::Browse:
        // The step's confirm answer is queued for any confirm box the save raises; both answer
        // queues are cleared afterwards, so an unused answer cannot reach a later step.
        program.dialogs.confirmAnswers.push_back(step.Confirm);
        program.Save(Paths(program, step.Names)[0]);
        program.dialogs.confirmAnswers.clear();
        program.dialogs.saveAnswers.clear();
        break;
    }
}

class ScenarioTest : public ::testing::TestWithParam<size_t>
{
};

TEST_P(ScenarioTest, ShowsWhatEveryWindowShows)
{
    const Scenario& scenario = scenarios::WindowScenarios().at(GetParam());
    Program program;
    for (const scenarios::ScenarioFile& file : scenario.Files) {
        // Makes the file's parent folders first, since scenario names can hold subfolders.
        std::filesystem::create_directories(
            std::filesystem::path(Widen(PathOf(program, file.Name))).parent_path());
        WriteFileBytes(PathOf(program, file.Name), file.Bytes);
    }
    for (const Step& step : scenario.Steps) {
        Play(program, step);
        // Each step waits for hashing, so the next step and the final checks see settled totals.
        ASSERT_TRUE(Program::ProcessUntil([&] { return program.form1->HashingDone(); }));
    }

    // Listed rows drop the temp folder prefix and use "/", so they compare with the scenario's own
    // names.
    const std::string folder = program.temp.Path() + '\\';
    std::vector<std::string> rows;
    for (const std::wstring& listed : program.ListedTexts()) {
        std::string row = Utf8(listed);
        if (row.starts_with(folder))
            row = row.substr(folder.size());
        std::replace(row.begin(), row.end(), '\\', '/');
        rows.push_back(row);
    }
    EXPECT_EQ(rows, scenario.End.Rows);
    // The selection is checked only when the scenario gives one.
    if (!scenario.End.Selected.empty()) {
        std::vector<int> selected;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
            if (SendMessageW(program.Control(IDC_LISTBOX1), LB_GETSEL, static_cast<WPARAM>(row),
                             0) > 0)
                selected.push_back(row);
        EXPECT_EQ(selected, scenario.End.Selected);
    }
    std::vector<std::string> totals;
    for (const std::wstring& total : program.Totals())
        totals.push_back(Utf8(total));
    EXPECT_EQ(totals, scenario.End.Totals);
    std::vector<std::string> messages;
    for (const std::wstring& text : program.dialogs.shown)
        messages.push_back(Utf8(text));
    EXPECT_EQ(messages, scenario.End.Messages);
}

// One index per scenario, 0 to n-1, so each scenario becomes its own test.
std::vector<size_t> AllScenarios()
{
    std::vector<size_t> all(scenarios::WindowScenarios().size());
    for (size_t at = 0; at < all.size(); ++at)
        all[at] = at;
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioTest, ::testing::ValuesIn(AllScenarios()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             std::string name = scenarios::WindowScenarios()[param.param].Name;
                             // gtest test names allow only letters, digits and underscores, so
                             // every other character becomes "_".
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace trackmint::testing

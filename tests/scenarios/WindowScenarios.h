#pragma once

// What the user does in the main window and what it must show then, the same
// in every window of the program: each window's test suite plays every
// scenario through its own widgets and compares. No toolkit here.

#include "tests/support/PackBuilder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trackmint::scenarios {

using testing::PackContent;

// A pack the scenario writes before it starts, by its path under the test's
// folder ("dir/p1.lvk" makes the folder too), or a file that is no pack.
struct ScenarioFile
{
    std::string Name;
    std::string Bytes;
};

enum class Act {
    Add,             // Add's dialog answers Names, chosen together
    Open,            // Names as the command line gives them (files or folders)
    Select,          // clicks Rows, the later ones with Ctrl held
    MoveUp,          // Ctrl+Up
    MoveDown,        // Ctrl+Down
    Drop,            // drags the selection to stand before Row
    Delete,          // the Delete key
    LeaveOutRepeats, // ticks "Leave out repeats" and waits for the hashes
    Rewrite,         // writes Bytes over the file Names[0], as another program would
    Browse,          // Browse, answering the save dialog with Names[0]; a box
                     // that asks is cancelled unless Confirm is set
};

struct Step
{
    Act What;
    std::vector<std::string> Names = {};
    std::vector<int> Rows = {};
    int Row = 0;
    std::string Bytes = {};
    bool Confirm = false;
};

// What the window shows at the end. Rows are the list's texts with the
// test's folder and its separator taken off the front.
struct Shown
{
    std::vector<std::string> Rows;
    std::vector<int> Selected;
    // Easy, medium, hard, tracks and files, as the labels read.
    std::vector<std::string> Totals;
    // The text of every box shown, in order: errors, notices and questions.
    std::vector<std::string> Messages;
};

struct Scenario
{
    const char* Name;
    std::vector<ScenarioFile> Files;
    std::vector<Step> Steps;
    Shown End;
};

// Easy 1, medium 2; hard 3; a pack cut inside its second hard block.
inline std::string PackA()
{
    return testing::BuildPack({{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}});
}
inline std::string PackB()
{
    return testing::BuildPack({{{}, {}, {{"b1", "1111"}, {"b2", "2222"}, {"b3", "3333"}}}});
}
inline std::string CutPack()
{
    const std::string whole = PackB();
    return whole.substr(0, whole.size() - 6);
}

inline const std::vector<Scenario>& WindowScenarios()
{
    static const std::vector<Scenario> scenarios = {
        {"packs chosen together come in natural order",
         {{"p10.lvk", PackA()}, {"p2.lvk", PackA()}, {"P1.lvk", PackB()}},
         {{Act::Add, {"p10.lvk", "P1.lvk", "p2.lvk"}}},
         {{"P1.lvk", "p2.lvk", "p10.lvk"}, {}, {"2", "4", "3", "9", "3"}, {}}},
        {"a folder comes in natural order",
         {{"dir/p10.lvk", PackA()}, {"dir/p2.lvk", PackA()}, {"dir/read.me", "text"}},
         {{Act::Open, {"dir"}}},
         {{"dir/p2.lvk", "dir/p10.lvk"}, {}, {"2", "4", "0", "6", "2"}, {}}},
        {"an empty folder is told",
         {{"empty/read.me", "text"}},
         {{Act::Open, {"empty"}}},
         {{},
          {},
          {"", "", "", "", ""},
          {"Only packs (*.lvk) and folders that hold them can be added."}}},
        {"move up passes each selected row by one",
         {{"a.lvk", PackA()},
          {"b.lvk", PackA()},
          {"c.lvk", PackA()},
          {"d.lvk", PackA()},
          {"e.lvk", PackA()}},
         {{Act::Open, {"a.lvk", "b.lvk", "c.lvk", "d.lvk", "e.lvk"}},
          {Act::Select, {}, {1, 3}},
          {Act::MoveUp}},
         {{"b.lvk", "a.lvk", "d.lvk", "c.lvk", "e.lvk"}, {0, 2}, {"5", "10", "0", "15", "5"}, {}}},
        {"move down at the end keeps the last row",
         {{"a.lvk", PackA()}, {"b.lvk", PackB()}, {"c.lvk", PackA()}},
         {{Act::Open, {"a.lvk", "b.lvk", "c.lvk"}}, {Act::Select, {}, {0, 2}}, {Act::MoveDown}},
         {{"b.lvk", "a.lvk", "c.lvk"}, {1, 2}, {"2", "4", "3", "9", "3"}, {}}},
        {"a drop puts the selection before the row it lands on",
         {{"a.lvk", PackA()}, {"b.lvk", PackB()}, {"c.lvk", PackA()}, {"d.lvk", PackB()}},
         {{Act::Open, {"a.lvk", "b.lvk", "c.lvk", "d.lvk"}},
          {Act::Select, {}, {0, 3}},
          {Act::Drop, {}, {}, 2}},
         {{"b.lvk", "a.lvk", "d.lvk", "c.lvk"}, {1, 2}, {"2", "4", "6", "12", "4"}, {}}},
        {"delete selects the next row, so that it can be pressed again",
         {{"a.lvk", PackA()}, {"b.lvk", PackB()}, {"c.lvk", PackA()}},
         {{Act::Open, {"a.lvk", "b.lvk", "c.lvk"}},
          {Act::Select, {}, {1}},
          {Act::Delete},
          {Act::Delete}},
         {{"a.lvk"}, {0}, {"1", "2", "0", "3", "1"}, {}}},
        {"repeats left out",
         {{"a.lvk", PackA()}, {"b.lvk", PackB()}},
         {{Act::Open, {"a.lvk", "b.lvk", "a.lvk"}}, {Act::LeaveOutRepeats}},
         {{"a.lvk", "b.lvk", "a.lvk"}, {}, {"1", "2", "3", "6", "3"}, {}}},
        {"a pack changed on disk is read again before Browse",
         {{"a.lvk", PackA()}, {"b.lvk", PackB()}},
         {{Act::Open, {"a.lvk", "b.lvk"}},
          {Act::Rewrite, {"a.lvk"}, {}, 0, PackB()},
          {Act::Browse, {"out.lvk"}}},
         {{"a.lvk", "b.lvk"},
          {},
          {"0", "0", "6", "6", "2"},
          {"1 packs have changed on disk since they were listed. Their tracks and the totals "
           "are read again."}}},
        {"a merge over a listed pack reads it again",
         {{"a.lvk", PackA()}, {"b.lvk", PackB()}},
         {{Act::Open, {"a.lvk", "b.lvk"}}, {Act::Browse, {"a.lvk"}}},
         {{"a.lvk", "b.lvk"},
          {},
          {"1", "2", "6", "9", "2"},
          {"1 packs have changed on disk since they were listed. Their tracks and the totals "
           "are read again."}}},
        {"kept damage is named before the name is asked for",
         {{"a.lvk", PackA()}, {"cut.lvk", CutPack()}},
         {{Act::Open, {"a.lvk", "cut.lvk"}}, {Act::Browse, {"out.lvk"}}},
         {{"a.lvk", "cut.lvk"},
          {},
          {"1", "2", "3", "6", "2"},
          {"2 damaged tracks are kept and cannot be merged."}}},
        {"kept damage left out from the box",
         {{"a.lvk", PackA()}, {"cut.lvk", CutPack()}},
         {{Act::Open, {"a.lvk", "cut.lvk"}}, {Act::Browse, {"out.lvk"}, {}, 0, {}, true}},
         {{"a.lvk", "cut.lvk (2 left out)"},
          {},
          {"1", "2", "1", "4", "2"},
          {"2 damaged tracks are kept and cannot be merged."}}},
    };
    return scenarios;
}

} // namespace trackmint::scenarios

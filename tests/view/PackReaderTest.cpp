// The windows' Add on the view's worker: it lists and tells what Add does,
// one Add after the other, with moves and deletes between its batches; what
// needs the whole list, the hashing among it, waits for it; and the worker
// stops with the view.

#include "runtime/Folders.h"
#include "tests/support/PackBuilder.h"
#include "view/JobView.h"
#include "view/PacksView.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::TempFolder;
using testing::WriteFileBytes;

using Lines = std::vector<std::string>;

const PackContent ContentA = {{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}};

// A view whose worker's calls are waited for as a window's message loop
// would take them.
struct Reading
{
    TempFolder temp;
    CollectionState state;
    PacksView view{state, EnglishTexts()};
    std::mutex mutex;
    std::condition_variable woken;
    int calls = 0;

    Reading()
    {
        view.StartReading([this] {
            const std::lock_guard lock(mutex);
            ++calls;
            woken.notify_all();
        });
    }

    std::string Write(const std::string& name) const
    {
        const std::string path = temp.File(name);
        WriteFileBytes(path, BuildPack(ContentA));
        return path;
    }
    // Takes what comes until every Add is done; each take's progress.
    std::vector<ReadProgress> TakeAll()
    {
        std::vector<ReadProgress> takes;
        int seen = 0;
        while (view.Reading()) {
            std::unique_lock lock(mutex);
            if (!woken.wait_for(lock, std::chrono::seconds(20), [&] { return calls > seen; })) {
                ADD_FAILURE() << "the reading never ended";
                break;
            }
            seen = calls;
            lock.unlock();
            takes.push_back(view.TakeRead());
        }
        return takes;
    }
    Lines Texts() const
    {
        Lines texts;
        for (size_t row = 0; row < view.RowCount(); ++row)
            texts.push_back(view.Row(row).Text);
        return texts;
    }
};

Lines MessagesOf(const std::vector<ReadProgress>& takes)
{
    Lines shown;
    for (const ReadProgress& take : takes)
        for (const ViewMessage& message : take.Messages)
            shown.push_back(message.Text + " | " + message.Detail);
    return shown;
}

Lines MessagesOf(const AddReport& report)
{
    Lines shown;
    for (const std::optional<ViewMessage>& message : {report.Error, report.Notice})
        if (message)
            shown.push_back(message->Text + " | " + message->Detail);
    return shown;
}

// Each way of adding lists the same rows, in the same order, and tells the
// same boxes in the same order as Add does on the window's thread.
TEST(PackReader, ListsAndTellsAsAddDoes)
{
    struct Case
    {
        const char* name;
        AddFrom from;
        std::vector<const char*> paths; // "-" a folder of p10, p2, P1 and notes.txt
        std::vector<std::string> refused;
    };
    const std::vector<Case> cases = {
        {"chosen in natural order", AddFrom::Chosen, {"p10.lvk", "p2.lvk", "P1.lvk"}, {}},
        {"named in the given order, a folder in place",
         AddFrom::Named,
         {"p10.lvk", "-", "p2.lvk"},
         {}},
        {"dropped: a pack by its name only, the refused told",
         AddFrom::Dropped,
         {"notes.txt", "p2.lvk", "gone.lvk"},
         {"https://x/y"}},
        {"one error, then the notice", AddFrom::Dropped, {"gone.lvk", "notes.txt"}, {}},
        {"several errors in one box", AddFrom::Named, {"x.lvk", "p2.lvk", "y.lvk"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading reading;
        const std::string folder = reading.temp.File("folder");
        std::filesystem::create_directory(folder);
        for (const char* name : {"p10.lvk", "p2.lvk", "P1.lvk"}) {
            reading.Write(name);
            WriteFileBytes(JoinPath(folder, name), BuildPack(ContentA));
        }
        WriteFileBytes(reading.temp.File("notes.txt"), "text");
        WriteFileBytes(JoinPath(folder, "notes.txt"), "text");
        std::vector<std::string> paths;
        for (const char* path : c.paths)
            paths.push_back(std::string(path) == "-" ? folder : reading.temp.File(path));

        CollectionState state;
        PacksView direct(state, EnglishTexts());
        const AddReport report = direct.Add(paths, c.from, c.refused);
        Lines listed;
        for (size_t row = 0; row < direct.RowCount(); ++row)
            listed.push_back(direct.Row(row).Text);

        reading.view.AddLater(paths, c.from, c.refused);
        EXPECT_TRUE(reading.view.Reading());
        EXPECT_EQ(reading.view.ReadingText(), "Reading packs...");
        const std::vector<ReadProgress> takes = reading.TakeAll();
        EXPECT_EQ(reading.Texts(), listed);
        EXPECT_EQ(MessagesOf(takes), MessagesOf(report));
        ASSERT_FALSE(takes.empty());
        EXPECT_TRUE(takes.back().Done);
        EXPECT_EQ(reading.view.ReadingText(), "");
        EXPECT_EQ(reading.view.Totals().Files, direct.Totals().Files);
    }
}

// Adds asked while one reads are done in order, each telling its own boxes
// once; rows moved or deleted meanwhile stay as they are, and the rows each
// take names are the rows the new packs stand at.
TEST(PackReader, AddsQueueAndAppendWhateverTheListDoes)
{
    Reading reading;
    std::vector<std::string> many;
    for (int at = 0; at < 300; ++at)
        many.push_back(reading.Write(std::to_string(at) + ".lvk"));
    const std::string first = reading.Write("first.lvk");
    const std::string second = reading.Write("second.lvk");
    reading.view.Add({first, second}, AddFrom::Named);

    reading.view.AddLater(many, AddFrom::Named);
    reading.view.AddLater({reading.temp.File("gone.lvk")}, AddFrom::Named);
    reading.view.AddLater({reading.temp.File("notes.txt"), first}, AddFrom::Dropped);
    // The list changes before anything is taken.
    reading.view.Move({1}, -1);
    reading.view.Delete({1});
    // Nothing is hashed beside the reading, the packs listed before included.
    EXPECT_TRUE(reading.view.TakeHashRequests().empty());

    std::vector<std::string> taken;
    std::vector<ReadProgress> takes = reading.TakeAll();
    for (const ReadProgress& take : takes)
        for (size_t row : take.Rows)
            taken.push_back(reading.view.Row(row).Text);
    std::vector<std::string> expected = many;
    expected.push_back(first);
    EXPECT_EQ(taken, expected);
    Lines texts = reading.Texts();
    ASSERT_EQ(texts.size(), 302U);
    EXPECT_EQ(texts.front(), second);
    EXPECT_EQ(MessagesOf(takes),
              (Lines{"File not found | " + reading.temp.File("gone.lvk"),
                     "Only packs (*.lvk) and folders that hold them can be added. | Not added:\n" +
                         reading.temp.File("notes.txt")}));
    EXPECT_EQ(reading.view.Totals().Files, 302);
    EXPECT_EQ(reading.view.TakeHashRequests().size(), 302U);
    // Only the last take ends the reading.
    for (size_t at = 0; at + 1 < takes.size(); ++at)
        EXPECT_FALSE(takes[at].Done);
}

// Browse and the windows over the whole list wait while packs are read; the
// last one asked is due once they are listed, and a Tracks window whose pack
// went meanwhile is not.
TEST(PackReader, WhatNeedsTheWholeListWaitsForIt)
{
    Reading reading;
    const std::string a = reading.Write("a.lvk");
    const std::string b = reading.Write("b.lvk");
    EXPECT_FALSE(reading.view.Defer(ListAction::Browse));
    reading.view.Add({a}, AddFrom::Named);

    struct Case
    {
        std::vector<ListAction> asked;
        bool deleteFirst;
        std::optional<ListAction> due;
    };
    const std::vector<Case> cases = {
        {{ListAction::Browse}, false, ListAction::Browse},
        {{ListAction::Browse, ListAction::SaveList}, false, ListAction::SaveList},
        {{ListAction::Tracks}, false, ListAction::Tracks},
        {{ListAction::Tracks}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        reading.view.AddLater({b}, AddFrom::Named);
        for (ListAction action : c.asked)
            EXPECT_TRUE(reading.view.Defer(action, 0));
        const PackId pack = reading.state.Pack(0).Id;
        if (c.deleteFirst)
            reading.view.Delete({0});
        const std::vector<ReadProgress> takes = reading.TakeAll();
        ASSERT_FALSE(takes.empty());
        const std::optional<DueAction> due = takes.back().Due;
        EXPECT_EQ(due ? std::optional(due->Action) : std::nullopt, c.due);
        if (due && due->Action == ListAction::Tracks) {
            EXPECT_EQ(reading.state.Pack(due->Row).Id, pack);
        }
        EXPECT_FALSE(reading.view.Defer(ListAction::Browse));
        if (c.deleteFirst)
            reading.view.Add({a}, AddFrom::Named);
    }
}

// A job opened after an Add replaces the list once the Add is done, as
// OpenListJob does; one that cannot be read is told and leaves the list.
TEST(PackReader, AJobOpensInItsTurn)
{
    Reading reading;
    const std::string a = reading.Write("a.lvk");
    const std::string b = reading.Write("b.lvk");
    reading.view.Add({a, b}, AddFrom::Named);
    const std::string job = reading.temp.File("list.lvkjob");
    SaveListJob(reading.view, job);
    reading.view.Delete({0, 1});

    reading.view.AddLater({b, a, b}, AddFrom::Named);
    reading.view.OpenJobLater(job);
    reading.view.OpenJobLater(reading.temp.File("gone.lvkjob"));
    const std::vector<ReadProgress> takes = reading.TakeAll();
    EXPECT_EQ(reading.Texts(), (Lines{a, b}));
    bool relisted = false;
    for (const ReadProgress& take : takes)
        relisted = relisted || take.Relisted;
    EXPECT_TRUE(relisted);
    const Lines messages = MessagesOf(takes);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages.front().rfind("The list could not be opened.", 0), 0U) << messages.front();
}

// The view stops its worker when it goes, and nothing is called after.
TEST(PackReader, StopsWithTheView)
{
    TempFolder temp;
    std::vector<std::string> many;
    for (int at = 0; at < 2000; ++at) {
        many.push_back(temp.File(std::to_string(at) + ".lvk"));
        WriteFileBytes(many.back(), BuildPack(ContentA));
    }
    std::atomic<int> calls = 0;
    std::atomic<bool> gone = false;
    std::atomic<bool> lateCall = false;
    {
        CollectionState state;
        PacksView view(state, EnglishTexts());
        view.StartReading([&] {
            lateCall = lateCall || gone;
            ++calls;
        });
        view.AddLater(many, AddFrom::Named);
        view.AddLater(many, AddFrom::Named);
        view.StopReading();
        gone = true;
        EXPECT_FALSE(view.Reading());
        EXPECT_FALSE(view.TakeRead().Done);

        // And when the view itself goes while reading.
        view.StartReading([&] { ++calls; });
        view.AddLater(many, AddFrom::Named);
    }
    EXPECT_FALSE(lateCall);
}

} // namespace
} // namespace trackmint

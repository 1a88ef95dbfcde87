// The Tracks window's view of one pack: its rows made on demand, Find as an
// index of the rows shown, the bulk actions on those rows only, Space over
// a selection, repeats, damage and the names' page.

#include "view/TracksView.h"

#include "tests/support/PackBuilder.h"
#include "view/PacksView.h"
#include "view/TrackNamesReader.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::TempFolder;
using testing::WriteFileBytes;

// "Трасса" in Windows-1251.
const std::string Trassa = "\xD2\xF0\xE0\xF1\xF1\xE0";

struct Opened
{
    TempFolder temp;
    CollectionState state;

    size_t Add(const std::string& name, const std::string& bytes, bool hashed = true)
    {
        const std::string path = temp.File(name);
        WriteFileBytes(path, bytes);
        const ListedPack& listed = state.Add(path);
        if (hashed) {
            for (const HashRequest& request : state.TakeHashRequests())
                state.TakeHashes(request.Pack, request.Stamp,
                                 HashBlocks(request.Path, request.Tracks->Header, request.Stamp));
        }
        return *state.IndexOf(listed.Id);
    }
};

std::vector<std::string> Names(const TracksView& view)
{
    std::vector<std::string> names;
    for (size_t row = 0; row < view.ShownCount(); ++row)
        names.push_back(view.Row(row).Name);
    return names;
}

std::vector<bool> Kept(const TracksView& view)
{
    std::vector<bool> kept;
    for (size_t row = 0; row < view.ShownCount(); ++row)
        kept.push_back(view.Kept(row));
    return kept;
}

TEST(TracksView, RowsFindAndBulkActions)
{
    Opened opened;
    const size_t pack =
        opened.Add("mixed.lvk", BuildPack({{{{"Alpha", "aa"}, {"beta", "b"}},
                                            {{"ALPHA two", "ccc"}},
                                            {{"gamma", std::string(1048576, 'g')}}}}));
    TracksView view(opened.state, pack, EnglishTexts());
    EXPECT_EQ(view.Title(), "Tracks of mixed.lvk");
    ASSERT_EQ(view.ShownCount(), 4U);
    const TrackRow medium = view.Row(2);
    EXPECT_EQ(medium.LevelText, "Medium");
    EXPECT_EQ(medium.NumberText, "1");
    EXPECT_EQ(medium.Name, "ALPHA two");
    EXPECT_EQ(medium.SizeText, "3 bytes");
    EXPECT_TRUE(medium.Kept && medium.Checkable && !medium.Damaged && !medium.Repeat);
    EXPECT_EQ(view.Row(3).SizeText, "1.0 MiB (1,048,576 bytes)");

    // Find shows the rows whose names hold the text, in any case.
    view.SetFind("alpha");
    EXPECT_EQ(Names(view), (std::vector<std::string>{"Alpha", "ALPHA two"}));
    // "Leave out all" acts on those only, never on the rows Find hides.
    view.SetAllShownKept(false);
    EXPECT_EQ(view.KeepingText(), "Keeping 2 of 4 tracks");
    view.SetFind("");
    EXPECT_EQ(Kept(view), (std::vector<bool>{false, true, false, true}));

    // Space over a selection: every row takes the opposite of the current one.
    view.Toggle({0, 1, 3}, 1);
    EXPECT_EQ(Kept(view), (std::vector<bool>{false, false, false, false}));
    view.Toggle({0, 1}, 0);
    EXPECT_EQ(Kept(view), (std::vector<bool>{true, true, false, false}));
    view.SetFind("a");
    view.SetAllShownKept(true);
    EXPECT_EQ(view.KeptCount(), 4U);
    // Nothing found: nothing shown, nothing acted on.
    view.SetFind("zzz");
    EXPECT_EQ(view.ShownCount(), 0U);
    view.SetAllShownKept(false);
    EXPECT_EQ(view.KeptCount(), 4U);
}

TEST(TracksView, DamageRepeatsAndPages)
{
    Opened opened;
    const size_t first = opened.Add("first.lvk", BuildPack({{{{"x", "same"}}, {}, {}}}));
    const std::string whole = BuildPack(
        {{{{"x", "same"}, {Trassa, "1"}, {"x", "same"}}, {}, {{"h1", "1111"}, {"h2", "2222"}}}});
    const size_t cut = opened.Add("cut.lvk", whole.substr(0, whole.size() - 6));
    opened.state.SetLeaveOutRepeats(true);
    TracksView view(opened.state, cut, EnglishTexts());
    (void)first;

    // A repeat across the list is out while repeats are left out, and its
    // box cannot be changed.
    TrackRow row = view.Row(0);
    EXPECT_TRUE(row.Repeat);
    EXPECT_FALSE(row.Kept);
    EXPECT_FALSE(row.Checkable);
    EXPECT_EQ(row.ToolTip, "Repeats track 1 of this level in first.lvk: same name and data");
    EXPECT_EQ(view.Row(2).ToolTip,
              "Repeats track 1 of this level in first.lvk: same name and data");

    // A block that reaches past the file says so, as `list` does.
    row = view.Row(4);
    EXPECT_TRUE(row.Damaged && row.Problems);
    EXPECT_EQ(row.SizeText, "invalid");
    EXPECT_EQ(row.ToolTip, "hard 2: The track's data start past the end of the file.");
    EXPECT_EQ(view.DamagedText(), "2 damaged tracks cannot be merged.");
    EXPECT_EQ(view.KeepingText(), "Keeping 3 of 5 tracks");
    EXPECT_EQ(view.LeaveOutDamaged(), 2U);
    EXPECT_EQ(view.KeepingText(), "Keeping 1 of 5 tracks");

    // Names in the page chosen, and found in it.
    ASSERT_TRUE(view.SetNamesIn("cp1251"));
    EXPECT_EQ(view.NamesIn(), "windows-1251");
    EXPECT_EQ(view.Row(1).Name, "Трасса");
    view.SetFind("тРАС");
    EXPECT_EQ(Names(view), (std::vector<std::string>{"Трасса"}));
    EXPECT_FALSE(view.SetNamesIn("no such page"));
    EXPECT_EQ(view.NamesIn(), "windows-1251");
}

TEST(TracksView, LongNamesAreCutShortButFoundWhole)
{
    Opened opened;
    const std::string name = std::string(3000, 'x') + "tail";
    const size_t pack = opened.Add("long.lvk", BuildPack({{{{name, "d"}}, {}, {}}}), false);
    TracksView view(opened.state, pack, EnglishTexts());
    EXPECT_EQ(view.Row(0).Name, std::string(ShownNameLength, 'x') + "\xE2\x80\xA6");
    view.SetFind("TAIL");
    EXPECT_EQ(view.ShownCount(), 1U);
}

// A name or a path that would turn the text around it, or hide in it, is
// shown escaped: "\u202Eevil" does not read as "live".
TEST(TracksView, HiddenCharactersShowEscaped)
{
    Opened opened;
    const size_t pack = opened.Add("hidden.lvk",
                                   BuildPack({{{{"\xE2\x80\xAE"
                                                 "evil\xE2\x80\x8B",
                                                 "d"}},
                                               {},
                                               {}}}),
                                   false);
    ASSERT_TRUE(opened.state.SetNamesIn(pack, "utf-8"));
    TracksView view(opened.state, pack, EnglishTexts());
    EXPECT_EQ(view.Row(0).Name, "\\u{202E}evil\\u{200B}");
    EXPECT_EQ(ShownPathOf("/p/\xE2\x81\xA6x.lvk"), "/p/\\u{2066}x.lvk");
    EXPECT_EQ(ShownPathOf("/p/\xFF\xE2\x80\xAE.lvk"), "/p/\xEF\xBF\xBD\\u{202E}.lvk");
}

TEST(TracksView, ColumnsHaveRoomForTheirWidestText)
{
    Opened opened;
    PackContent packContent;
    for (const char* name :
         {"h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9", "h10", "h11", "h12"})
        packContent[2].push_back(
            {name, name == std::string_view("h3") ? std::string(2048, 'x') : "d"});
    const size_t pack = opened.Add("p.lvk", BuildPack(packContent), false);
    TracksView view(opened.state, pack, EnglishTexts());
    EXPECT_EQ(view.LevelTexts(), (std::vector<std::string>{"Easy", "Medium", "Hard"}));
    EXPECT_EQ(view.WidestNumberText(), "00");
    // Whatever Find shows.
    view.SetFind("h1");
    EXPECT_EQ(view.WidestNumberText(), "00");
    EXPECT_EQ(view.SizeTexts(),
              (std::vector<std::string>{SizeText(EnglishTexts(), 2048), "invalid"}));
}

// Names over more than one batch, and over every level, some in
// Windows-1251 so that the page matters.
std::string ManyNames()
{
    PackContent packContent;
    for (size_t i = 0; i < NamesPerBatch + 300; ++i)
        packContent[i % 3].push_back({(i % 5 == 0 ? Trassa : "t") + std::to_string(i), ""});
    return BuildPack(packContent);
}

// Takes what the worker hands back until it has read every name and found
// the newest text; the rows each take added.
std::vector<size_t> Settle(TracksView& view, const std::atomic<int>& ready)
{
    std::vector<size_t> added;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int seen = 0;
    while ((view.Reading() || view.Finding()) && std::chrono::steady_clock::now() < until) {
        if (ready.load() == seen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        seen = ready.load();
        const ShownChange change = view.TakeResults();
        if (!change.Reset && change.Added > 0)
            added.push_back(change.Added);
    }
    // One more look: a result may have come with the last call.
    view.TakeResults();
    return added;
}

TEST(TracksView, OnTheWorkerRowsComeAsReadAndTheNewestFindWins)
{
    Opened opened;
    const size_t pack = opened.Add("many.lvk", ManyNames(), false);
    opened.state.SetNamesIn(pack, "windows-1251");
    TracksView now(opened.state, pack, EnglishTexts());
    TracksView view(opened.state, pack, EnglishTexts(), NamesRead::OnWorker);
    EXPECT_EQ(view.ShownCount(), 0U);
    EXPECT_EQ(view.ReadingText(), "Reading tracks...");

    std::atomic<int> ready = 0;
    view.StartReading([&] { ++ready; });
    const std::vector<size_t> added = Settle(view, ready);
    EXPECT_GT(added.size(), 0U);
    EXPECT_EQ(view.ReadingText(), "");
    ASSERT_EQ(view.ShownCount(), now.ShownCount());
    EXPECT_EQ(Names(view), Names(now));
    EXPECT_EQ(view.Row(NamesPerBatch).Level, now.Row(NamesPerBatch).Level);
    EXPECT_EQ(view.Row(NamesPerBatch).Index, now.Row(NamesPerBatch).Index);

    // Keys typed faster than the worker answers: the rows stay as they
    // were until the newest text's come, and only those are shown.
    for (const char* text : {"1", "12", "\xD1\x82\xD1\x80\xD0\xB0\xD1\x81"})
        view.SetFind(text);
    EXPECT_TRUE(view.Finding());
    EXPECT_EQ(view.ShownCount(), now.ShownCount());
    Settle(view, ready);
    now.SetFind("\xD0\xA2\xD0\xA0\xD0\x90\xD0\xA1");
    EXPECT_GT(now.ShownCount(), 0U);
    EXPECT_EQ(Names(view), Names(now));

    // Another page reads the names again, Find holding.
    ASSERT_TRUE(view.SetNamesIn("koi8-r"));
    EXPECT_EQ(view.ShownCount(), 0U);
    Settle(view, ready);
    now.SetNamesIn("koi8-r");
    EXPECT_EQ(Names(view), Names(now));
}

TEST(TracksView, FindWhileStillReadingCoversEveryName)
{
    Opened opened;
    const size_t pack = opened.Add("many.lvk", ManyNames(), false);
    TracksView now(opened.state, pack, EnglishTexts());
    now.SetFind("T7");
    for (const bool stopped : {false, true}) {
        std::atomic<int> ready = 0;
        TracksView view(opened.state, pack, EnglishTexts(), NamesRead::OnWorker);
        view.StartReading([&] { ++ready; });
        view.SetFind("T7");
        if (stopped) {
            // Closed while it reads: nothing comes after.
            view.StopReading();
            const int seen = ready.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(ready.load(), seen);
            continue;
        }
        Settle(view, ready);
        EXPECT_EQ(Names(view), Names(now));
    }
}

// The pack read again, then taken off the list, while its window still
// reads: the window goes on with the tracks it opened with.
TEST(TracksView, KeepsTheTracksItOpenedWithWhileThePackIsReadAgain)
{
    Opened opened;
    const size_t pack = opened.Add("many.lvk", ManyNames(), false);
    TracksView now(opened.state, pack, EnglishTexts());
    std::atomic<int> ready = 0;
    TracksView view(opened.state, pack, EnglishTexts(), NamesRead::OnWorker);
    view.StartReading([&] { ++ready; });
    WriteFileBytes(opened.state.Pack(pack).Tracks->Path, BuildPack({{{{"other", "x"}}, {}, {}}}));
    ASSERT_TRUE(opened.state.Refresh(pack));
    opened.state.Remove(pack);
    Settle(view, ready);
    EXPECT_EQ(view.TrackCount(), now.TrackCount());
    EXPECT_EQ(Names(view), Names(now));
    EXPECT_EQ(view.Row(1).SizeText, now.Row(1).SizeText);
    EXPECT_EQ(view.KeepingText(), now.KeepingText());
}

} // namespace
} // namespace trackmint

// The main window's view: its rows and tool tips, the totals, the texts with
// their counts, the rules for moving, dropping and deleting rows, adding
// files and folders, packs changed on disk, and kept damage.

#include "view/PacksView.h"

#include "runtime/Folders.h"
#include "tests/support/PackBuilder.h"

#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trackmint::testing {
namespace {

using Lines = std::vector<std::string>;

// Easy 1, medium 2, hard 0; and hard 3 only.
const PackContent ContentA = {{{{"a1", "xx"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}};
const PackContent ContentB = {{{}, {}, {{"b1", "1111"}, {"b2", "2222"}, {"b3", "3333"}}}};

struct Listed
{
    TempFolder temp;
    CollectionState state;
    PacksView view{state, EnglishTexts()};

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = temp.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // ContentB cut inside the block of b2: b2 ends past the end, b3 starts past it.
    std::string Cut(const std::string& name = "cut.lvk") const
    {
        const std::string whole = BuildPack(ContentB);
        return Write(name, whole.substr(0, whole.size() - 6));
    }
    void Add(const std::vector<std::string>& paths, AddFrom from = AddFrom::Named)
    {
        const AddReport report = view.Add(paths, from);
        EXPECT_FALSE(report.Error) << report.Error->Text;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (size_t row = 0; row < view.RowCount(); ++row)
            texts.push_back(view.Row(row).Text);
        return texts;
    }
};

// A file rewritten whatever the clock's grain: its time moves on too.
void Rewrite(const std::string& path, const std::string& bytes)
{
    const auto before = std::filesystem::last_write_time(path);
    WriteFileBytes(path, bytes);
    std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
}

TEST(PacksView, RowsAndToolTips)
{
    Listed listed;
    const std::string a = listed.Write("a.lvk", BuildPack(ContentA));
    const std::string cut = listed.Cut();
    // Counts below zero hold no tracks: the tool tip says what the header says.
    const std::string negative =
        listed.Write("negative.lvk", Int32BE(-3) + Int32BE(0) + Int32BE(0));
    listed.Add({a, cut, negative});

    PackRow row = listed.view.Row(0);
    EXPECT_EQ(row.Text, a);
    EXPECT_EQ(row.Mark, PackMark::None);
    EXPECT_EQ(row.ToolTip, (Lines{a, "Easy: 1", "Medium: 2", "Hard: 0", "Size: 39 bytes"}));

    row = listed.view.Row(1);
    EXPECT_EQ(row.Mark, PackMark::Damaged);
    EXPECT_EQ(row.ToolTip,
              (Lines{cut, "Easy: 0", "Medium: 0", "Hard: 3", "Size: 39 bytes",
                     "Damaged: hard 2: The track's data end past the end of the file.",
                     "Damaged: hard 3: The track's data start past the end of the file."}));
    EXPECT_EQ(listed.view.Row(2).ToolTip,
              (Lines{negative, "Easy: -3", "Medium: 0", "Hard: 0", "Size: 12 bytes"}));

    // Tracks left out: the row says how many, the tool tip what is kept.
    TrackKeep keep = listed.state.Pack(0).Keep;
    keep[1][1] = false;
    listed.view.SetChoice(0, keep, "");
    row = listed.view.Row(0);
    EXPECT_EQ(row.Text, a + " (1 left out)");
    EXPECT_EQ(row.ToolTip,
              (Lines{a, "Easy: 1 of 1", "Medium: 1 of 2", "Hard: 0 of 0", "Size: 39 bytes"}));
    EXPECT_EQ(listed.view.Totals(), (ShownTotals{{1, 1, 3}, 5, 3}));
}

TEST(PacksView, TextsTakeWholeCounts)
{
    const Translator& english = EnglishTexts();
    // Once counted modulo a million: "Keeping 1000000 of 0 tracks".
    EXPECT_EQ(FormatText(english.Plural(Texts::Keeping, 1000000), {"1000000"}),
              "Keeping 1000000 of 1000000 tracks");
    EXPECT_EQ(FormatText(english.Plural(Texts::TracksDone, 3000000001), {"5"}),
              "5 of 3000000001 tracks");
    // Plural forms are chosen by the last digits past an int's range.
    EXPECT_EQ(PluralChooser(1000000), 1000000);
    EXPECT_EQ(PluralChooser(3000000001), 1000001);
    EXPECT_EQ(PluralChooser(3000000000), 1000000);
    // An argument is put in once, never read again for %N.
    EXPECT_EQ(FormatText("%1 and %2", {"%2", "x"}), "%2 and x");

    const struct
    {
        int64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 bytes"},
                 {1, "1 byte"},
                 {1048575, "1,048,575 bytes"},
                 {1048576, "1.0 MiB (1,048,576 bytes)"},
                 {int64_t{3} << 31, "6.0 GiB (6,442,450,944 bytes)"}};
    for (const auto& size : sizes)
        EXPECT_EQ(SizeText(english, size.bytes), size.text);
}

TEST(PacksView, CatalogueNamesAreUnique)
{
    std::set<std::string_view> names;
    std::set<std::pair<std::string_view, std::string_view>> sources;
    for (const Text* text : AllTexts()) {
        EXPECT_TRUE(names.insert(text->Name).second) << text->Name;
        EXPECT_TRUE(sources.insert({text->Context, text->English}).second) << text->English;
    }
}

struct MoveCase
{
    const char* what;
    size_t count;
    std::vector<size_t> selected;
    int step; // 0 for a drop
    size_t before;
    std::vector<size_t> order;
    std::vector<size_t> selection;
};

TEST(PacksView, MovesAndDrops)
{
    const std::vector<MoveCase> cases = {
        // Each selected row passes its unselected neighbour: rows 2 and 4 of
        // five, moved up, stand at 1 and 3.
        {"up, apart", 5, {1, 3}, -1, 0, {1, 0, 3, 2, 4}, {0, 2}},
        {"down, apart", 5, {1, 3}, 1, 0, {0, 2, 1, 4, 3}, {2, 4}},
        {"up, together", 4, {1, 2}, -1, 0, {1, 2, 0, 3}, {0, 1}},
        {"up, at the top stays", 3, {0, 2}, -1, 0, {0, 2, 1}, {0, 1}},
        {"down, at the bottom stays", 3, {0, 2}, 1, 0, {1, 0, 2}, {1, 2}},
        {"nothing selected", 3, {}, -1, 0, {0, 1, 2}, {}},
        // A drop puts the selection, in its order, before the row it lands on.
        {"drop at the top", 4, {2, 3}, 0, 0, {2, 3, 0, 1}, {0, 1}},
        {"drop at the end", 4, {0, 2}, 0, 4, {1, 3, 0, 2}, {2, 3}},
        {"drop inside itself", 4, {1, 2}, 0, 2, {0, 1, 2, 3}, {1, 2}},
        {"drop between", 5, {0, 4}, 0, 2, {1, 0, 4, 2, 3}, {1, 2}},
        {"drop past the end", 3, {0}, 0, 9, {1, 2, 0}, {2}},
    };
    for (const MoveCase& move : cases) {
        SCOPED_TRACE(move.what);
        const Reordering result = move.step != 0 ? MoveRows(move.count, move.selected, move.step)
                                                 : DropRows(move.count, move.selected, move.before);
        EXPECT_EQ(result.Order, move.order);
        EXPECT_EQ(result.Selection, move.selection);
    }

    // The listed packs follow, and so do the totals' sums and the request.
    Listed listed;
    const std::string a = listed.Write("a.lvk", BuildPack(ContentA));
    const std::string b = listed.Write("b.lvk", BuildPack(ContentB));
    const std::string c = listed.Write("c.lvk", BuildPack(ContentA));
    listed.Add({a, b, c});
    EXPECT_EQ(listed.view.Move({1, 2}, -1), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{b, c, a}));
    EXPECT_EQ(listed.view.Drop({0}, 3), (std::vector<size_t>{2}));
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{c, a, b}));
    EXPECT_EQ(listed.view.Request("out.lvk").Packs.at(2).Path, b);
}

TEST(PacksView, DeleteSelectsTheNextRow)
{
    const struct
    {
        size_t count;
        std::vector<size_t> deleted;
        std::optional<size_t> next;
    } cases[] = {
        {5, {1}, 1},           {5, {1, 2}, 1}, {5, {0, 3}, 2},
        {5, {4}, 3},           {5, {3, 4}, 2}, {2, {0, 1}, std::nullopt},
        {3, {}, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RowAfterDelete(row.count, row.deleted), row.next);

    Listed listed;
    const std::string a = listed.Write("a.lvk", BuildPack(ContentA));
    const std::string b = listed.Write("b.lvk", BuildPack(ContentB));
    listed.Add({a, b, a});
    EXPECT_EQ(listed.view.Delete({0}), 0U);
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(listed.view.Delete({0}), 0U);
    EXPECT_EQ(listed.view.Totals(), (ShownTotals{{1, 2, 0}, 3, 1}));
    EXPECT_EQ(listed.view.Delete({0}), std::nullopt);
    EXPECT_EQ(listed.view.Totals(), (ShownTotals{{0, 0, 0}, 0, 0}));
}

TEST(PacksView, AddingFilesAndFolders)
{
    Listed listed;
    std::filesystem::create_directory(listed.temp.File("folder"));
    std::filesystem::create_directory(listed.temp.File("empty"));
    const std::string folder = listed.temp.File("folder");
    for (const char* name : {"p10.lvk", "p2.lvk", "P1.LVK", "notes.txt"})
        WriteFileBytes(JoinPath(folder, name), BuildPack(ContentA));
    const std::string p1 = JoinPath(folder, "P1.LVK");
    const std::string p2 = JoinPath(folder, "p2.lvk");
    const std::string p10 = JoinPath(folder, "p10.lvk");
    const std::string notes = JoinPath(folder, "notes.txt");

    // Chosen together, as a folder gives them: in natural order.
    listed.Add({p10, p1, p2}, AddFrom::Chosen);
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{p1, p2, p10}));
    listed.view.Delete({0, 1, 2});
    listed.Add({folder}, AddFrom::Named);
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{p1, p2, p10}));
    listed.view.Delete({0, 1, 2});

    // Named ones come in the order given; a dropped file must be a pack by
    // its name; an empty folder is told, not passed over.
    listed.Add({p10, p1}, AddFrom::Named);
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{p10, p1}));
    const AddReport dropped =
        listed.view.Add({notes, listed.temp.File("empty"), p2}, AddFrom::Dropped, {"https://x/y"});
    EXPECT_EQ(dropped.Rows, (std::vector<size_t>{2}));
    ASSERT_TRUE(dropped.Notice);
    EXPECT_EQ(dropped.Notice->Text, "Only packs (*.lvk) and folders that hold them can be added.");
    EXPECT_EQ(dropped.Notice->Detail,
              "Not added:\n" + notes + "\n" + listed.temp.File("empty") + "\nhttps://x/y");

    // One that cannot be read: its error; several: one box, a line each.
    AddReport failed = listed.view.Add({listed.temp.File("gone.lvk")}, AddFrom::Named);
    ASSERT_TRUE(failed.Error);
    EXPECT_EQ(failed.Error->Text, "File not found");
    EXPECT_EQ(failed.Error->Detail, listed.temp.File("gone.lvk"));
    failed =
        listed.view.Add({listed.temp.File("x.lvk"), listed.temp.File("y.lvk")}, AddFrom::Named);
    ASSERT_TRUE(failed.Error);
    EXPECT_EQ(failed.Error->Text, "2 packs could not be added.");
    EXPECT_EQ(failed.Error->Detail, listed.temp.File("x.lvk") + ": File not found\n" +
                                        listed.temp.File("y.lvk") + ": File not found");
    EXPECT_TRUE(failed.Rows.empty());
}

#ifndef _WIN32
// A folder's links out of it, FIFOs and the like are named in the one box,
// each with why; a folder that cannot be entered is an error of its own.
TEST(PacksView, AFolderNamesWhatItSkips)
{
    Listed listed;
    const std::string folder = listed.temp.File("packs");
    std::filesystem::create_directory(folder);
    WriteFileBytes(JoinPath(folder, "1.lvk"), BuildPack(ContentA));
    WriteFileBytes(listed.temp.File("outside.lvk"), BuildPack(ContentA));
    std::filesystem::create_symlink(listed.temp.File("outside.lvk"), JoinPath(folder, "2.lvk"));
    std::filesystem::create_symlink(JoinPath(folder, "gone"), JoinPath(folder, "3.lvk"));
    std::filesystem::create_directory(JoinPath(folder, "4.lvk"));

    const AddReport report = listed.view.Add({folder}, AddFrom::Named);
    EXPECT_EQ(listed.Texts(), (std::vector<std::string>{JoinPath(folder, "1.lvk")}));
    ASSERT_TRUE(report.Notice);
    EXPECT_EQ(report.Notice->Detail, "Not added:\n" + JoinPath(folder, "2.lvk") +
                                         " (a link that leads out of the folder)\n" +
                                         JoinPath(folder, "3.lvk") + " (a link to nothing)\n" +
                                         JoinPath(folder, "4.lvk") + " (not a regular file)");

    if (geteuid() != 0) { // root enters any folder
        std::filesystem::permissions(folder, std::filesystem::perms::owner_write);
        const AddReport closed = listed.view.Add({folder}, AddFrom::Named);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ASSERT_TRUE(closed.Error);
        EXPECT_EQ(closed.Error->Text, "File access denied");
    }
}
#endif

#ifndef _WIN32
TEST(PacksView, NamesThatAreNotUtf8OpenByTheirBytes)
{
    Listed listed;
    const std::string path = listed.Write("\xCF\xE0\xEA.lvk", BuildPack(ContentA));
    listed.Add({path});
    ASSERT_EQ(listed.view.RowCount(), 1U);
    EXPECT_EQ(listed.state.Pack(0).Tracks->Path, path);
    EXPECT_EQ(listed.view.Row(0).Text,
              listed.temp.File("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.lvk"));
}
#endif

struct ChangeCase
{
    const char* what;
    std::string after; // the pack's bytes once changed; empty: removed
    ShownTotals totals;
    bool choiceHolds;
};

TEST(PacksView, PacksChangedOnDiskAreReadAgain)
{
    const PackContent grown = {{{{"a1", "xx"}, {"a4", "q"}}, {{"a2", "y"}, {"a3", "zzz"}}, {}}};
    const PackContent savedOver = {{{{"a1", "xy"}}, {{"a2", "yy"}, {"a3", "zzzz"}}, {}}};
    const std::string whole = BuildPack(ContentA);
    const std::vector<ChangeCase> cases = {
        // Written over by a merge, or an editor: the same shape, other data.
        {"saved over", BuildPack(savedOver), {{1, 1, 3}, 5, 2}, true},
        {"cut", whole.substr(0, whole.size() - 2), {{1, 1, 3}, 5, 2}, true},
        {"grown", BuildPack(grown), {{2, 2, 3}, 7, 2}, false},
        {"replaced", BuildPack(ContentB), {{0, 0, 6}, 6, 2}, false},
    };
    for (const ChangeCase& change : cases) {
        SCOPED_TRACE(change.what);
        Listed listed;
        const std::string a = listed.Write("a.lvk", whole);
        const std::string b = listed.Write("b.lvk", BuildPack(ContentB));
        listed.Add({a, b});
        TrackKeep keep = listed.state.Pack(0).Keep;
        keep[1][0] = false;
        listed.view.SetChoice(0, keep, "");
        EXPECT_TRUE(listed.view.ReadAgain().empty());

        Rewrite(a, change.after);
        EXPECT_EQ(listed.view.ReadAgain(), (std::vector<size_t>{0}));
        EXPECT_EQ(listed.view.Totals(), change.totals);
        EXPECT_EQ(listed.view.Row(0).Mark,
                  listed.state.Pack(0).Problems().empty() ? PackMark::Changed : PackMark::Damaged);
        EXPECT_EQ(listed.view.Row(0).Text, change.choiceHolds ? a + " (1 left out)" : a);
        EXPECT_EQ(listed.view.Request("o").Packs[0].Stamp, listed.state.Pack(0).Tracks->Stamp);
        const std::optional<ViewMessage> told = listed.view.ChangedMessage({0});
        ASSERT_TRUE(told);
        EXPECT_EQ(told->Text, "1 packs have changed on disk since they were listed. Their tracks "
                              "and the totals are read again.");
        EXPECT_EQ(told->Detail, a);
        EXPECT_EQ(listed.view.DroppedChoiceMessage().has_value(), !change.choiceHolds);
        // Read once: the next reading finds nothing new.
        EXPECT_TRUE(listed.view.ReadAgain().empty());
    }
}

TEST(PacksView, KeptDamageIsNamedInMergeOrder)
{
    Listed listed;
    // Easy a ends before it starts; hard b only comes before it in file
    // order, which the merge takes.
    const std::string order =
        listed.Write("order.lvk", Int32BE(1) + Int32BE(40) + "a" + '\0' + Int32BE(0) + Int32BE(1) +
                                      Int32BE(30) + "b" + '\0' + std::string(26, 'd'));
    const std::string cut = listed.Cut();
    listed.Add({cut, order});
    EXPECT_EQ(DamagedTracks(*listed.state.Pack(1).Tracks),
              (std::vector<TrackAt>{{TrackLevel::Easy, 0}}));

    // Level by level, as the merge meets them: the later pack's easy track
    // before the first pack's hard ones.
    EXPECT_EQ(
        listed.view.KeptDamagedTracks(),
        (std::vector<DamagedTrack>{
            {1, {TrackLevel::Easy, 0}, "easy 1: The track's data end before they start."},
            {0, {TrackLevel::Hard, 1}, "hard 2: The track's data end past the end of the file."},
            {0,
             {TrackLevel::Hard, 2},
             "hard 3: The track's data start past the end of the file."}}));
    const std::optional<ViewMessage> box = listed.view.KeptDamageMessage();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Text, "3 damaged tracks are kept and cannot be merged.");
    EXPECT_EQ(box->Detail, order + ": easy 1: The track's data end before they start.\n" + cut +
                               ": hard 2: The track's data end past the end of the file.\n" + cut +
                               ": hard 3: The track's data start past the end of the file.");

    listed.view.LeaveOutKeptDamage();
    EXPECT_FALSE(listed.view.KeptDamageMessage());
    EXPECT_EQ(listed.Texts(),
              (std::vector<std::string>{cut + " (2 left out)", order + " (1 left out)"}));
    EXPECT_EQ(listed.view.Totals(), (ShownTotals{{0, 0, 2}, 2, 2}));
}

} // namespace
} // namespace trackmint::testing

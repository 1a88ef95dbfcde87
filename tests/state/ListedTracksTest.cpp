// What the windows show of a listed pack's tracks, decided beneath them: the
// damaged tracks and leaving them out, the code page of the names, the
// counts of what is kept, finding by name and the repeats left out.

#include "runtime/CodePage.h"
#include "state/CollectionState.h"
#include "state/NameFind.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::TempFolder;
using testing::WriteFileBytes;

// Easy a; hard h1, h2, h3 with blocks of 4 bytes.
const PackContent Hard3 = {{{{"a", "aaaa"}}, {}, {{"h1", "1111"}, {"h2", "2222"}, {"h3", "3333"}}}};

// "Трасса" and "Город" in Windows-1251.
const std::string Trassa = "\xD2\xF0\xE0\xF1\xF1\xE0";
const std::string Gorod = "\xC3\xEE\xF0\xEE\xE4";

struct Packs
{
    TempFolder temp;
    CollectionState state;

    std::string Write(const std::string& name, std::string bytes) const
    {
        const std::string path = temp.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // Hard3 cut inside the block of h2: h2 ends past the end of the file and
    // h3 starts past it.
    std::string Cut() const
    {
        const std::string whole = BuildPack(Hard3);
        return Write("cut.lvk", whole.substr(0, whole.size() - 6));
    }
};

TEST(ListedTracks, DamagedTracksAreLeftOutAndNamedWhenKept)
{
    Packs packs;
    packs.state.Add(packs.Write("sound.lvk", BuildPack(Hard3)));
    packs.state.Add(packs.Cut());
    EXPECT_TRUE(DamagedTracks(*packs.state.Pack(0).Tracks).empty());
    EXPECT_EQ(DamagedTracks(*packs.state.Pack(1).Tracks),
              (std::vector<TrackAt>{{TrackLevel::Hard, 1}, {TrackLevel::Hard, 2}}));

    // The merge would stop at the first damaged track still in.
    EXPECT_EQ(packs.state.FirstKeptDamage(), (KeptDamage{1, {TrackLevel::Hard, 1}}));
    TrackKeep keep = packs.state.Pack(1).Keep;
    keep[LevelIndex(TrackLevel::Hard)][1] = false;
    ASSERT_TRUE(packs.state.SetChoice(1, keep));
    EXPECT_EQ(packs.state.FirstKeptDamage(), (KeptDamage{1, {TrackLevel::Hard, 2}}));

    int changes = 0;
    packs.state.OnChange([&] { ++changes; });
    EXPECT_EQ(packs.state.LeaveOutDamaged(1), 1U);
    EXPECT_EQ(packs.state.LeaveOutDamaged(1), 0U);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(packs.state.FirstKeptDamage(), std::nullopt);
    EXPECT_EQ(packs.state.Pack(1).Keep, (TrackKeep{{{true}, {}, {true, false, false}}}));
    EXPECT_EQ(packs.state.KeptCounts(1), (LevelCounts{1, 0, 1}));
    EXPECT_EQ(KeptOf(packs.state.Pack(1).Keep), 2U);
    EXPECT_EQ(TracksIn(packs.state.Pack(1).Keep), 4U);
}

TEST(ListedTracks, NamesStartInTheirOwnPageAndKeepTheChoice)
{
    Packs packs;
    std::vector<testing::TrackContent> cyrillic;
    for (const std::string& word : {Trassa, Gorod})
        for (int i = 0; i < 20; ++i)
            cyrillic.push_back({word + " " + std::to_string(i), "d"});
    packs.state.Add(packs.Write("1251.lvk", BuildPack({{cyrillic, {}, {}}})));
    packs.state.Add(packs.Write("utf8.lvk", BuildPack({{{{"Трасса 1", "d"}}, {{"b", "e"}}, {}}})));
    packs.state.Add(packs.Write("ascii.lvk", BuildPack(Hard3)));
    std::string_view cyrillicPage = "windows-1251";
#ifdef _WIN32
    // Windows detects through MLang, which wine answers nothing from: the
    // page is then the system's, as for any names the detector is unsure of.
    if (CodePage::Detect({Trassa, Gorod}) == CodePage::SystemName())
        cyrillicPage = CodePage::SystemName();
#endif
    EXPECT_EQ(packs.state.Pack(0).NamesIn, cyrillicPage);
    EXPECT_EQ(packs.state.Pack(1).NamesIn, "utf-8");
    EXPECT_EQ(packs.state.Pack(2).NamesIn, "utf-8");

    EXPECT_TRUE(packs.state.SetNamesIn(0, "KOI8R"));
    EXPECT_EQ(packs.state.Pack(0).NamesIn, "koi8-r");
    EXPECT_FALSE(packs.state.SetNamesIn(0, "no-such-page"));
    EXPECT_EQ(packs.state.Pack(0).NamesIn, "koi8-r");
    // Read again, it keeps the page; moved, too.
    packs.state.Refresh(0, ReadPackTracks(packs.state.Pack(0).Tracks->Path));
    packs.state.Move(0, 2);
    EXPECT_EQ(packs.state.Pack(2).NamesIn, "koi8-r");
    EXPECT_TRUE(packs.state.SetNamesIn(2, ""));
    EXPECT_EQ(packs.state.Pack(2).NamesIn, "");
}

TEST(ListedTracks, FindIgnoresCaseOfLatinAndCyrillic)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool holds;
    };
    const Case cases[] = {
        {"Desert Run", "desert", true}, {"Desert Run", "RUN", true}, {"Desert Run", "runs", false},
        {"Трасса 5", "трасса", true},   {"ТРАССА", "тРаСса", true},  {"Ёлка", "ёл", true},
        {"Їжак", "їж", true},           {"Élan", "élan", true},      {"Трасса", "Tpacca", false},
        {"\\xD2\\xF0", "\\xd2", true},  {"anything", "", true},      {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameHolds(c.name, c.text), c.holds) << c.name << " / " << c.text;
    EXPECT_EQ(FoldCase("ЖЁЛТЫЙ Road"), "жёлтый road");
}

TEST(ListedTracks, RepeatsShowAsLeftOutWithLeaveOutRepeats)
{
    Packs packs;
    packs.state.Add(packs.Write("a.lvk", BuildPack(Hard3)));
    packs.state.Add(packs.Write("b.lvk", BuildPack({{{}, {}, {{"h2", "2222"}, {"new", "n"}}}})));
    for (const HashRequest& request : packs.state.TakeHashRequests())
        packs.state.TakeHashes(request.Pack, request.Stamp,
                               HashBlocks(request.Path, request.Tracks->Header, request.Stamp));
    const ListRepeats repeats = packs.state.RepeatsAcross(1);
    ASSERT_TRUE(repeats[LevelIndex(TrackLevel::Hard)][0]);
    EXPECT_EQ(*repeats[LevelIndex(TrackLevel::Hard)][0], (ListedTrack{0, 1}));

    const TrackKeep keep = packs.state.Pack(1).Keep;
    EXPECT_EQ(KeepShown(keep, repeats, false), keep);
    EXPECT_EQ(KeepShown(keep, repeats, true), (TrackKeep{{{}, {}, {false, true}}}));
}

} // namespace
} // namespace trackmint

// The list as a job: an arrangement saved with the list comes back as it was
// over the packs that are still there.
#include "view/JobView.h"

#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::TempFolder;
using testing::WriteFileBytes;

const PackContent ContentA = {{{{"a1", "xx"}, {"a2", "x"}}, {{"a3", "y"}}, {}}};
const PackContent ContentB = {{{}, {}, {{"b1", "1111"}, {"b2", "2222"}}}};

// Each track of the arrangement: its pack's row, level, index and name.
using Laid = std::vector<std::tuple<size_t, TrackLevel, TrackLevel, uint32_t, std::string>>;

Laid LaidOut(const CollectionState& state)
{
    Laid laid;
    for (TrackLevel level : TrackLevels)
        for (const ArrangementEntry& entry : state.Arrangement().Tracks(level))
            laid.emplace_back(*state.IndexOf(entry.Pack), level, entry.Level, entry.Index,
                              entry.Name.value_or("-"));
    return laid;
}

TEST(JobView, AnArrangementComesBackAsItWasSaved)
{
    TempFolder temp;
    const std::string a = temp.File("a.lvk");
    const std::string b = temp.File("b.lvk");
    WriteFileBytes(a, BuildPack(ContentA));
    WriteFileBytes(b, BuildPack(ContentB));
    CollectionState state;
    PacksView view(state, EnglishTexts());
    ASSERT_FALSE(view.Add({a, b}, AddFrom::Named).Error);
    TrackArrangement arranged = state.UnfoldedArrangement();
    // b's second hard track opens the easy level, under a new name.
    arranged.MoveTo(TrackLevel::Hard, {1}, TrackLevel::Easy, 0);
    arranged.Rename(TrackLevel::Easy, 0, std::string("new"));
    view.SetArrangement(arranged);
    const Laid saved = LaidOut(state);
    ASSERT_FALSE(state.Arrangement().IsListOrder());
    const std::string job = temp.File("list.lvkjob");
    SaveListJob(view, job);

    CollectionState opened;
    PacksView reopened(opened, EnglishTexts());
    const JobOpenReport report = OpenListJob(reopened, ReadJobFile(job, EnglishTexts()));
    ASSERT_TRUE(report.Opened);
    EXPECT_FALSE(report.Missing);
    EXPECT_EQ(LaidOut(opened), saved);
    EXPECT_EQ(reopened.Totals().Levels, view.Totals().Levels);
    EXPECT_EQ(CommandLineOf(reopened, CommandShell::Posix).Line,
              CommandLineOf(view, CommandShell::Posix).Line);
}

} // namespace
} // namespace trackmint

#pragma once

// What the merge tests share: a private work base, packs written from packContents,
// a merge by either method, and a look at what a merge left on disk.

#include "merge/Merge.h"
#include "merge/TrackChoice.h"
#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <ranges>
#include <stop_token>
#include <string>
#include <vector>

namespace trackmint::testing {

// The names in a folder, sorted; none when it is missing.
inline std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The two ways a merge can go, which write the same bytes: straight from the
// packs into the output, and in two phases through work files.
enum class MergeMethod { Direct, WorkFiles };

inline const MergeMethod MergeMethods[] = {MergeMethod::Direct, MergeMethod::WorkFiles};

inline std::string MethodName(MergeMethod method)
{
    return method == MergeMethod::Direct ? "Direct" : "WorkFiles";
}

inline std::ostream& operator<<(std::ostream& out, MergeMethod method)
{
    return out << MethodName(method);
}

// Every pair of a row and a method, for tables that hold for both merges.
template <typename Rows, typename Methods> auto Cross(const Rows& rows, const Methods& methods)
{
    std::vector<std::pair<std::ranges::range_value_t<Rows>, MergeMethod>> pairs;
    for (const auto& row : rows)
        for (MergeMethod method : methods)
            pairs.emplace_back(row, method);
    return pairs;
}

class MergeFixture : public ::testing::Test
{
protected:
    MergeFixture()
    {
        std::filesystem::create_directory(m_temp.File("packs"));
        std::filesystem::create_directory(m_temp.File("out"));
    }

    std::string PackPath(const std::string& name) const { return m_temp.File("packs/" + name); }
    std::string OutputPath(const std::string& name = "out.lvk") const
    {
        return m_temp.File("out/" + name);
    }

    std::string WritePack(const std::string& name, const std::string& bytes) const
    {
        WriteFileBytes(PackPath(name), bytes);
        return PackPath(name);
    }
    std::string WritePack(const std::string& name, const PackContent& packContent) const
    {
        return WritePack(name, BuildPack(packContent));
    }

    // By the fixture's method, m_method.
    void Merge(const std::vector<std::string>& packs, const std::string& output,
               const MergeProgress& progress = {}, std::stop_token stop = {})
    {
        if (m_method == MergeMethod::Direct) {
            CollectionState state;
            state.OutputPath = output;
            BuildMergedPack(packs, m_folders, state, progress, std::move(stop));
            return;
        }
        MergePlan plan = PlanMerge(packs, output);
        ChooseTracks(plan, {});
        RunPlan(plan, progress, std::move(stop));
    }

    // A plan already checked, by the fixture's method.
    void RunPlan(const MergePlan& plan, const MergeProgress& progress = {},
                 std::stop_token stop = {})
    {
        if (m_method == MergeMethod::Direct)
            RunMergePlan(plan, progress, std::move(stop));
        else
            RunWorkFileMerge(plan, m_folders, progress, std::move(stop));
    }

    // Every work file of every level, as "e/1" and the like.
    std::vector<std::string> WorkFilesLeft() const
    {
        std::vector<std::string> left;
        for (TrackLevel level : TrackLevels)
            for (const std::string& name : NamesIn(m_folders.LevelFolder(level)))
                left.push_back(std::string(LevelFolderName(level)) + "/" + name);
        return left;
    }

    TempFolder m_temp;
    WorkFolders m_folders = WorkFoldersUnder(m_temp.File("work"));
    MergeMethod m_method = MergeMethod::Direct;
};

} // namespace trackmint::testing

#pragma once

// What the merge tests share: a private work base, packs written from packSpecs,
// and a look at what a merge left on disk.

#include "merge/Merge.h"
#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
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
    std::string WritePack(const std::string& name, const PackSpec& packSpec) const
    {
        return WritePack(name, BuildPack(packSpec));
    }

    void Merge(const std::vector<std::string>& packs, const std::string& output,
               const MergeProgress& progress = {})
    {
        CollectionState state;
        state.OutputPath = output;
        BuildMergedPack(packs, m_folders, state, progress);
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
};

} // namespace trackmint::testing

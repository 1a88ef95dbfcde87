#pragma once

#include "format/TrackLevel.h"

#include <cstdint>
#include <string>

namespace trackmint {

// The folders in which a merge keeps one work file per track:
// BASE/Quenlow/Temp/Assemblage/{e,m,h}. BASE is a private folder of the user.
struct WorkFolders
{
    std::string Base;
    std::string WorkRoot;

    std::string LevelFolder(TrackLevel level) const;
    // The work file of the level's number-th track of a merge, from 1.
    std::string WorkFile(TrackLevel level, int64_t number) const;
};

WorkFolders WorkFoldersUnder(const std::string& base);

// The user's own base folder: the per-user temporary folder on Windows, a
// private folder in the temporary directory elsewhere.
std::string DefaultWorkBase();

// Checks that the base is private to the user, then creates the folders that
// are missing, in order, one level at a time. Raises IoError at the first
// folder that cannot be created.
void PrepareWorkFolders(const WorkFolders& folders);

} // namespace trackmint

#pragma once

#include "format/TrackLevel.h"
#include "runtime/IoError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trackmint {

// Why a work folder is refused: anyone who could write there could plant or
// read the tracks of a merge.
namespace WorkFolderText {
inline constexpr std::string_view SymbolicLink = IoText::WorkFolderSymbolicLink;
inline constexpr std::string_view NotOwned = IoText::WorkFolderNotOwned;
inline constexpr std::string_view Unsafe = IoText::WorkFolderUnsafe;
inline constexpr std::string_view NotAFolder = IoText::WorkFolderNotAFolder;
} // namespace WorkFolderText

// The folders in which a merge keeps one work file per track:
// BASE/Quenlow/Temp/Assemblage/{e,m,h}. BASE is a private folder of the user.
struct WorkFolders
{
    std::string Base;
    std::string WorkRoot;

    std::string LevelFolder(TrackLevel level) const;
    // The work file of the level's number-th track of a merge, from 1.
    std::string WorkFile(TrackLevel level, int64_t number) const;
    // The file whose lock a merge holds while it uses the folders.
    std::string LockFile() const;
};

WorkFolders WorkFoldersUnder(const std::string& base);

// The user's own base folder: the per-user temporary folder on Windows, a
// private folder in the temporary directory elsewhere ($TMPDIR, else /tmp,
// then "trackmint-UID").
std::string DefaultWorkBase();

// Creates the base if it is missing (private to the user) and refuses it when
// others could reach it, then creates the folders that are missing, in order,
// one level at a time. Raises IoError at the first folder that cannot be
// created; the ones after it are not tried.
void PrepareWorkFolders(const WorkFolders& folders);

} // namespace trackmint

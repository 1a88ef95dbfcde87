#pragma once

#include "format/TrackLevel.h"
#include "runtime/FolderHandle.h"
#include "runtime/IoError.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trackmint {

// "e", "m", "h": the level's work folder.
constexpr std::string_view LevelFolderName(TrackLevel level)
{
    constexpr std::array<std::string_view, 3> names = {"e", "m", "h"};
    return names[LevelIndex(level)];
}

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

// The work folders of a merge, held open from the checked base down: what a
// merge makes or deletes in them stays inside the base it checked.
struct OpenWorkFolders
{
    FolderHandle Root;
    PerLevel<FolderHandle> Levels;
};

// Creates the base if it is missing (private to the user) and refuses it when
// others could reach it, then creates the folders that are missing, in order,
// one level at a time, and holds them open. Raises IoError at the first
// folder that cannot be created; the ones after it are not tried.
OpenWorkFolders OpenWorkFoldersOf(const WorkFolders& folders);
// The same, for a program that only makes sure the folders exist.
void PrepareWorkFolders(const WorkFolders& folders);

// Deletes every numbered file in the level folders: what a killed merge
// left. Only clean-up: a file that cannot be deleted is let go.
void RemoveLeftoverWorkFiles(const OpenWorkFolders& folders);

// The work files of one merge, numbered from 1 per level in the order of the
// merged pack. Every file it created and did not hand back is deleted when it
// goes, however the merge ends.
class WorkFiles
{
public:
    explicit WorkFiles(const OpenWorkFolders& folders) : m_folders(folders) {}
    ~WorkFiles();
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;

    // Creates the level's next work file.
    OutputFile CreateNext(TrackLevel level);
    // Opens the level's number-th work file, from 1.
    InputFile Open(TrackLevel level, int64_t number) const;
    // Deletes the work files of the level up to its number-th.
    void DeleteUpTo(TrackLevel level, int64_t number) noexcept;

    int64_t Created(TrackLevel level) const { return m_created[LevelIndex(level)]; }

private:
    const OpenWorkFolders& m_folders;
    PerLevel<int64_t> m_created{};
    PerLevel<int64_t> m_deleted{};
};

} // namespace trackmint

/*
 * Lays out a per-user scratch tree, Base/Quenlow/Temp/Assemblage, with one folder per level for
 * numbered work files. WorkFolders builds the paths; OpenWorkFoldersOf opens or creates the tree
 * from a private base and returns handles for the root and each level. RemoveLeftoverWorkFiles
 * clears numbered files left in the level folders, and WorkFiles numbers new files from 1 per
 * level, deleting every one it created when destroyed.
 */
#include "merge/WorkFolder.h"

#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Utf16.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trackmint {

std::string WorkFolders::LevelFolder(TrackLevel level) const
{
    return JoinPath(WorkRoot, std::string(LevelFolderName(level)));
}

std::string WorkFolders::WorkFile(TrackLevel level, int64_t number) const
{
    return JoinPath(LevelFolder(level), std::to_string(number));
}

std::string WorkFolders::LockFile() const
{
    return JoinPath(WorkRoot, "lock");
}

WorkFolders WorkFoldersUnder(const std::string& base)
{
    return WorkFolders{base, JoinPath(JoinPath(JoinPath(base, "Quenlow"), "Temp"), "Assemblage")};
}

#ifdef _WIN32

std::string DefaultWorkBase()
{
    // The per-user temporary folder is already closed to other users.
    wchar_t wide[MAX_PATH + 1];
    // The result is the length without the terminator, or the size needed when the buffer is too
    // small, so 0 or anything past MAX_PATH is refused.
    DWORD length = GetTempPathW(MAX_PATH + 1, wide);
    if (length == 0 || length > MAX_PATH)
        throw IoError(IoCode::InvalidFilename, "%TEMP%");
    // Trailing separators are trimmed, but never below 3 characters, so a drive root such as "C:\"
    // keeps its backslash.
    while (length > 3 && (wide[length - 1] == L'\\' || wide[length - 1] == L'/'))
        --length;
    return Narrow(std::wstring_view(wide, length));
}

#else

std::string DefaultWorkBase()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; the effective uid in the name, as in
    // "trackmint-1000", gives each user their own base.
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    return JoinPath(folder, "trackmint-" + std::to_string(::geteuid()));
}

#endif

OpenWorkFolders OpenWorkFoldersOf(const WorkFolders& folders)
{
    const FolderHandle base = FolderHandle::OpenPrivate(folders.Base);
    const FolderHandle program = base.OpenOrCreateFolder("Quenlow");
    const FolderHandle temp = program.OpenOrCreateFolder("Temp");
    FolderHandle root = temp.OpenOrCreateFolder("Assemblage");
    FolderHandle easy = root.OpenOrCreateFolder(std::string(LevelFolderName(TrackLevel::Easy)));
    FolderHandle medium = root.OpenOrCreateFolder(std::string(LevelFolderName(TrackLevel::Medium)));
    FolderHandle hard = root.OpenOrCreateFolder(std::string(LevelFolderName(TrackLevel::Hard)));
    return OpenWorkFolders{std::move(root), {std::move(easy), std::move(medium), std::move(hard)}};
}

void PrepareWorkFolders(const WorkFolders& folders)
{
    // Only creates the tree; the returned handles are dropped.
    OpenWorkFoldersOf(folders);
}

void RemoveLeftoverWorkFiles(const OpenWorkFolders& folders)
{
    for (const FolderHandle& level : folders.Levels) {
        std::vector<std::string> names;
        try {
            names = level.Entries();
        } catch (const IoError&) {
            // A level that cannot be listed is skipped and does not stop the others.
            continue;
        }
        for (const std::string& name : names)
            if (!name.empty() &&
                std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                level.DeleteFileQuietly(name);
    }
}

WorkFiles::~WorkFiles()
{
    for (TrackLevel level : TrackLevels)
        DeleteUpTo(level, m_created[LevelIndex(level)]);
}

OutputFile WorkFiles::CreateNext(TrackLevel level)
{
    // Counted first: a create that fails half-way leaves nothing unowned.
    const int64_t number = ++m_created[LevelIndex(level)];
    return m_folders.Levels[LevelIndex(level)].CreateOutput(std::to_string(number));
}

InputFile WorkFiles::Open(TrackLevel level, int64_t number) const
{
    return m_folders.Levels[LevelIndex(level)].OpenInput(std::to_string(number));
}

// m_deleted counts files already removed. Numbers m_deleted+1 through number are deleted, so with
// 2 deleted and number 5 it removes 3, 4 and 5. A repeat call or a smaller number deletes nothing
// twice.
void WorkFiles::DeleteUpTo(TrackLevel level, int64_t number) noexcept
{
    int64_t& deleted = m_deleted[LevelIndex(level)];
    for (; deleted < number; ++deleted)
        m_folders.Levels[LevelIndex(level)].DeleteFileQuietly(std::to_string(deleted + 1));
}

} // namespace trackmint

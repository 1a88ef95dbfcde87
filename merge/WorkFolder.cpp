#include "merge/WorkFolder.h"

#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Permissions.h"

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
    DWORD length = GetTempPathW(MAX_PATH + 1, wide);
    if (length == 0 || length > MAX_PATH)
        throw IoError(IoCode::InvalidFilename, "%TEMP%");
    while (length > 3 && (wide[length - 1] == L'\\' || wide[length - 1] == L'/'))
        --length;
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

#else

std::string DefaultWorkBase()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    return JoinPath(folder, "trackmint-" + std::to_string(::geteuid()));
}

#endif

void PrepareWorkFolders(const WorkFolders& folders)
{
    FolderSafety safety = CheckPrivateFolder(folders.Base);
    if (safety == FolderSafety::Missing) {
        CreatePrivateFolder(folders.Base);
        safety = CheckPrivateFolder(folders.Base);
    }
    switch (safety) {
    case FolderSafety::Private:
        break;
    case FolderSafety::Missing:
        throw IoError(IoCode::FileNotFound, folders.Base);
    case FolderSafety::SymbolicLink:
        throw IoError(IoCode::WorkFolderSymbolicLink, folders.Base);
    case FolderSafety::NotAFolder:
        throw IoError(IoCode::WorkFolderNotAFolder, folders.Base);
    case FolderSafety::ForeignOwner:
        throw IoError(IoCode::WorkFolderNotOwned, folders.Base);
    case FolderSafety::OpenToOthers:
        throw IoError(IoCode::WorkFolderUnsafe, folders.Base);
    }

    const std::string program = JoinPath(folders.Base, "Quenlow");
    std::vector<std::string> tree = {program, JoinPath(program, "Temp"), folders.WorkRoot};
    for (TrackLevel level : TrackLevels)
        tree.push_back(folders.LevelFolder(level));
    for (const std::string& folder : tree)
        if (!FolderExists(folder))
            CreateFolder(folder);
}

} // namespace trackmint

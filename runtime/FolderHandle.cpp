/*
 * Opens folders and files relative to a held folder, so later work stays where the check was made.
 * OpenPrivate opens the base, creating it when missing, and refuses anything but a private folder
 * through ThrowUnsafe, which gives each verdict its own IoCode; OpenOrCreateFolder then descends
 * one name at a time. On POSIX every open is an openat with O_NOFOLLOW on the held descriptor; on
 * Windows the handle stays empty and each call works through the joined path.
 */
#include "runtime/FolderHandle.h"

#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Platform.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {

namespace {

// OpenToOthers and Private have no code of their own and fall through to WorkFolderUnsafe, as
// would any value outside the enum.
[[noreturn]] void ThrowUnsafe(FolderSafety safety, const std::string& path)
{
    switch (safety) {
    case FolderSafety::Missing:
        throw IoError(IoCode::FileNotFound, path);
    case FolderSafety::SymbolicLink:
        throw IoError(IoCode::WorkFolderSymbolicLink, path);
    case FolderSafety::NotAFolder:
        throw IoError(IoCode::WorkFolderNotAFolder, path);
    case FolderSafety::ForeignOwner:
        throw IoError(IoCode::WorkFolderNotOwned, path);
    case FolderSafety::OpenToOthers:
    case FolderSafety::Private:
        break;
    }
    throw IoError(IoCode::WorkFolderUnsafe, path);
}

} // namespace

std::string FolderHandle::PathOf(const std::string& name) const
{
    return JoinPath(m_path, name);
}

#ifdef _WIN32

// The per-user temporary folder is closed to other users already; what is
// checked is the path, just before it is used.
FolderHandle FolderHandle::OpenPrivate(const std::string& path)
{
    // A missing folder is created and then checked again, so whatever stands at the path after
    // creation is what gets judged.
    FolderSafety safety = CheckPrivateFolder(path);
    if (safety == FolderSafety::Missing) {
        CreatePrivateFolder(path);
        safety = CheckPrivateFolder(path);
    }
    if (safety != FolderSafety::Private)
        ThrowUnsafe(safety, path);
    return FolderHandle(path, UniqueHandle());
}

FolderHandle FolderHandle::OpenOrCreateFolder(const std::string& name) const
{
    const std::string path = PathOf(name);
    // A folder that already exists is taken as it is; CreateFolder raises an error if something
    // else appeared at the path meanwhile.
    if (!FolderExists(path))
        CreateFolder(path);
    return FolderHandle(path, UniqueHandle());
}

OutputFile FolderHandle::CreateOutput(const std::string& name) const
{
    return OutputFile(PathOf(name));
}

InputFile FolderHandle::OpenInput(const std::string& name) const
{
    return InputFile(PathOf(name));
}

void FolderHandle::DeleteFileQuietly(const std::string& name) const noexcept
{
    // PathOf can throw, on allocation for instance; the catch keeps the noexcept promise.
    try {
        trackmint::DeleteFileQuietly(PathOf(name));
    } catch (...) {
    }
}

std::vector<std::string> FolderHandle::Entries() const
{
    return FolderEntries(m_path);
}

#else

namespace {

// Empty, with errno set, when the folder cannot be opened.
UniqueHandle OpenFolderAt(int folder, const std::string& name, const std::string& path)
{
    // O_DIRECTORY | O_NOFOLLOW makes the kernel refuse a link or a non-folder at the last name
    // with ENOTDIR or ELOOP, which the callers then tell apart.
    sys::CheckFault(path);
    return UniqueHandle(sys::RetryInterrupted([&] {
        return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }));
}

FolderSafety SafetyOf(int fd, const std::string& path)
{
    sys::CheckFault(path);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        ThrowSystemError(errno, path);
    return sys::SafetyOf(info);
}

} // namespace

FolderHandle FolderHandle::OpenPrivate(const std::string& path)
{
    UniqueHandle fd = OpenFolderAt(AT_FDCWD, path, path);
    // Only ENOENT leads to creating; errno is read straight after the failed open.
    if (!fd.IsValid() && errno == ENOENT) {
        CreatePrivateFolder(path);
        fd = OpenFolderAt(AT_FDCWD, path, path);
    }
    if (!fd.IsValid()) {
        // Saved at once, since CheckPrivateFolder below can overwrite errno.
        const int error = errno;
        // A link or a file refuses O_DIRECTORY | O_NOFOLLOW: say which.
        if (error == ENOTDIR || error == ELOOP)
            ThrowUnsafe(CheckPrivateFolder(path), path);
        // Another user's folder, closed to this one, is that user's; one's
        // own that one may not enter is no work folder either.
        if (error == EACCES) {
            const FolderSafety safety = CheckPrivateFolder(path);
            if (safety != FolderSafety::Private && safety != FolderSafety::OpenToOthers &&
                safety != FolderSafety::Missing)
                ThrowUnsafe(safety, path);
            // Reached with Private, OpenToOthers or Missing: the folder exists or just vanished
            // but cannot be entered, which no verdict names.
            throw IoError(IoCode::System, std::string(IoText::WorkFolderNotEntered), path);
        }
        ThrowSystemError(error, path);
    }
    FolderHandle folder(path, std::move(fd));
    // Judged by fstat on the open descriptor, not the path, so a link swapped in after the open is
    // not what is checked; only Private passes.
    const FolderSafety safety = SafetyOf(folder.Handle(), path);
    if (safety != FolderSafety::Private)
        ThrowUnsafe(safety, path);
    return folder;
}

FolderHandle FolderHandle::OpenOrCreateFolder(const std::string& name) const
{
    const std::string path = PathOf(name);
    UniqueHandle fd = OpenFolderAt(Handle(), name, path);
    if (!fd.IsValid() && errno == ENOENT) {
        sys::CheckFault(path);
        // EEXIST means another process made the folder first; the open below then decides whether
        // it is usable. The umask narrows 0777.
        if (::mkdirat(Handle(), name.c_str(), 0777) != 0 && errno != EEXIST)
            ThrowSystemError(errno, path);
        fd = OpenFolderAt(Handle(), name, path);
    }
    if (!fd.IsValid()) {
        const int error = errno;
        // As for the base: a link or a file in the tree says which.
        struct stat info;
        // AT_SYMLINK_NOFOLLOW looks at the entry itself to tell a link from a file; if fstatat
        // fails, the saved errno is raised instead.
        if ((error == ENOTDIR || error == ELOOP) &&
            ::fstatat(Handle(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            ThrowUnsafe(S_ISLNK(info.st_mode) ? FolderSafety::SymbolicLink
                                              : FolderSafety::NotAFolder,
                        path);
        ThrowSystemError(error, path);
    }
    return FolderHandle(path, std::move(fd));
}

OutputFile FolderHandle::CreateOutput(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    UniqueHandle fd(sys::RetryInterrupted([&] {
        // O_TRUNC empties an existing file, O_NOFOLLOW refuses a link at name, and 0600 keeps a
        // new file the user's own.
        return ::openat(Handle(), name.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!fd.IsValid())
        ThrowSystemError(errno, path);
    return OutputFile(std::move(fd), path);
}

InputFile FolderHandle::OpenInput(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    UniqueHandle fd(sys::RetryInterrupted(
        [&] { return ::openat(Handle(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!fd.IsValid())
        ThrowSystemError(errno, path);
    return InputFile(std::move(fd), path);
}

// Errors are ignored; flag 0 never removes a folder.
void FolderHandle::DeleteFileQuietly(const std::string& name) const noexcept
{
    ::unlinkat(Handle(), name.c_str(), 0);
}

std::vector<std::string> FolderHandle::Entries() const
{
    // A description of its own, so that reading it moves no shared offset.
    UniqueHandle fd = OpenFolderAt(Handle(), ".", m_path);
    if (!fd.IsValid())
        ThrowSystemError(errno, m_path);
    return sys::FolderNames(std::move(fd), m_path);
}

#endif

} // namespace trackmint

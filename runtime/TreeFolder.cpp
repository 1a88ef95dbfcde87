/*
 * Opens, lists, creates and deletes entries below one folder without following a link. On POSIX
 * the folder's descriptor is held, and each name is resolved against it with fstatat, openat,
 * mkdirat or unlinkat, using O_NOFOLLOW. On Windows each call rebuilds the full path with PathOf
 * and checks the name's attributes just before or just after opening it. KindAt classifies a name,
 * and ThrowKind and ThrowOpenError turn a refusal into an IoError carrying the TreeText wording.
 * OpenEmpty chains MakeFolder, OpenMade and Entries to hand back a folder that is either new or
 * empty.
 */
#include "runtime/TreeFolder.h"

#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Platform.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include "runtime/Utf16.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {

namespace {

// Missing becomes FileNotFound, Link gets the link text, and every other kind falls through to the
// not-a-folder text.
[[noreturn]] void ThrowKind(EntryKind kind, const std::string& path)
{
    if (kind == EntryKind::Link)
        throw IoError(IoCode::System, std::string(TreeText::Link), path);
    if (kind == EntryKind::Missing)
        throw IoError(IoCode::FileNotFound, path);
    throw IoError(IoCode::System, std::string(TreeText::NotAFolder), path);
}

} // namespace

std::string TreeFolder::PathOf(std::string_view name) const
{
    return JoinPath(m_path, std::string(name));
}

// Runs only right after MakeFolder has made path. If opening fails, for example through the fault
// seam, the new empty folder is removed so nothing is left behind, and the same exception is
// rethrown.
TreeFolder TreeFolder::OpenMade(const std::string& path)
{
    try {
        return Open(path);
    } catch (...) {
        DeleteEmptyFolderQuietly(path);
        throw;
    }
}

#ifdef _WIN32

namespace {

EntryKind KindAt(const std::string& path)
{
    sys::CheckFault(path);
    // Reports the attributes of a link itself, with its reparse flag, not those of what it leads
    // to.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only these two errors mean the name is absent; any other failure is raised.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return EntryKind::Missing;
        sys::ThrowLastError(path);
    }
    // The reparse flag is tested first, because a junction to a folder also carries the directory
    // flag.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Other;
    return EntryKind::File;
}

} // namespace

TreeFolder TreeFolder::Open(const std::string& path)
{
    const EntryKind kind = KindAt(path);
    if (kind != EntryKind::Folder)
        ThrowKind(kind, path);
    return TreeFolder(path, UniqueHandle());
}

TreeFolder TreeFolder::OpenNamed(const std::string& path)
{
    // Used only to word the error: KindAt says what path is when it is no folder.
    if (!FolderExists(path))
        ThrowKind(KindAt(path), path);
    return TreeFolder(path, UniqueHandle());
}

namespace {

// True when path is made, false when something is there already.
bool MakeFolder(const std::string& path)
{
    sys::CheckFault(path);
    if (CreateDirectoryW(Widen(path).c_str(), nullptr))
        return true;
    // Anything already at path, whatever its kind, gives false here. OpenEmpty then relies on Open
    // to refuse a file or a link.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        sys::ThrowLastError(path);
    return false;
}

} // namespace

EntryKind TreeFolder::KindOf(const std::string& name) const
{
    return KindAt(PathOf(name));
}

std::vector<std::string> TreeFolder::Entries() const
{
    return FolderEntries(m_path);
}

TreeFolder TreeFolder::OpenFolder(const std::string& name) const
{
    return Open(PathOf(name));
}

TreeFolder TreeFolder::CreateFolder(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    // Fails when the name exists in any form, so an existing folder is never reused.
    if (!CreateDirectoryW(Widen(path).c_str(), nullptr))
        sys::ThrowLastError(path);
    // The new name is checked again through Open before it is handed back.
    return Open(path);
}

InputFile TreeFolder::OpenFile(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    // The reparse point itself is opened, never what it leads to, and then
    // refused.
    UniqueHandle handle(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.IsValid())
        sys::ThrowLastError(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.Get(), &info))
        sys::ThrowLastError(path);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        ThrowKind(EntryKind::Link, path);
    // A reserved name such as CON opens a device.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(IoCode::AccessDenied, path);
    return InputFile(std::move(handle), path);
}

OutputFile TreeFolder::NewFile(const std::string& name) const
{
    const std::string path = PathOf(name);
    // Exclusive, so a name that is taken makes the create fail. The file is not made private.
    return OutputFile(sys::CreateForWrite(path, true, false), path);
}

void TreeFolder::DeleteFileQuietly(const std::string& name) const noexcept
{
    try {
        // Widen throws on a name that is not UTF-8; the catch keeps the noexcept promise.
        DeleteFileW(Widen(PathOf(name)).c_str());
    } catch (...) {
    }
}

void TreeFolder::DeleteFolderQuietly(const std::string& name) const noexcept
{
    try {
        RemoveDirectoryW(Widen(PathOf(name)).c_str());
    } catch (...) {
    }
}

void TreeFolder::DeleteEmptyFolderQuietly(const std::string& path) noexcept
{
    try {
        RemoveDirectoryW(Widen(path).c_str());
    } catch (...) {
    }
}

#else

namespace {

EntryKind KindAt(int folder, const std::string& name, const std::string& path)
{
    sys::CheckFault(path);
    struct stat info;
    // AT_SYMLINK_NOFOLLOW makes this describe the name itself, as lstat would, relative to the
    // held folder.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return EntryKind::Missing;
        ThrowSystemError(errno, path);
    }
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    // FIFOs, sockets and devices all count as Other.
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Says why openat refused a name: a link or no folder, in words of its own.
[[noreturn]] void ThrowOpenError(int error, int folder, const std::string& name,
                                 const std::string& path)
{
    // These are the errors openat gives when O_NOFOLLOW meets a link or O_DIRECTORY meets a
    // non-folder. The name is looked at again only to choose the words. If it now reads as Folder
    // or Missing, the raw errno is raised instead.
    if (error == ELOOP || error == ENOTDIR || error == EMLINK) {
        const EntryKind kind = KindAt(folder, name, path);
        if (kind == EntryKind::Link || kind == EntryKind::File || kind == EntryKind::Other)
            ThrowKind(kind, path);
    }
    ThrowSystemError(error, path);
}

UniqueHandle OpenFolderHandle(int folder, const std::string& name, const std::string& path)
{
    sys::CheckFault(path);
    UniqueHandle fd(sys::RetryInterrupted([&] {
        return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }));
    if (!fd.IsValid())
        ThrowOpenError(errno, folder, name, path);
    return fd;
}

} // namespace

TreeFolder TreeFolder::Open(const std::string& path)
{
    // With AT_FDCWD the whole path is the name, so O_NOFOLLOW refuses a link only in its last
    // component.
    return TreeFolder(path, OpenFolderHandle(AT_FDCWD, path, path));
}

TreeFolder TreeFolder::OpenNamed(const std::string& path)
{
    sys::CheckFault(path);
    // No O_NOFOLLOW here: a link at path is followed, and the descriptor held is the target's, so
    // names below it are walked through openat as usual.
    UniqueHandle fd(sys::RetryInterrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!fd.IsValid()) {
        if (errno == ENOTDIR)
            ThrowKind(EntryKind::File, path);
        ThrowSystemError(errno, path);
    }
    return TreeFolder(path, std::move(fd));
}

namespace {

// True when path is made, false when something is there already.
bool MakeFolder(const std::string& path)
{
    sys::CheckFault(path);
    // A mode of 0777 is reduced by the umask.
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    if (errno != EEXIST)
        ThrowSystemError(errno, path);
    return false;
}

} // namespace

EntryKind TreeFolder::KindOf(const std::string& name) const
{
    return KindAt(m_handle.Get(), name, PathOf(name));
}

std::vector<std::string> TreeFolder::Entries() const
{
    // A description of its own, so that reading it moves no shared offset.
    return sys::FolderNames(OpenFolderHandle(m_handle.Get(), ".", m_path), m_path);
}

TreeFolder TreeFolder::OpenFolder(const std::string& name) const
{
    const std::string path = PathOf(name);
    return TreeFolder(path, OpenFolderHandle(m_handle.Get(), name, path));
}

TreeFolder TreeFolder::CreateFolder(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    // EEXIST when the name is taken by anything, including a link.
    if (::mkdirat(m_handle.Get(), name.c_str(), 0777) != 0)
        ThrowSystemError(errno, path);
    // The new folder is reopened by name with O_NOFOLLOW, so a link swapped in after mkdirat is
    // refused.
    return OpenFolder(name);
}

InputFile TreeFolder::OpenFile(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    // Without blocking, as every pack is read: a FIFO must not wait for a
    // writer.
    UniqueHandle fd(sys::RetryInterrupted([&] {
        return ::openat(m_handle.Get(), name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }));
    if (!fd.IsValid())
        ThrowOpenError(errno, m_handle.Get(), name, path);
    struct stat info;
    // The type is checked with fstat on the descriptor already opened, so the file checked is the
    // same one that will be read.
    if (::fstat(fd.Get(), &info) != 0)
        ThrowSystemError(errno, path);
    // A FIFO, a device or a folder that openat accepted is refused here.
    if (!S_ISREG(info.st_mode))
        throw IoError(IoCode::AccessDenied, path);
    return InputFile(std::move(fd), path);
}

OutputFile TreeFolder::NewFile(const std::string& name) const
{
    const std::string path = PathOf(name);
    sys::CheckFault(path);
    UniqueHandle fd(sys::RetryInterrupted([&] {
        return ::openat(m_handle.Get(), name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }));
    if (!fd.IsValid())
        ThrowSystemError(errno, path);
    return OutputFile(std::move(fd), path);
}

void TreeFolder::DeleteFileQuietly(const std::string& name) const noexcept
{
    ::unlinkat(m_handle.Get(), name.c_str(), 0);
}

void TreeFolder::DeleteFolderQuietly(const std::string& name) const noexcept
{
    ::unlinkat(m_handle.Get(), name.c_str(), AT_REMOVEDIR);
}

void TreeFolder::DeleteEmptyFolderQuietly(const std::string& path) noexcept
{
    ::rmdir(path.c_str());
}

#endif

TreeFolder TreeFolder::OpenEmpty(const std::string& path, bool& created)
{
    // created is set before the open, so it already reads true if OpenMade throws. When the folder
    // already existed, Open refuses a link or a file, and a folder with any entry fails with
    // NotEmpty.
    created = MakeFolder(path);
    if (created)
        return OpenMade(path);
    TreeFolder folder = Open(path);
    if (!folder.Entries().empty())
        throw IoError(IoCode::System, std::string(TreeText::NotEmpty), path);
    return folder;
}

} // namespace trackmint

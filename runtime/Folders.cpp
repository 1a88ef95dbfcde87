/*
 * Path helpers and single file system calls by path, each in a Windows and a POSIX version.
 * ParentFolder and JoinPath are string work on the platform's separators; the rest report
 * existence, classify entries, create, rename, list and sync, raising IoError on failure. Apart
 * from FolderExists, FileExists and DeleteFileQuietly, each call that reaches the system first
 * goes through sys::CheckFault.
 */
#include "runtime/Folders.h"

#include "runtime/IoError.h"
#include "runtime/Platform.h"
#include "runtime/UniqueHandle.h"
#include "runtime/Utf16.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {

namespace {

bool IsSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

} // namespace

std::string ParentFolder(const std::string& path)
{
    // Trailing separators are dropped, though never a lone leading one, then the cut falls after
    // the last separator and the run before it goes: "/a/b/" gives "/a", "a//b" gives "a", "/a"
    // and "/" give "/", and "b" gives ".".
    size_t end = path.size();
    while (end > 1 && IsSeparator(path[end - 1]))
        --end; // a trailing separator names the folder itself
    size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1]))
        --cut;
    if (cut == 0)
        return ".";
    while (cut > 1 && IsSeparator(path[cut - 2]))
        --cut;
    return cut == 1 ? path.substr(0, 1) : path.substr(0, cut - 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name; a folder already ending in a separator, such as "/",
    // takes the name without a second one.
    if (folder.empty())
        return name;
    if (IsSeparator(folder.back()))
        return folder + name;
    return folder + PathSeparator + name;
}

#ifdef _WIN32

bool FolderExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsOtherThanRegularFile(const std::string& path)
{
    sys::CheckFault(path);
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false; // missing, or an error that creating the output reports
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return true;
    // Devices such as NUL or CON have attributes too: only a disk file is a file.
    const UniqueHandle handle(CreateFileW(wide.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsValid())
        return false;
    return GetFileType(handle.Get()) != FILE_TYPE_DISK;
}

void CreateFolder(const std::string& path)
{
    sys::CheckFault(path);
    if (!CreateDirectoryW(Widen(path).c_str(), nullptr))
        sys::ThrowLastError(path);
}

void DeleteFileQuietly(const std::string& path) noexcept
{
    // Widen can throw, which the catch stops; the DeleteFileW result is dropped.
    try {
        ::DeleteFileW(Widen(path).c_str());
    } catch (...) {
    }
}

void RenameFile(const std::string& from, const std::string& to)
{
    sys::CheckFault(to);
    // MOVEFILE_REPLACE_EXISTING replaces a target as POSIX rename does, and MOVEFILE_WRITE_THROUGH
    // returns only once the move reaches the disk; errors name the destination.
    if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        sys::ThrowLastError(to);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    sys::CheckFault(folder);
    WIN32_FIND_DATAW found;
    // The "*" pattern lists everything, and FindFirstFileW already fills in the first entry, so
    // the do loop takes it before asking for the next.
    HANDLE first = FindFirstFileW(Widen(JoinPath(folder, "*")).c_str(), &found);
    if (first == INVALID_HANDLE_VALUE)
        sys::ThrowLastError(folder);
    // Closed however the listing ends, a throw among the names included.
    const std::unique_ptr<void, decltype(&FindClose)> search(first, &FindClose);
    std::vector<std::string> names;
    do {
        std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    } while (FindNextFileW(search.get(), &found));
    // ERROR_NO_MORE_FILES is the normal end; any other code is raised as a failed listing.
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) {
        SetLastError(error);
        sys::ThrowLastError(folder);
    }
    return names;
}

FolderEntryKind KindOfFolderEntry(const std::string& folder, const std::string& name)
{
    const std::string path = JoinPath(folder, name);
    sys::CheckFault(path);
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Access denied is reported against the folder; any other failure, a missing name among
        // them, is taken as a link leading nowhere.
        if (GetLastError() == ERROR_ACCESS_DENIED)
            throw IoError(IoCode::AccessDenied, folder);
        return FolderEntryKind::LinkNowhere;
    }
    // Reparse points are taken as links whose end cannot be told here.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return IsOtherThanRegularFile(path) ? FolderEntryKind::Other : FolderEntryKind::LinkOutside;
    return IsOtherThanRegularFile(path) ? FolderEntryKind::Other : FolderEntryKind::RegularFile;
}

// Does nothing on Windows; the POSIX version fsyncs the folder.
void SyncFolder(const std::string&) {}

#else

bool FolderExists(const std::string& path)
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder here.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsOtherThanRegularFile(const std::string& path)
{
    sys::CheckFault(path);
    struct stat info;
    // stat follows links, so a link to a regular file counts as one; a missing path gives false,
    // and any other error is raised.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        ThrowSystemError(errno, path);
    }
    return !S_ISREG(info.st_mode);
}

void CreateFolder(const std::string& path)
{
    sys::CheckFault(path);
    // The umask narrows 0777.
    if (::mkdir(path.c_str(), 0777) != 0)
        ThrowSystemError(errno, path);
}

// Errors, a missing file among them, are ignored.
void DeleteFileQuietly(const std::string& path) noexcept
{
    ::unlink(path.c_str());
}

void RenameFile(const std::string& from, const std::string& to)
{
    sys::CheckFault(to);
    // rename replaces an existing target in one step; errors name the destination.
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowSystemError(errno, to);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    sys::CheckFault(folder);
    // Opened by path and following links, unlike FolderHandle::Entries.
    UniqueHandle fd(sys::RetryInterrupted(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!fd.IsValid())
        ThrowSystemError(errno, folder);
    return sys::FolderNames(std::move(fd), folder);
}

FolderEntryKind KindOfFolderEntry(const std::string& folder, const std::string& name)
{
    const std::string path = JoinPath(folder, name);
    sys::CheckFault(path);
    struct stat info;
    // lstat looks at the entry itself, so a link is seen as one before stat follows it.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == EACCES)
            throw IoError(IoCode::AccessDenied, folder);
        ThrowSystemError(errno, path);
    }
    if (!S_ISLNK(info.st_mode))
        return S_ISREG(info.st_mode) ? FolderEntryKind::RegularFile : FolderEntryKind::Other;
    // ELOOP marks a cycle and ENOENT or ENOTDIR a missing target, both answered without an error.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ELOOP)
            return FolderEntryKind::LinkLoop;
        if (errno == ENOENT || errno == ENOTDIR)
            return FolderEntryKind::LinkNowhere;
        ThrowSystemError(errno, path);
    }
    // Where the link ends, against where the folder itself is.
    const auto real = [](const std::string& of) {
        const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(of.c_str(), nullptr),
                                                              std::free);
        if (!resolved)
            ThrowSystemError(errno, of);
        return std::string(resolved.get());
    };
    // Both sides are fully resolved, so a link is inside only when its target sits directly in the
    // folder: for folder /m, a link to /m/x has parent /m and is inside, but one to /m/sub/x has
    // /m/sub and is LinkOutside.
    if (ParentFolder(real(path)) != real(folder))
        return FolderEntryKind::LinkOutside;
    // A link inside that leads to a folder or a device is Other.
    return S_ISREG(info.st_mode) ? FolderEntryKind::LinkInside : FolderEntryKind::Other;
}

void SyncFolder(const std::string& folder)
{
    sys::CheckFault(folder);
    const UniqueHandle folderHandle(sys::RetryInterrupted(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!folderHandle.IsValid())
        ThrowSystemError(errno, folder);
    sys::CheckFault(folder);
    // fsync on the folder's own descriptor makes its entries, such as a name just created or
    // renamed, durable.
    if (::fsync(folderHandle.Get()) != 0)
        ThrowSystemError(errno, folder);
}

#endif

} // namespace trackmint

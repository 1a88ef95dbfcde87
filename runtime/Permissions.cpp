/*
 * Creates private folders and carries permission bits over to replacement files. The POSIX branch
 * is built on mkdir, lstat, stat, fchmod and the umask, and the Windows branch leaves protection
 * to the folder a file is made in. CheckPrivateFolder looks at the path itself and leaves the rest
 * of the judgement to sys::SafetyOf. FilePermissions reads an existing file's bits for
 * SetFilePermissions to put on its replacement, and NewFilePermissions gives what an ordinary
 * create would.
 */
#include "runtime/Permissions.h"

#include "runtime/ByteFile.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Platform.h"
#include "runtime/Utf16.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {

#ifdef _WIN32

// A folder under the per-user temporary folder takes that folder's protection.
void CreatePrivateFolder(const std::string& path)
{
    CreateFolder(path);
}

FolderSafety CheckPrivateFolder(const std::string& path)
{
    sys::CheckFault(path);
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FolderSafety::Missing;
        sys::ThrowLastError(path);
    }
    // A reparse point is reported before the folder test, so a junction or link to a folder never
    // counts as Private.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return FolderSafety::SymbolicLink;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderSafety::NotAFolder;
    return FolderSafety::Private;
}

std::optional<uint32_t> FilePermissions(const std::string&)
{
    return std::nullopt;
}

void SetFilePermissions(OutputFile&, uint32_t) {}

std::optional<uint32_t> NewFilePermissions()
{
    return std::nullopt;
}

#else

void CreatePrivateFolder(const std::string& path)
{
    sys::CheckFault(path);
    if (::mkdir(path.c_str(), 0700) != 0)
        ThrowSystemError(errno, path);
}

FolderSafety CheckPrivateFolder(const std::string& path)
{
    sys::CheckFault(path);
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return FolderSafety::Missing;
        ThrowSystemError(errno, path);
    }
    if (S_ISLNK(info.st_mode))
        return FolderSafety::SymbolicLink;
    return sys::SafetyOf(info);
}

std::optional<uint32_t> FilePermissions(const std::string& path)
{
    sys::CheckFault(path);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        ThrowSystemError(errno, path);
    }
    // The replacement belongs to this process's user and group: set-user-ID
    // and set-group-ID would hand their rights to whoever now owns the file.
    mode_t mode = info.st_mode & 07777;
    // Example: a file of another user with mode 06755 becomes 0755; if only the group differs, it
    // becomes 04755.
    if (info.st_uid != ::geteuid())
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (info.st_gid != ::getegid())
        mode &= ~static_cast<mode_t>(S_ISGID);
    return static_cast<uint32_t>(mode);
}

void SetFilePermissions(OutputFile& file, uint32_t permissions)
{
    sys::CheckFault(file.Path());
    if (::fchmod(file.Handle(), static_cast<mode_t>(permissions)) != 0)
        ThrowSystemError(errno, file.Path());
}

std::optional<uint32_t> NewFilePermissions()
{
    mode_t mask = 0;
#ifdef __linux__
    // Read, not set: setting it even for a moment would give a file that
    // another thread creates meanwhile the wrong mode.
    std::ifstream status("/proc/self/status");
    std::string line;
    bool found = false;
    while (!found && std::getline(status, line))
        if (line.starts_with("Umask:")) {
            // The field is octal, so "Umask:\t0022" gives 022 and a new file 0644; stoul skips the
            // tab.
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            found = true;
        }
    if (!found)
#endif
    {
        // Without that line the umask can only be read by setting it, so it is set to 022 and at
        // once put back.
        mask = ::umask(022);
        ::umask(mask);
    }
    return static_cast<uint32_t>(0666 & ~mask);
}

#endif

} // namespace trackmint

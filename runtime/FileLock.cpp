/*
 * Takes exclusive kernel locks on files and deletes a file only when nobody holds one. Each lock
 * ends in Adopt: TryLock and TryLockIn open or create the file (through the folder's descriptor on
 * POSIX, through the joined path on Windows), and Adopt locks that handle and wraps it only when
 * the lock is granted. WaitLockIn polls TryLockIn, and DeleteFileIfUnlocked keeps its locked
 * handle open until the delete is done.
 */
#include "runtime/FileLock.h"

#include "runtime/FolderHandle.h"
#include "runtime/IoError.h"
#include "runtime/Platform.h"
#include "runtime/Utf16.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {

std::optional<FileLock> FileLock::WaitLockIn(const FolderHandle& folder, const std::string& name,
                                             const std::stop_token& stop,
                                             const std::function<void()>& waiting)
{
    // A first try, so that waiting runs only when someone really holds the lock; when a stop is
    // already requested, this try's result, empty or not, is final.
    std::optional<FileLock> lock = TryLockIn(folder, name);
    if (lock || stop.stop_requested())
        return lock;
    if (waiting)
        waiting();
    // No system call waits for a lock and a stop at once: the lock is tried
    // again every 100 ms, and the stop looked at every 10 ms between. (A wait
    // on the stop token itself can miss its wake-up in the MinGW run time.)
    while (!lock) {
        // Ten ticks of 10 ms make the 100 ms between tries, so a stop is seen within about 10 ms.
        // An IoError from TryLockIn is not caught and ends the wait.
        for (int tick = 0; tick < 10; ++tick) {
            if (stop.stop_requested())
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        lock = TryLockIn(folder, name);
    }
    return lock;
}

#ifdef _WIN32

std::optional<FileLock> FileLock::TryLock(const std::string& path)
{
    sys::CheckFault(path);
    // OPEN_ALWAYS creates a missing file, and full sharing lets other holders open it too, so only
    // the LockFileEx range keeps them out.
    UniqueHandle handle(CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsValid())
        sys::ThrowLastError(path);
    return Adopt(std::move(handle), path);
}

std::optional<FileLock> FileLock::TryLockIn(const FolderHandle& folder, const std::string& name)
{
    return TryLock(folder.PathOf(name));
}

bool IsStillAt(NativeHandle, const std::string&)
{
    return true;
}

bool TryLockOpenFile(NativeHandle handle, const std::string& path)
{
    sys::CheckFault(path);
    OVERLAPPED whole = {};
    // The zeroed OVERLAPPED gives offset 0, and MAXDWORD twice the largest length, so the whole
    // file is covered; FAIL_IMMEDIATELY turns a held lock into ERROR_LOCK_VIOLATION, reported as
    // false.
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        if (GetLastError() == ERROR_LOCK_VIOLATION)
            return false;
        sys::ThrowLastError(path);
    }
    return true;
}

bool DeleteFileIfUnlocked(const std::string& path)
{
    sys::CheckFault(path);
    // A writer keeps its file open without sharing, so a live one refuses this
    // open; one that holds only a lock refuses the lock below.
    const UniqueHandle open(CreateFileW(Widen(path).c_str(), GENERIC_READ | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
    // Only a sharing violation means a live holder; a missing file or any other error is raised.
    if (!open.IsValid()) {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            return false;
        sys::ThrowLastError(path);
    }
    HANDLE handle = open.Get();
    sys::CheckFault(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        sys::ThrowLastError(path);
    // With FILE_FLAG_OPEN_REPARSE_POINT the handle is the link itself; a link or a folder is left
    // in place.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    if (!TryLockOpenFile(handle, path))
        return false;
    sys::CheckFault(path);
    // Deleted when the handle closes, still under the lock.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
        sys::ThrowLastError(path);
    return true;
}

#else

namespace {
UniqueHandle OpenLockFileAt(int folder, const std::string& name, const std::string& path)
{
    sys::CheckFault(path);
    UniqueHandle file(sys::RetryInterrupted([&] {
        // O_NOFOLLOW refuses a symbolic link at the last name, so no lock lands on a file a link
        // leads to; 0600 applies only when the file is created.
        return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }));
    if (!file.IsValid())
        ThrowSystemError(errno, path);
    return file;
}
} // namespace

std::optional<FileLock> FileLock::TryLock(const std::string& path)
{
    return Adopt(OpenLockFileAt(AT_FDCWD, path, path), path);
}

std::optional<FileLock> FileLock::TryLockIn(const FolderHandle& folder, const std::string& name)
{
    const std::string path = folder.PathOf(name);
    return Adopt(OpenLockFileAt(folder.Handle(), name, path), path);
}

bool IsStillAt(NativeHandle handle, const std::string& path)
{
    sys::CheckFault(path);
    struct stat open;
    struct stat named;
    if (::fstat(handle, &open) != 0)
        ThrowSystemError(errno, path);
    if (::lstat(path.c_str(), &named) != 0)
        return false;
    // An st_nlink of 0 means the open file was unlinked; another device or inode means the name
    // now leads elsewhere. A failed lstat, a missing name included, counts as not still there.
    return open.st_nlink > 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool TryLockOpenFile(NativeHandle handle, const std::string& path)
{
    sys::CheckFault(path);
    const int result = sys::RetryInterrupted([&] { return ::flock(handle, LOCK_EX | LOCK_NB); });
    if (result != 0) {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, reported as false.
        if (errno == EWOULDBLOCK)
            return false;
        ThrowSystemError(errno, path);
    }
    return true;
}

bool DeleteFileIfUnlocked(const std::string& path)
{
    sys::CheckFault(path);
    // O_NONBLOCK: a FIFO of that name must not stop the caller
    const UniqueHandle open(sys::RetryInterrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); }));
    if (!open.IsValid())
        ThrowSystemError(errno, path);
    const int fd = open.Get(); // unlocks only after the unlink
    sys::CheckFault(path);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        ThrowSystemError(errno, path);
    // Another user's file of that name is theirs to delete, in a shared folder.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || !TryLockOpenFile(fd, path) ||
        !IsStillAt(fd, path))
        return false;
    sys::CheckFault(path);
    // fd still holds the lock here, so no other locker can take the file before the unlink.
    if (::unlink(path.c_str()) != 0)
        ThrowSystemError(errno, path);
    return true;
}

#endif

std::optional<FileLock> FileLock::Adopt(UniqueHandle handle, const std::string& path)
{
    // The handle is owned here, so one that cannot be locked is closed when Adopt returns empty.
    if (!TryLockOpenFile(handle.Get(), path))
        return std::nullopt;
    return FileLock(std::move(handle));
}

} // namespace trackmint

#include "runtime/FileLock.h"

#include "runtime/IoError.h"
#include "runtime/Platform.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace trackmint {

#ifdef _WIN32

std::optional<FileLock> FileLock::TryLock(const std::string& path)
{
    sys::CheckFault(path);
    HANDLE handle = CreateFileW(sys::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        sys::ThrowLastError(path);
    FileLock lock(handle);
    sys::CheckFault(path);
    OVERLAPPED whole = {};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        if (GetLastError() == ERROR_LOCK_VIOLATION)
            return std::nullopt;
        sys::ThrowLastError(path);
    }
    return lock;
}

void FileLock::Release() noexcept
{
    if (m_handle != sys::InvalidHandle)
        CloseHandle(std::exchange(m_handle, sys::InvalidHandle)); // closing unlocks
}

#else

std::optional<FileLock> FileLock::TryLock(const std::string& path)
{
    sys::CheckFault(path);
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowSystemError(errno, path);
    FileLock lock(fd);
    sys::CheckFault(path);
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        ThrowSystemError(errno, path);
    }
    return lock;
}

void FileLock::Release() noexcept
{
    if (m_handle != sys::InvalidHandle)
        ::close(std::exchange(m_handle, sys::InvalidHandle)); // closing unlocks
}

#endif

FileLock::~FileLock()
{
    Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_handle(std::exchange(other.m_handle, sys::InvalidHandle))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_handle = std::exchange(other.m_handle, sys::InvalidHandle);
    }
    return *this;
}

} // namespace trackmint

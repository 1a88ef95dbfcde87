#pragma once

#include "runtime/ByteFile.h"

#include <optional>
#include <string>

namespace trackmint {

// An exclusive lock held by the kernel on a file, for as long as the object
// lives. The kernel drops it when the process ends in any way, so a killed
// holder never leaves it taken.
class FileLock
{
public:
    // Creates the file if needed and takes the lock without waiting: empty
    // when someone else holds it. Raises IoError when the file cannot be used.
    static std::optional<FileLock> TryLock(const std::string& path);

    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(NativeHandle handle) : m_handle(handle) {}
    void Release() noexcept;

    NativeHandle m_handle;
};

// Takes the same exclusive lock on a file its caller already holds open, for
// as long as that handle stays open: false when someone else holds it.
// Raises IoError when the file system cannot lock.
bool TryLockOpenFile(NativeHandle handle, const std::string& path);

// Deletes a regular file when nobody holds it locked or, on Windows, open;
// false, leaving it alone, when someone does or when it is no regular file.
// Raises IoError when it cannot be opened, locked or deleted.
bool DeleteFileIfUnlocked(const std::string& path);

} // namespace trackmint

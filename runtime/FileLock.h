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

} // namespace trackmint

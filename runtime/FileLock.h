#pragma once

#include "runtime/ByteFile.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

namespace trackmint {

class FolderHandle;

// An exclusive lock held by the kernel on a file, for as long as the object
// lives. The kernel drops it when the process ends in any way, so a killed
// holder never leaves it taken.
class FileLock
{
public:
    // Creates the file if needed and takes the lock without waiting: empty
    // when someone else holds it. Raises IoError when the file cannot be used.
    static std::optional<FileLock> TryLock(const std::string& path);
    // The same for the file name in an open folder.
    static std::optional<FileLock> TryLockIn(const FolderHandle& folder, const std::string& name);
    // The same, but while someone else holds the lock, tries again every
    // tenth of a second until stop is requested: empty then. Calls waiting
    // once, when the first try fails.
    static std::optional<FileLock> WaitLockIn(const FolderHandle& folder, const std::string& name,
                                              const std::stop_token& stop,
                                              const std::function<void()>& waiting = {});

private:
    explicit FileLock(UniqueHandle handle) : m_handle(std::move(handle)) {}
    // Owns handle and locks it.
    static std::optional<FileLock> Adopt(UniqueHandle handle, const std::string& path);

    UniqueHandle m_handle; // closing unlocks
};

// Takes the same exclusive lock on a file its caller already holds open, for
// as long as that handle stays open: false when someone else holds it.
// Raises IoError when the file system cannot lock.
bool TryLockOpenFile(NativeHandle handle, const std::string& path);

// True when path still names the open file: it was neither deleted nor
// replaced since it was opened. Always true on Windows, where a file opened
// without sharing can be neither.
bool IsStillAt(NativeHandle handle, const std::string& path);

// Deletes a regular file of the current user when nobody holds it locked or,
// on Windows, open; false, leaving it alone, when someone does, when it is no
// regular file or (POSIX) another user's. Raises IoError when it cannot be
// opened, locked or deleted.
bool DeleteFileIfUnlocked(const std::string& path);

} // namespace trackmint

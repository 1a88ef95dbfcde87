#pragma once

// Internal to the run-time layer: the few system calls it is built on, each
// checked against the fault seam and turned into an IoError on failure.

#include "runtime/ByteFile.h"
#include "runtime/Permissions.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
struct stat;
#endif

namespace trackmint::sys {

#ifdef _WIN32
[[noreturn]] void ThrowLastError(const std::string& path);
#endif

#ifndef _WIN32
// Repeats a system call for as long as a signal interrupts it, and gives the
// result of the first call that was not interrupted.
template <typename Call> auto RetryInterrupted(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}
#endif

// Raises the error that the fault seam chooses for this call, if any.
void CheckFault(const std::string& path);

extern const NativeHandle InvalidHandle;

UniqueHandle OpenForRead(const std::string& path);
// A private file is created readable by its owner only (POSIX).
UniqueHandle CreateForWrite(const std::string& path, bool exclusive, bool isPrivate);
// A handle of its own on the process's standard output.
UniqueHandle DuplicateStandardOutput(const std::string& path);
size_t Read(NativeHandle handle, const std::string& path, std::byte* data, size_t size);
void WriteAll(NativeHandle handle, const std::string& path, const std::byte* data, size_t size);
void SeekTo(NativeHandle handle, const std::string& path, int64_t position);
int64_t SizeOf(NativeHandle handle, const std::string& path);
FileStamp StampOf(NativeHandle handle, const std::string& path);
void Sync(NativeHandle handle, const std::string& path);
// Asks the system to start writing a range of the file to the disk, without
// waiting for it; false where it cannot. Errors are left for Sync to report.
bool StartWriteback(NativeHandle handle, const std::string& path, int64_t offset, int64_t length);
void Close(NativeHandle handle, const std::string& path);
void CloseQuietly(NativeHandle handle) noexcept;

#ifndef _WIN32
// The names in the folder that folder is open on, "." and ".." left out. The
// handle goes to the folder's stream, which closes it.
std::vector<std::string> FolderNames(UniqueHandle folder, const std::string& path);

// What a folder's status says of its safety; whether it is a link is for the
// caller to ask.
FolderSafety SafetyOf(const struct stat& info);
#endif

#ifdef __linux__
// The kernel's own copy between two files: the bytes copied (0 at the end of
// from), or -1 when this pair of files cannot use it.
int64_t CopyFileRange(NativeHandle from, int64_t offset, NativeHandle to, int64_t length,
                      const std::string& fromPath, const std::string& toPath);
#endif

} // namespace trackmint::sys

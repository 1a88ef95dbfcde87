#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trackmint {

// The folder services of the run-time layer. Paths are byte strings; on
// Windows they are taken as UTF-8.

inline constexpr char PathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// True when path, followed through links, is something other than a regular
// file: a folder, a device, a FIFO or a socket. False when it is missing.
bool IsOtherThanRegularFile(const std::string& path);
// Creates one folder; its parent must exist.
void CreateFolder(const std::string& path);
// Deletes a file and reports nothing; for clean-up on paths that may be gone.
void DeleteFileQuietly(const std::string& path) noexcept;
// Replaces to by from in one step.
void RenameFile(const std::string& from, const std::string& to);
// The names in a folder, in no particular order, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);
// Asks the system to put the folder's own entries on the disk, so that a
// rename into it survives a power cut. Nothing to do on Windows, where
// RenameFile writes through.
void SyncFolder(const std::string& folder);

// The folder part of a path ("." for a bare name) and the joining of two parts.
std::string ParentFolder(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace trackmint

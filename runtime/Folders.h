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
// What an entry of a folder is, a symbolic link followed only for as long
// as it stays in the folder.
enum class FolderEntryKind {
    RegularFile,
    LinkInside,  // a link that leads to a regular file in the same folder
    LinkOutside, // a link that leads out of the folder
    LinkNowhere, // a link to nothing
    LinkLoop,    // a link that leads back to itself
    Other,       // a folder, a FIFO, a socket or a device, or a link to one
};
// Raises "File access denied" when the folder cannot be entered.
FolderEntryKind KindOfFolderEntry(const std::string& folder, const std::string& name);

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

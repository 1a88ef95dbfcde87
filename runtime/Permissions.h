#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trackmint {

class OutputFile;

// Creates one folder that only its owner may enter (mode 0700 on POSIX
// systems; on Windows it inherits the per-user folder's own protection).
void CreatePrivateFolder(const std::string& path);

enum class FolderSafety {
    Private,
    Missing,
    SymbolicLink,
    NotAFolder,
    ForeignOwner, // owned by another user
    OpenToOthers, // group or others may read, write or enter it
};

// Looks at path itself, never through a symbolic link, and tells whether
// others could plant or read files in it.
FolderSafety CheckPrivateFolder(const std::string& path);

// The permission bits of an existing file, so that a replacement made by
// this process can keep them; empty when there is no such file, and always on
// Windows, where a new file takes its folder's protection. Set-user-ID and
// set-group-ID are kept only for a file of this user (and, for
// set-group-ID, of this group), never carried over to a new owner.
std::optional<uint32_t> FilePermissions(const std::string& path);
void SetFilePermissions(OutputFile& file, uint32_t permissions);

// The permission bits an ordinary create gives a new file: 0666 less the
// process's umask on POSIX; empty on Windows.
std::optional<uint32_t> NewFilePermissions();

} // namespace trackmint

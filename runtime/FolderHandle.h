#pragma once

#include "runtime/ByteFile.h"
#include "runtime/Permissions.h"

#include <string>
#include <utility>
#include <vector>

namespace trackmint {

// A folder held open, so that whatever is made, opened or deleted in it stays
// in the folder that was checked, even when its path is later made to lead
// somewhere else. On Windows, which has no calls relative to a folder handle,
// it keeps the checked path and works through it.
class FolderHandle
{
public:
    // Opens the user's private folder at path, created (private) when it is
    // missing. The open folder itself is checked, so a link swapped in after
    // the check changes nothing: refused with the IoCode::WorkFolder* errors
    // when it is a symbolic link, no folder, another user's or open to others.
    static FolderHandle OpenPrivate(const std::string& path);

    const std::string& Path() const noexcept { return m_path; }
    std::string PathOf(const std::string& name) const;

    // Opens the folder name in this one, creating it first when it is missing.
    // Never follows a symbolic link.
    FolderHandle OpenOrCreateFolder(const std::string& name) const;

    // A work file of this folder, created or truncated; never through a link.
    OutputFile CreateOutput(const std::string& name) const;
    // A file of this folder that this program made, opened for reading.
    InputFile OpenInput(const std::string& name) const;
    // Deletes a file and reports nothing: for clean-up.
    void DeleteFileQuietly(const std::string& name) const noexcept;
    // The names in the folder, without "." and "..".
    std::vector<std::string> Entries() const;

    NativeHandle Handle() const noexcept { return m_handle.Get(); }

private:
    FolderHandle(std::string path, UniqueHandle handle)
        : m_path(std::move(path)), m_handle(std::move(handle))
    {
    }

    std::string m_path;
    UniqueHandle m_handle; // empty on Windows
};

} // namespace trackmint

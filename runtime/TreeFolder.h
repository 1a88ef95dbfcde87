#pragma once

#include "runtime/ByteFile.h"
#include "runtime/UniqueHandle.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trackmint {

// The texts have no IoCode of their own (System), so that every front end
// shows them as they stand.
namespace TreeText {
inline constexpr std::string_view Link = "Is a symbolic link, which is not followed";
inline constexpr std::string_view NotAFolder = "Exists and is not a folder";
inline constexpr std::string_view NotEmpty = "Folder is not empty";
} // namespace TreeText

// What a name in a folder is, looked at itself and never through a link.
enum class EntryKind { Missing, File, Folder, Link, Other };

// A folder of a tree that the user hands over, such as the folder of a pack's
// tracks, walked one name at a time without ever following a link: whatever
// is read or written below it stays inside it. On POSIX systems the folder is
// held open and every call is relative to it (openat, O_NOFOLLOW), so a link
// swapped in after a check leads nowhere; on Windows, which has no such
// calls, each name is checked for a reparse point just before it is used.
class TreeFolder
{
public:
    // Opens the folder at path; "Is a symbolic link" for a link and "Exists
    // and is not a folder" for anything else that is no folder.
    static TreeFolder Open(const std::string& path);
    // Opens the folder at path as the user named it, through a link that
    // path itself is; what lies inside is walked as ever.
    static TreeFolder OpenNamed(const std::string& path);
    // Creates the folder at path (its parent must exist), or opens it when it
    // is an empty folder already; "Folder is not empty" otherwise. created
    // tells which.
    static TreeFolder OpenEmpty(const std::string& path, bool& created);

    const std::string& Path() const noexcept { return m_path; }
    std::string PathOf(std::string_view name) const;

    EntryKind KindOf(const std::string& name) const;
    // The names in the folder, in no particular order, without "." and "..".
    std::vector<std::string> Entries() const;

    // A folder in this one; as Open for a link or a file.
    TreeFolder OpenFolder(const std::string& name) const;
    // Creates a new folder in this one; fails when the name is taken.
    TreeFolder CreateFolder(const std::string& name) const;
    // Opens a regular file of this one for reading; a link, a folder or a
    // device is refused.
    InputFile OpenFile(const std::string& name) const;
    // Creates a new file in this one, as an ordinary create does (0666 less
    // the umask); fails when the name is taken, also by a link.
    OutputFile NewFile(const std::string& name) const;

    // For clean-up: report nothing, and remove only an empty folder.
    void DeleteFileQuietly(const std::string& name) const noexcept;
    void DeleteFolderQuietly(const std::string& name) const noexcept;
    static void DeleteEmptyFolderQuietly(const std::string& path) noexcept;

private:
    // Opens a folder just made, and removes it again when that fails.
    static TreeFolder OpenMade(const std::string& path);

    TreeFolder(std::string path, UniqueHandle handle)
        : m_path(std::move(path)), m_handle(std::move(handle))
    {
    }

    std::string m_path;
    UniqueHandle m_handle; // empty on Windows
};

} // namespace trackmint

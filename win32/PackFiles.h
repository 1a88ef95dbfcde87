#pragma once

#include <string>
#include <string_view>

namespace trackmint {

// The name of the pack to write: ".lvk" is added unless the name already
// ends in it, in any case.
std::wstring WithLvkExtension(const std::wstring& path);
// path with suffix added unless it ends in it, in any case.
std::wstring WithSuffix(const std::wstring& path, std::wstring_view suffix);

// The folder that holds a chosen file, where the next file dialog starts.
std::wstring FolderOf(const std::wstring& file);

// The name after the last separator.
std::wstring FileNameOf(const std::wstring& path);

// A path as the user gave it, made full against the current folder.
std::wstring FullPath(const std::wstring& path);

std::wstring CurrentFolderPath();

} // namespace trackmint

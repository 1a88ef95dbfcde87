#pragma once

#include <string>
#include <vector>

namespace trackmint {

// A pack's name ends in ".lvk", in any case.
bool IsPackName(const std::wstring& path);

// The name of the pack to write: ".lvk" is added unless the name already
// ends in it, in any case.
std::wstring WithLvkExtension(const std::wstring& path);

// The folder that holds a chosen file, where the next file dialog starts.
std::wstring FolderOf(const std::wstring& file);

// The name after the last separator.
std::wstring FileNameOf(const std::wstring& path);

// File names in the order people count: digit runs compare as numbers
// ("2.lvk" before "10.lvk"), letters without regard to case; names that
// differ only in case or leading zeros still have a fixed order.
bool NaturalLess(const std::wstring& a, const std::wstring& b);

// The packs directly inside folder (not in its subfolders), in natural order
// of their names; none when the folder cannot be read.
std::vector<std::wstring> PacksInFolder(const std::wstring& folder);

bool IsFolder(const std::wstring& path);

// A path as the user gave it, made full against the current folder.
std::wstring FullPath(const std::wstring& path);

std::wstring CurrentFolderPath();

} // namespace trackmint

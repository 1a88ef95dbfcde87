/*
 * Path helpers for the file dialogs and the start hand-over, on wide strings. The suffix checks
 * ignore case, and the helpers ask Windows only for the full and current paths.
 */
#include "win32/PackFiles.h"

#include <windows.h>

namespace trackmint {

namespace {

bool EndsWith(const std::wstring& path, std::wstring_view ending)
{
    // CompareStringOrdinal with TRUE ignores case, so "Pack.LVK" already ends in ".lvk"; the size
    // check comes first so the pointer arithmetic stays inside path.
    return path.size() >= ending.size() &&
           CompareStringOrdinal(path.c_str() + path.size() - ending.size(),
                                static_cast<int>(ending.size()), ending.data(),
                                static_cast<int>(ending.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

std::wstring WithLvkExtension(const std::wstring& path)
{
    return WithSuffix(path, L".lvk");
}

std::wstring WithSuffix(const std::wstring& path, std::wstring_view suffix)
{
    return EndsWith(path, suffix) ? path : path + std::wstring(suffix);
}

std::wstring FolderOf(const std::wstring& file)
{
    // Either separator counts: "C:\a/b.lvk" gives "C:\a", and a bare name gives an empty folder.
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FullPath(const std::wstring& path)
{
    // Called with no buffer, GetFullPathNameW gives the length needed including the null. The
    // second call gives the length written without it, so written < length means success; any
    // other result falls back to path unchanged.
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(written < length ? written : 0);
    return full.empty() ? path : full;
}

std::wstring CurrentFolderPath()
{
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, folder.data());
    // The same two-call pattern; on failure the folder comes back empty.
    folder.resize(written < length ? written : 0);
    return folder;
}

} // namespace trackmint

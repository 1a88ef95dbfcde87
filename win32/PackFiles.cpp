#include "win32/PackFiles.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <windows.h>

namespace trackmint {

namespace {

bool EndsWithLvk(const std::wstring& path)
{
    constexpr std::wstring_view ending = L".lvk";
    return path.size() >= ending.size() &&
           CompareStringOrdinal(path.c_str() + path.size() - ending.size(),
                                static_cast<int>(ending.size()), ending.data(),
                                static_cast<int>(ending.size()), TRUE) == CSTR_EQUAL;
}

struct FindClose_
{
    void operator()(HANDLE find) const { FindClose(find); }
};

} // namespace

bool IsPackName(const std::wstring& path)
{
    return EndsWithLvk(path);
}

std::wstring WithLvkExtension(const std::wstring& path)
{
    return EndsWithLvk(path) ? path : path + L".lvk";
}

std::wstring FolderOf(const std::wstring& file)
{
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool NaturalLess(const std::wstring& a, const std::wstring& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::iswdigit(a[i]) && std::iswdigit(b[j])) {
            // Leading zeros aside, the longer run is the larger number.
            size_t ai = i;
            size_t bj = j;
            while (ai < a.size() && a[ai] == L'0')
                ++ai;
            while (bj < b.size() && b[bj] == L'0')
                ++bj;
            size_t ae = ai;
            size_t be = bj;
            while (ae < a.size() && std::iswdigit(a[ae]))
                ++ae;
            while (be < b.size() && std::iswdigit(b[be]))
                ++be;
            if (ae - ai != be - bj)
                return ae - ai < be - bj;
            const int order = a.compare(ai, ae - ai, b, bj, be - bj);
            if (order != 0)
                return order < 0;
            i = ae;
            j = be;
            continue;
        }
        const wint_t x = std::towlower(a[i]);
        const wint_t y = std::towlower(b[j]);
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;
}

std::vector<std::wstring> PacksInFolder(const std::wstring& folder)
{
    std::vector<std::wstring> packs;
    WIN32_FIND_DATAW found;
    const HANDLE first = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE)
        return packs;
    const std::unique_ptr<void, FindClose_> find(first);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPackName(found.cFileName))
            packs.push_back(found.cFileName);
    } while (FindNextFileW(find.get(), &found));
    std::sort(packs.begin(), packs.end(), NaturalLess);
    for (std::wstring& pack : packs)
        pack = folder + L"\\" + pack;
    return packs;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPath(const std::wstring& path)
{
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
    folder.resize(written < length ? written : 0);
    return folder;
}

} // namespace trackmint

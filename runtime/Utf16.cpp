/*
 * Converts paths between UTF-8 and UTF-16 for Windows calls. Each direction calls the system
 * converter twice: first to learn the length, then to fill a buffer of exactly that length.
 */
#include "runtime/Utf16.h"

#ifdef _WIN32

#include "runtime/IoError.h"

#include <windows.h>

namespace trackmint {

std::wstring Widen(const std::string& utf8)
{
    // An empty string returns early, because the converter fails on a length of zero.
    if (utf8.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        throw IoError(IoCode::InvalidFilename, utf8);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    // size is not checked, so a failed conversion here gives an empty string.
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

} // namespace trackmint

#endif

/*
 * Test file helpers for each platform: deleting a file and reading the working folder use wide
 * Win32 calls on Windows and POSIX calls elsewhere, turning failures into the project's system
 * errors. AtEnd probes an InputFile by asking it for one more byte.
 */
#include "tests/support/FileHelpers.h"

#include "runtime/IoError.h"
#include "runtime/Platform.h"
#include "runtime/Utf16.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trackmint::testing {

#ifdef _WIN32

void RemoveFile(const std::string& path)
{
    sys::CheckFault(path);
    if (!DeleteFileW(Widen(path).c_str()))
        sys::ThrowLastError(path);
}

std::string CurrentFolder()
{
    // A first call with no buffer returns the length including the terminator. The second returns
    // the characters written without it, so the resize drops the terminator.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring wide(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, wide.data());
    wide.resize(written);
    return Narrow(wide);
}

#else

void RemoveFile(const std::string& path)
{
    sys::CheckFault(path);
    if (::unlink(path.c_str()) != 0)
        ThrowSystemError(errno, path);
}

std::string CurrentFolder()
{
    std::string folder(256, '\0');
    // On ERANGE the buffer doubles (256, 512, ...) until the path fits; any other error is raised.
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            ThrowSystemError(errno, ".");
        folder.resize(folder.size() * 2);
    }
    // getcwd writes a terminated string, so the buffer is cut at the first '\0'.
    folder.resize(folder.find('\0'));
    return folder;
}

#endif

bool AtEnd(InputFile& file)
{
    std::byte next;
    return file.ReadSome(&next, 1) == 0;
}

} // namespace trackmint::testing

#include "runtime/OutputPath.h"

#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Platform.h"
#include "runtime/UniqueHandle.h"

#ifndef _WIN32
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {

#ifdef _WIN32

std::string ResolveOutputPath(const std::string& path)
{
    return path;
}

#else

namespace {

// Whether an absolute path lies in /dev or /proc, by its words alone.
bool InSystemFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    const std::string normal = fs::absolute(fs::path(path), ignored).lexically_normal().string();
    for (const char* folder : {"/dev", "/proc"}) {
        const std::string_view top(folder);
        if (normal.starts_with(top) && (normal.size() == top.size() || normal[top.size()] == '/'))
            return true;
    }
    return false;
}

// Where the folder held by fd really is.
std::string RealFolderPath(int fd, const std::string& folder)
{
#ifdef __linux__
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length > 0 && static_cast<size_t>(length) < sizeof target)
        return std::string(target, static_cast<size_t>(length));
#endif
    (void)fd;
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.c_str(), nullptr),
                                                      std::free);
    if (!real)
        ThrowSystemError(errno, folder);
    return real.get();
}

} // namespace

std::string ResolveOutputPath(const std::string& path)
{
    // Each link is followed by hand, so that none on the way can lead into
    // /dev or /proc unseen, and a link to a new name creates that name.
    std::string current = path;
    bool followed = false;
    struct stat info;
    for (int links = 0;; ++links) {
        sys::CheckFault(path);
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                ThrowSystemError(errno, path);
            // A new name; a missing folder on the way is reported at the create.
            if (InSystemFolder(current))
                throw IoError(IoCode::System, std::string(IoText::OutputInSystemFolder), path);
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode))
                throw IoError(IoCode::OutputNotAFile, path);
            if (InSystemFolder(current))
                throw IoError(IoCode::System, std::string(IoText::OutputInSystemFolder), path);
            break;
        }
        if (InSystemFolder(current))
            throw IoError(IoCode::System, std::string(IoText::OutputInSystemFolder), path);
        if (links == 40)
            throw IoError(IoCode::OutputNotAFile, path); // a loop
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            ThrowSystemError(errno, path);
        target.resize(static_cast<size_t>(length));
        current = target.starts_with('/') ? target : JoinPath(ParentFolder(current), target);
        followed = true;
    }

    // The folder the output ends in, opened once: where it really is decides.
    const std::string folder = ParentFolder(current);
    const UniqueHandle handle(sys::RetryInterrupted([&] {
#ifdef O_PATH
        return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
        return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    }));
    if (!handle.IsValid())
        return current; // creating the pending file says what is wrong
    const std::string realFolder = RealFolderPath(handle.Get(), folder);
    if (InSystemFolder(realFolder))
        throw IoError(IoCode::System, std::string(IoText::OutputInSystemFolder), path);
    const std::string name = current.substr(current.find_last_of('/') + 1);
    if (::fstatat(handle.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(info.st_mode))
        throw IoError(IoCode::OutputNotAFile, path);
    return followed ? JoinPath(realFolder, name) : path;
}

#endif

} // namespace trackmint

/*
 * Holds the system calls under the run-time layer, one set for Windows and one for POSIX systems,
 * each working on a native handle and turning any failure into an IoError for the given path. Most
 * of them first call CheckFault, so a fault number waiting in NextFault fails that step as the
 * system would. OpenForRead accepts only regular files, FolderNames takes over a folder handle to
 * list it, and SafetyOf judges a folder from its stat. CopyFileRange on Linux copies inside the
 * kernel, or gives -1 so the caller copies by hand.
 */
#include "runtime/Platform.h"

#include "runtime/Faults.h"
#include "runtime/IoError.h"
#include "runtime/Utf16.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint::sys {

void CheckFault(const std::string& path)
{
    // A nonzero number from NextFault is raised just as the system's own error would be, before
    // the real call is made.
    if (const int error = NextFault())
        ThrowSystemError(error, path);
}

#ifdef _WIN32

const NativeHandle InvalidHandle = INVALID_HANDLE_VALUE;

void ThrowLastError(const std::string& path)
{
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        // Passed on as ENOENT, so that ThrowSystemError picks FileNotFound or PathNotFound by
        // whether the parent folder exists.
        ThrowSystemError(ENOENT, path);
    case ERROR_PATH_NOT_FOUND:
        throw IoError(IoCode::PathNotFound, path);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
        throw IoError(IoCode::InvalidFilename, path);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        throw IoError(IoCode::AccessDenied, path);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        throw IoError(IoCode::DiskFull, path);
    case ERROR_FILE_TOO_LARGE:
        throw IoError(IoCode::FileTooLarge, path);
    case ERROR_HANDLE_EOF:
        throw IoError(IoCode::ReadBeyondEnd, path);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        // ThrowSystemError has no case for EEXIST, so this becomes a System error with the C
        // library's text for it.
        ThrowSystemError(EEXIST, path);
    default: {
        char* text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
        // in text, hence the cast of &text and the LocalFree; on failure text stays null and the
        // number is shown instead.
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
        std::string message = text ? text : "System error " + std::to_string(error);
        if (text)
            LocalFree(text);
        // System messages end in a line break, which would otherwise end up inside "PATH: TEXT".
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        throw IoError(IoCode::System, message, path);
    }
    }
}

UniqueHandle OpenForRead(const std::string& path)
{
    CheckFault(path);
    UniqueHandle handle(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsValid())
        ThrowLastError(path);
    // Pipes and devices such as CON open too but are no byte files.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK)
        throw IoError(IoCode::AccessDenied, path);
    return handle;
}

UniqueHandle CreateForWrite(const std::string& path, bool exclusive, bool)
{
    CheckFault(path);
    // Share mode 0 keeps others from opening the file while it is written; exclusive picks
    // CREATE_NEW, which fails on an existing name, and otherwise CREATE_ALWAYS empties it. The
    // private flag has no effect here.
    UniqueHandle handle(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    exclusive ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (!handle.IsValid())
        ThrowLastError(path);
    return handle;
}

UniqueHandle DuplicateStandardOutput(const std::string& path)
{
    CheckFault(path);
    HANDLE copy = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        ThrowLastError(path);
    return UniqueHandle(copy);
}

size_t Read(NativeHandle handle, const std::string& path, std::byte* data, size_t size)
{
    CheckFault(path);
    DWORD done = 0;
    // ReadFile takes a DWORD count, so a larger request is cut to 1 GiB and returns fewer bytes
    // than asked.
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (!ReadFile(handle, data, ask, &done, nullptr))
        ThrowLastError(path);
    return done;
}

void WriteAll(NativeHandle handle, const std::string& path, const std::byte* data, size_t size)
{
    while (size > 0) {
        CheckFault(path);
        DWORD done = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        if (!WriteFile(handle, data, ask, &done, nullptr))
            ThrowLastError(path);
        // A write that takes nothing would loop forever, so it is taken for a full disk.
        if (done == 0)
            throw IoError(IoCode::DiskFull, path);
        data += done;
        size -= done;
    }
}

void SeekTo(NativeHandle handle, const std::string& path, int64_t position)
{
    CheckFault(path);
    LARGE_INTEGER target;
    target.QuadPart = position;
    if (!SetFilePointerEx(handle, target, nullptr, FILE_BEGIN))
        ThrowLastError(path);
}

int64_t SizeOf(NativeHandle handle, const std::string& path)
{
    CheckFault(path);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size))
        ThrowLastError(path);
    return size.QuadPart;
}

FileStamp StampOf(NativeHandle handle, const std::string& path)
{
    CheckFault(path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        ThrowLastError(path);
    FILE_BASIC_INFO times;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        ThrowLastError(path);
    FileStamp stamp;
    // Size, write time and file index each come as two 32-bit halves, joined high then low.
    // Modified counts 100-nanosecond units here against nanoseconds on POSIX systems.
    stamp.Size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    stamp.Modified = static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                          info.ftLastWriteTime.dwLowDateTime);
    stamp.Changed = times.ChangeTime.QuadPart;
    stamp.Device = info.dwVolumeSerialNumber;
    stamp.Inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return stamp;
}

void Sync(NativeHandle handle, const std::string& path)
{
    CheckFault(path);
    if (!FlushFileBuffers(handle))
        ThrowLastError(path);
}

bool StartWriteback(NativeHandle, const std::string&, int64_t, int64_t)
{
    return false; // Windows writes back on its own; FlushFileBuffers waits
}

void Close(NativeHandle handle, const std::string& path)
{
    if (const int error = NextFault()) {
        // The handle is still closed when a fault is raised, so it does not stay open.
        CloseHandle(handle);
        ThrowSystemError(error, path);
    }
    if (!CloseHandle(handle))
        ThrowLastError(path);
}

void CloseQuietly(NativeHandle handle) noexcept
{
    CloseHandle(handle);
}

#else

const NativeHandle InvalidHandle = -1;

std::vector<std::string> FolderNames(UniqueHandle folder, const std::string& path)
{
    // fdopendir takes over the descriptor only on success; on failure folder still holds it.
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(folder.Get()), ::closedir);
    if (!stream)
        ThrowSystemError(errno, path);
    folder.Release(); // closedir closes it now
    std::vector<std::string> names;
    for (;;) {
        // readdir gives null both at the end and on an error, so errno is cleared before each call
        // and tested after the loop to tell them apart.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry)
            break;
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    if (errno != 0)
        ThrowSystemError(errno, path);
    return names;
}

FolderSafety SafetyOf(const struct stat& info)
{
    if (!S_ISDIR(info.st_mode))
        return FolderSafety::NotAFolder;
    if (info.st_uid != ::geteuid())
        return FolderSafety::ForeignOwner;
    // Any group or other bit counts, even execute alone: 0701 is OpenToOthers, while 0700 or 0500
    // is Private.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return FolderSafety::OpenToOthers;
    return FolderSafety::Private;
}

UniqueHandle OpenForRead(const std::string& path)
{
    CheckFault(path);
    // O_NONBLOCK, and kept: opening a FIFO must not wait for a writer, and a
    // file that makes its readers wait (/proc/kmsg) fails a read at once
    // rather than hang it. Regular files on disk ignore the flag.
    UniqueHandle file(sys::RetryInterrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (!file.IsValid())
        ThrowSystemError(errno, path);
    const int fd = file.Get();
    // Folders, FIFOs and devices open on POSIX systems but are no byte files:
    // a FIFO or a terminal would stall a read, /dev/urandom never ends.
    struct stat info;
    if (::fstat(fd, &info) != 0)
        ThrowSystemError(errno, path);
    if (!S_ISREG(info.st_mode))
        throw IoError(IoCode::AccessDenied, path);
    return file;
}

UniqueHandle CreateForWrite(const std::string& path, bool exclusive, bool isPrivate)
{
    CheckFault(path);
    // O_EXCL makes the create fail with EEXIST when the name exists, a link included; otherwise
    // O_TRUNC empties an existing file. The umask cuts the mode further, so 0666 under 022 gives
    // 0644.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    const mode_t mode = isPrivate ? 0600 : 0666;
    UniqueHandle file(sys::RetryInterrupted([&] { return ::open(path.c_str(), flags, mode); }));
    if (!file.IsValid())
        ThrowSystemError(errno, path);
    return file;
}

UniqueHandle DuplicateStandardOutput(const std::string& path)
{
    CheckFault(path);
    // F_DUPFD_CLOEXEC gives a new close-on-exec descriptor, so closing the copy leaves standard
    // output open.
    UniqueHandle file(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!file.IsValid())
        ThrowSystemError(errno, path);
    return file;
}

size_t Read(NativeHandle handle, const std::string& path, std::byte* data, size_t size)
{
    CheckFault(path);
    // read may give fewer bytes than asked, and 0 at the end of the file; either goes back to the
    // caller as it is.
    const ssize_t done = sys::RetryInterrupted([&] { return ::read(handle, data, size); });
    if (done < 0)
        ThrowSystemError(errno, path);
    return static_cast<size_t>(done);
}

void WriteAll(NativeHandle handle, const std::string& path, const std::byte* data, size_t size)
{
    while (size > 0) {
        CheckFault(path);
        const ssize_t done = ::write(handle, data, size);
        if (done < 0) {
            // A signal before any byte is written gives EINTR, and the same write is tried again.
            if (errno == EINTR)
                continue;
            ThrowSystemError(errno, path);
        }
        if (done == 0)
            ThrowSystemError(ENOSPC, path);
        data += done;
        size -= static_cast<size_t>(done);
    }
}

void SeekTo(NativeHandle handle, const std::string& path, int64_t position)
{
    CheckFault(path);
    if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0)
        ThrowSystemError(errno, path);
}

int64_t SizeOf(NativeHandle handle, const std::string& path)
{
    CheckFault(path);
    struct stat info;
    if (::fstat(handle, &info) != 0)
        ThrowSystemError(errno, path);
    return static_cast<int64_t>(info.st_size);
}

FileStamp StampOf(NativeHandle handle, const std::string& path)
{
    CheckFault(path);
    struct stat info;
    if (::fstat(handle, &info) != 0)
        ThrowSystemError(errno, path);
    FileStamp stamp;
    stamp.Size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds join into one nanosecond count: 2 s and 5 ns give 2000000005.
    stamp.Modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.Changed = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
    return stamp;
}

void Sync(NativeHandle handle, const std::string& path)
{
    CheckFault(path);
    if (::fsync(handle) != 0)
        ThrowSystemError(errno, path);
}

bool StartWriteback(NativeHandle handle, const std::string& path, int64_t offset, int64_t length)
{
    CheckFault(path);
#ifdef __linux__
    // This only starts writing the range out and does not wait for it; true only when the kernel
    // accepted the request.
    return ::sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(length),
                             SYNC_FILE_RANGE_WRITE) == 0;
#else
    (void)handle;
    (void)offset;
    (void)length;
    return false;
#endif
}

void Close(NativeHandle handle, const std::string& path)
{
    if (const int error = NextFault()) {
        ::close(handle);
        ThrowSystemError(error, path);
    }
    // On Linux the descriptor is gone even when close reports an error.
    if (::close(handle) != 0 && errno != EINTR)
        ThrowSystemError(errno, path);
}

void CloseQuietly(NativeHandle handle) noexcept
{
    ::close(handle);
}

#ifdef __linux__
int64_t CopyFileRange(NativeHandle from, int64_t offset, NativeHandle to, int64_t length,
                      const std::string& fromPath, const std::string& toPath)
{
    CheckFault(toPath);
    off_t in = static_cast<off_t>(offset);
    // A null output offset writes at the destination's own position and moves it, while in leaves
    // the source's position alone; done may be less than length, and 0 when the source ends at
    // offset.
    const ssize_t done = ::copy_file_range(from, &in, to, nullptr, static_cast<size_t>(length), 0);
    if (done >= 0)
        return done;
    switch (errno) {
    case EXDEV:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
    case EBADF:
    case ETXTBSY:
    case EINTR:
        return -1; // the caller copies through its own buffer instead
    // A full disk, quota or size limit concerns the destination, so it names toPath; any other
    // error names fromPath.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        ThrowSystemError(errno, toPath);
    default:
        ThrowSystemError(errno, fromPath);
    }
}
#endif

#endif

} // namespace trackmint::sys

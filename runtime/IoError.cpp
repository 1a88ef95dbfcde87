#include "runtime/IoError.h"

#include "runtime/Folders.h"

#include <cerrno>
#include <cstring>

namespace trackmint {

IoError::IoError(IoCode code, std::string path)
    : IoError(code, std::string(IoCodeText(code)), std::move(path))
{
}

IoError::IoError(IoCode code, std::string text, std::string path)
    : std::runtime_error(path + ": " + text), m_code(code), m_text(std::move(text)),
      m_path(std::move(path))
{
}

void ThrowSystemError(int errorNumber, const std::string& path)
{
    switch (errorNumber) {
    case ENOENT:
        // A missing file in an existing folder is "not found"; else a folder
        // on the way is missing.
        throw IoError(
            FolderExists(ParentFolder(path)) ? IoCode::FileNotFound : IoCode::PathNotFound, path);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        throw IoError(IoCode::InvalidFilename, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        throw IoError(IoCode::AccessDenied, path);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        throw IoError(IoCode::DiskFull, path);
    case EFBIG:
        throw IoError(IoCode::FileTooLarge, path);
    case ENOMEM:
        throw IoError(IoCode::OutOfMemory, path);
    case EAGAIN:
        // Only a file opened without blocking reports it: one that makes
        // readers wait, such as /proc/kmsg, is no byte file.
        throw IoError(IoCode::AccessDenied, path);
    default:
        throw IoError(IoCode::System, std::strerror(errorNumber), path);
    }
}

} // namespace trackmint

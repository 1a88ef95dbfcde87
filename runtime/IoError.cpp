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
        // A missing file in an existing folder is "not found"; a missing folder
        // on the way makes the name itself unusable.
        throw IoError(FolderExists(ParentFolder(path)) ? IoCode::FileNotFound
                                                       : IoCode::InvalidFilename,
                      path);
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
    case EFBIG:
        throw IoError(IoCode::DiskFull, path);
    case ENOMEM:
        throw IoError(IoCode::OutOfMemory, path);
    default:
        throw IoError(IoCode::System, std::strerror(errorNumber), path);
    }
}

} // namespace trackmint

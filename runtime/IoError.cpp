#include "runtime/IoError.h"

#include "runtime/Folders.h"

#include <cerrno>
#include <cstring>

namespace trackmint {

IoError::IoError(std::string_view text, std::string path)
    : std::runtime_error(std::string(text)), m_text(text), m_path(std::move(path))
{
}

void ThrowSystemError(int errorNumber, const std::string& path)
{
    switch (errorNumber) {
    case ENOENT:
        // A missing file in an existing folder is "not found"; a missing folder
        // on the way makes the name itself unusable.
        throw IoError(FolderExists(ParentFolder(path)) ? IoText::FileNotFound
                                                       : IoText::InvalidFilename,
                      path);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        throw IoError(IoText::InvalidFilename, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        throw IoError(IoText::AccessDenied, path);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        throw IoError(IoText::DiskFull, path);
    default:
        throw IoError(std::strerror(errorNumber), path);
    }
}

} // namespace trackmint

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace trackmint {

// What went wrong, for code that must tell one failure from another; the
// text is for people and may change.
enum class IoCode {
    FileNotFound,
    PathNotFound, // a folder on the way is missing
    InvalidFilename,
    AccessDenied,
    ReadBeyondEnd,
    DiskFull,
    FileTooLarge, // past the size limit of the process or of the file system
    OutOfMemory,
    MergeBusy,
    PackTooLarge,
    WorkFolderSymbolicLink,
    WorkFolderNotOwned,
    WorkFolderUnsafe,
    WorkFolderNotAFolder,
    OutputNotAFile,
    PackChanged,
    BlockInHeader,
    System, // any other system error; its text is the system's own
};

// The texts that failing file operations report. Front ends show them as
// they stand, with the path the error concerns.
namespace IoText {
inline constexpr std::string_view FileNotFound = "File not found";
inline constexpr std::string_view PathNotFound = "Path not found";
inline constexpr std::string_view InvalidFilename = "Invalid filename";
inline constexpr std::string_view AccessDenied = "File access denied";
inline constexpr std::string_view ReadBeyondEnd = "Read beyond end of file";
inline constexpr std::string_view DiskFull = "Disk full";
inline constexpr std::string_view FileTooLarge = "File too large";
inline constexpr std::string_view OutOfMemory = "Out of memory";
inline constexpr std::string_view MergeBusy = "Another merge is using the work folder";
inline constexpr std::string_view PackTooLarge =
    "Merged pack would be larger than 2 GiB, the most a pack can hold";
inline constexpr std::string_view WorkFolderSymbolicLink = "Work folder is a symbolic link";
inline constexpr std::string_view WorkFolderNotOwned = "Work folder is not owned by you";
inline constexpr std::string_view WorkFolderUnsafe = "Work folder has unsafe permissions";
inline constexpr std::string_view WorkFolderNotAFolder = "Work folder is not a folder";
// These two come with IoCode::System; the windows know them by their text.
inline constexpr std::string_view WorkFolderNotEntered = "Work folder cannot be entered";
inline constexpr std::string_view OutputNotAFile = "Output exists and is not a regular file";
inline constexpr std::string_view OutputInSystemFolder =
    "Output is in /dev or /proc, where no pack can be written";
inline constexpr std::string_view PackChanged = "Pack changed while it was being merged";
inline constexpr std::string_view BlockInHeader = "Track data start inside the header";
} // namespace IoText

// The text of a code; System has none of its own and gives "System error".
constexpr std::string_view IoCodeText(IoCode code)
{
    switch (code) {
    case IoCode::FileNotFound:
        return IoText::FileNotFound;
    case IoCode::PathNotFound:
        return IoText::PathNotFound;
    case IoCode::InvalidFilename:
        return IoText::InvalidFilename;
    case IoCode::AccessDenied:
        return IoText::AccessDenied;
    case IoCode::ReadBeyondEnd:
        return IoText::ReadBeyondEnd;
    case IoCode::DiskFull:
        return IoText::DiskFull;
    case IoCode::FileTooLarge:
        return IoText::FileTooLarge;
    case IoCode::OutOfMemory:
        return IoText::OutOfMemory;
    case IoCode::MergeBusy:
        return IoText::MergeBusy;
    case IoCode::PackTooLarge:
        return IoText::PackTooLarge;
    case IoCode::WorkFolderSymbolicLink:
        return IoText::WorkFolderSymbolicLink;
    case IoCode::WorkFolderNotOwned:
        return IoText::WorkFolderNotOwned;
    case IoCode::WorkFolderUnsafe:
        return IoText::WorkFolderUnsafe;
    case IoCode::WorkFolderNotAFolder:
        return IoText::WorkFolderNotAFolder;
    case IoCode::OutputNotAFile:
        return IoText::OutputNotAFile;
    case IoCode::PackChanged:
        return IoText::PackChanged;
    case IoCode::BlockInHeader:
        return IoText::BlockInHeader;
    case IoCode::System:
        break;
    }
    return "System error";
}

// The one error type of the run-time layer: a code, a text and the path it
// concerns. what() reads "PATH: TEXT".
class IoError : public std::runtime_error
{
public:
    // With the code's own text.
    IoError(IoCode code, std::string path);
    // With a text of its own, such as the system's for System.
    IoError(IoCode code, std::string text, std::string path);

    IoCode Code() const noexcept { return m_code; }
    const std::string& Text() const noexcept { return m_text; }
    const std::string& Path() const noexcept { return m_path; }

private:
    IoCode m_code;
    std::string m_text;
    std::string m_path;
};

// Raises the error that matches a system error number for an operation on path.
[[noreturn]] void ThrowSystemError(int errorNumber, const std::string& path);

} // namespace trackmint

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace trackmint {

// The texts that every failing file operation reports. Front ends show them as
// they stand, with the path the error concerns.
namespace IoText {
inline constexpr std::string_view FileNotFound = "File not found";
inline constexpr std::string_view InvalidFilename = "Invalid filename";
inline constexpr std::string_view AccessDenied = "File access denied";
inline constexpr std::string_view ReadBeyondEnd = "Read beyond end of file";
inline constexpr std::string_view DiskFull = "Disk full";
} // namespace IoText

// The one error type of the run-time layer: a text and the path it concerns.
class IoError : public std::runtime_error
{
public:
    IoError(std::string_view text, std::string path);

    const std::string& Text() const noexcept { return m_text; }
    const std::string& Path() const noexcept { return m_path; }

private:
    std::string m_text;
    std::string m_path;
};

// Raises the error that matches a system error number for an operation on path.
[[noreturn]] void ThrowSystemError(int errorNumber, const std::string& path);

} // namespace trackmint

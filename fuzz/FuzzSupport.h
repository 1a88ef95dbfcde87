#pragma once

// Shared by the fuzz targets and the seed generator: a scratch folder of the
// process's own, and the framing that carries several packs in one input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace trackmint::fuzz {

// A folder for this process alone, removed when the process ends normally;
// the reader and the merge work on files, so every input is written here.
class ScratchFolder
{
public:
    ScratchFolder()
    {
#ifdef _WIN32
        const int pid = _getpid();
#else
        const int pid = static_cast<int>(::getpid());
#endif
        m_path = std::filesystem::temp_directory_path() / ("trackmint-fuzz-" + std::to_string(pid));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directory(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const
    {
        return (m_path / name).string();
    }

private:
    std::filesystem::path m_path;
};

// Reports a broken promise and stops the fuzzer at this input.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// The input of the merge target: one control byte, then the packs. The
// control byte gives the number of packs (1 to 3) and two choices; each pack
// but the last is preceded by its length as two big-endian bytes, clipped to
// what is left, and the last pack takes the rest.
struct MergeInput
{
    std::vector<std::string> Packs;
    bool OutputExists = false;  // an older output stands at the output path
    bool FirstTwice = false;    // the first pack is listed again at the end
    bool OutputIsFirst = false; // the merge is written over the first pack
};

inline MergeInput SplitMergeInput(const uint8_t* data, size_t size)
{
    MergeInput input;
    if (size == 0)
        return input;
    const uint8_t control = data[0];
    const size_t count = 1 + control % 3;
    input.OutputExists = (control / 3) % 2 == 1;
    input.FirstTwice = (control / 6) % 2 == 1;
    input.OutputIsFirst = (control / 12) % 2 == 1;
    size_t at = 1;
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t length = 0;
        if (at + 2 <= size) {
            length = (size_t{data[at]} << 8) | data[at + 1];
            at += 2;
        } else {
            at = size;
        }
        length = std::min(length, size - at);
        input.Packs.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    input.Packs.emplace_back(reinterpret_cast<const char*>(data + at), size - at);
    return input;
}

// The inverse of SplitMergeInput, for seeds; packs but the last must be
// shorter than 64 KiB.
inline std::string JoinMergeInput(const MergeInput& input)
{
    const size_t count = input.Packs.size();
    std::string bytes(1, static_cast<char>((count - 1) + 3 * (input.OutputExists ? 1 : 0) +
                                           6 * (input.FirstTwice ? 1 : 0) +
                                           12 * (input.OutputIsFirst ? 1 : 0)));
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 < count) {
            bytes += static_cast<char>(input.Packs[i].size() >> 8);
            bytes += static_cast<char>(input.Packs[i].size() & 0xFF);
        }
        bytes += input.Packs[i];
    }
    return bytes;
}

} // namespace trackmint::fuzz

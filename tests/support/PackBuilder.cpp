/*
 * Makes pack files and folders for tests. BuildPack lays out three big-endian level counts, then
 * for each track a big-endian data offset and a zero-terminated name, followed by all data blocks
 * in the same order. The file helpers move raw bytes to and from disk, and FolderFiles snapshots a
 * whole tree. TempFolder creates a randomly named folder under the system temp directory and
 * deletes it on destruction.
 */
#include "tests/support/PackBuilder.h"

#include "runtime/Utf16.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace trackmint::testing {

// Most significant byte first: 258 gives bytes 00 00 01 02. Negative values keep their
// two's-complement bits.
std::string Int32BE(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
            static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

std::string BuildPack(const PackContent& packContent)
{
    // Each offset needs the final header length, so it is summed first: 12 for three 4-byte level
    // counts, plus 4 offset bytes, the name and a terminator per track. PackB gives 12 + 6 + 6 =
    // 24, so x's data starts at 24 and w's at 28.
    int64_t headerLength = 12;
    for (const auto& tracks : packContent)
        for (const TrackContent& track : tracks)
            headerLength += 5 + static_cast<int64_t>(track.name.size());

    std::string header;
    std::string data;
    for (const auto& tracks : packContent) {
        header += Int32BE(static_cast<int32_t>(tracks.size()));
        for (const TrackContent& track : tracks) {
            header +=
                Int32BE(static_cast<int32_t>(headerLength + static_cast<int64_t>(data.size())));
            header += track.name;
            header += '\0';
            data += track.data;
        }
    }
    return header + data;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // trunc replaces any earlier content. The stream is checked once after the write, which
    // catches a failed open as well as a failed write.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    // Reads the whole file as raw bytes; binary mode keeps line ends unchanged.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    // Paths are UTF-8 here; the system's wide ones on Windows.
#ifdef _WIN32
    const std::filesystem::path root(Widen(folder));
    const auto text = [](const std::filesystem::path& path) {
        return Narrow(path.generic_wstring());
    };
#else
    const std::filesystem::path root(folder);
    const auto text = [](const std::filesystem::path& path) { return path.generic_string(); };
#endif
    std::map<std::string, std::string> files;
    // Only regular files are kept, keyed by their path relative to folder with '/' separators;
    // directories contribute only through their contents.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[text(std::filesystem::relative(entry.path(), root))] =
                ReadFileBytes(text(entry.path()));
    return files;
}

TempFolder::TempFolder()
{
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so up to 100 random names are
    // tried before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("trackmint-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    // Every call takes an error_code, so cleanup never throws from the destructor, and a folder it
    // cannot restore is simply left behind.
    std::error_code ignored;
    // Tests make folders unreadable on purpose; give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    // Runs after permissions are restored, so unreadable folders made by tests can be emptied.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::File(const std::string& name) const
{
    return (std::filesystem::path(m_path) / name).string();
}

} // namespace trackmint::testing

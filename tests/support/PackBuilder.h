#pragma once

// Builds track packs for tests and benchmarks, so that no binary fixture is
// kept in the tree.

#include "format/PackHeader.h"
#include "format/TrackLevel.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace trackmint::testing {

struct TrackContent
{
    std::string name;
    std::string data;
};

using PackContent = PerLevel<std::vector<TrackContent>>;

// The pack as Trackmint writes it: data blocks right after the header, in
// order, so every offset is the header length plus the blocks before it.
std::string BuildPack(const PackContent& packContent);

// The tracks of several packs in merge order: every easy one, then medium,
// then hard.
inline PackContent Combine(const std::vector<PackContent>& packs)
{
    PackContent all;
    for (const PackContent& pack : packs)
        for (size_t level = 0; level < all.size(); ++level)
            all[level].insert(all[level].end(), pack[level].begin(), pack[level].end());
    return all;
}

// A header's entries per level, copied out so that tests can compare them.
inline PerLevel<std::vector<TrackEntry>> EntriesOf(const PackHeader& header)
{
    PerLevel<std::vector<TrackEntry>> entries;
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < header.EntryCount(level); ++i) {
            const TrackEntryView entry = header.Entry(level, i);
            entries[LevelIndex(level)].push_back({entry.Offset, std::string(entry.Name)});
        }
    return entries;
}

// Raw big-endian bytes, for hand-made damaged headers.
std::string Int32BE(int32_t value);

void WriteFileBytes(const std::string& path, const std::string& bytes);

// path with the system's own separators, as a path read back from a file
// that keeps it in another form is given.
inline std::string NativePath(std::string path)
{
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}
std::string ReadFileBytes(const std::string& path);
// Every file under folder, by its path within it ('/' between folders),
// with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder);

// A fresh folder that is removed with everything in it at the end of scope.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const;

private:
    std::string m_path;
};

} // namespace trackmint::testing

#include "merge/Merge.h"

#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "runtime/FileLock.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/Permissions.h"
#include "state/CollectionState.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>

namespace trackmint {

namespace {

// A pack opened for splitting, with every block's extent already checked, so
// that a damaged pack fails before any of its blocks is copied.
struct OpenedPack
{
    InputFile File;
    PackHeader Header;
    PerLevel<std::vector<BlockExtent>> Extents;
};

OpenedPack OpenPack(const std::string& path)
{
    InputFile file(path);
    PackHeader header = ReadPackHeader(file);
    const int64_t size = file.Size();
    PerLevel<std::vector<BlockExtent>> extents = DataExtents(header, size);
    for (const std::vector<BlockExtent>& level : extents)
        for (const BlockExtent& extent : level)
            if (!extent.IsValid(size))
                throw IoError(IoCode::ReadBeyondEnd, path);
    return OpenedPack{std::move(file), std::move(header), std::move(extents)};
}

// Reads every header once before anything is copied: a damaged or missing
// pack, or a merge too large for the format, then fails before a single work
// file is written, and the number of tracks is known for the progress.
int64_t SurveyPacks(const std::vector<std::string>& packs, const std::string& outputPath)
{
    int64_t tracks = 0;
    int64_t length = 12;
    for (const std::string& path : packs) {
        OpenedPack pack = OpenPack(path);
        for (TrackLevel level : TrackLevels) {
            const std::vector<TrackEntry>& entries = pack.Header.EntriesOf(level);
            for (size_t i = 0; i < entries.size(); ++i) {
                length += 5 + static_cast<int64_t>(entries[i].Name.size()) +
                          pack.Extents[LevelIndex(level)][i].Size();
                if (length > LargestPackLength)
                    throw IoError(IoCode::PackTooLarge, outputPath);
            }
            tracks += static_cast<int64_t>(entries.size());
        }
        pack.File.Close();
    }
    return tracks;
}

std::string FileNamePart(const std::string& path)
{
#ifdef _WIN32
    const size_t cut = path.find_last_of("\\/");
#else
    const size_t cut = path.find_last_of('/');
#endif
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A pending file is named ".NAME." + 16 hex digits + ".tmp" after its target.
constexpr size_t PendingSuffixLength = 16;

std::string PendingPrefix(const std::string& targetName)
{
    return "." + targetName + ".";
}

bool IsPendingFileOf(const std::string& entry, const std::string& targetName)
{
    const std::string prefix = PendingPrefix(targetName);
    if (entry.size() != prefix.size() + PendingSuffixLength + 4 || !entry.starts_with(prefix) ||
        !entry.ends_with(".tmp"))
        return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end() - 4,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A merge killed while it writes cannot remove its pending file. Every
// writer holds a kernel lock on its own until it is gone, so a pending file
// whose lock can be taken has no writer left and is deleted; a locked one
// belongs to a merge still running. Only clean-up: whatever fails here is let
// go, and the merge goes on.
void RemoveAbandonedPendingFiles(const std::string& target)
{
    const std::string folder = ParentFolder(target);
    const std::string name = FileNamePart(target);
    std::vector<std::string> entries;
    try {
        entries = FolderEntries(folder);
    } catch (const IoError&) {
        return;
    }
    for (const std::string& entry : entries) {
        if (!IsPendingFileOf(entry, name))
            continue;
        try {
            DeleteFileIfUnlocked(JoinPath(folder, entry));
        } catch (const IoError&) {
        }
    }
}

// A new file beside target that takes target's place only when Replace() is
// called; otherwise it is removed when the object goes. It stays locked for
// as long as it is open, so that no other merge takes it for abandoned.
class PendingFile
{
public:
    explicit PendingFile(std::string target) : m_target(std::move(target))
    {
        const std::string folder = ParentFolder(m_target);
        const std::string prefix = PendingPrefix(FileNamePart(m_target));
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, "%08x%08x", static_cast<unsigned>(random()),
                          static_cast<unsigned>(random()));
            m_path = JoinPath(folder, prefix + suffix + ".tmp");
            try {
                m_file.emplace(m_path, OutputFile::Mode::CreateNew);
            } catch (const IoError& error) {
                if (attempt < 8 && FileExists(m_path))
                    continue; // the name is taken: draw another
                throw IoError(error.Code(), error.Text(), m_target);
            }
            if (Lock() || attempt >= 8)
                return;
            // Another merge's clean-up opened the file between its creation
            // and this lock, and deletes it: draw another name.
            m_file.reset();
        }
    }

    ~PendingFile()
    {
        if (m_replaced)
            return;
        m_file.reset(); // release the handle first: Windows deletes no open file
        DeleteFileQuietly(m_path);
    }

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    OutputFile& File() { return *m_file; }
    const std::string& Path() const { return m_path; }

    // Close File() first.
    void Replace()
    {
        RenameFile(m_path, m_target);
        m_replaced = true;
        // The new pack is on the disk already; this makes its rename survive a
        // power cut too. The output is replaced by now, so a failure here must
        // not report a merge that left it as it was: it is let go.
        try {
            SyncFolder(ParentFolder(m_target));
        } catch (const IoError&) {
        }
    }

private:
    // False when another holds the lock. A file system that cannot lock is
    // written unlocked: a clean-up there cannot take the lock either, and so
    // never deletes the file.
    bool Lock()
    {
        try {
            return TryLockOpenFile(m_file->Handle(), m_path);
        } catch (const IoError&) {
            return true;
        }
    }

    std::string m_target;
    std::string m_path;
    std::optional<OutputFile> m_file;
    bool m_replaced = false;
};

void DeleteWorkFiles(const ExtractedTracks& tracks, const WorkFolders& folders)
{
    for (TrackLevel level : TrackLevels) {
        const size_t count = tracks.Sizes[LevelIndex(level)].size();
        for (size_t n = 1; n <= count; ++n)
            DeleteFileQuietly(folders.WorkFile(level, static_cast<int64_t>(n)));
    }
}

} // namespace

int64_t ExtractedTracks::Count() const
{
    int64_t count = 0;
    for (const std::vector<int64_t>& sizes : Sizes)
        count += static_cast<int64_t>(sizes.size());
    return count;
}

ExtractedTracks ExtractTracks(const std::vector<std::string>& packs, const WorkFolders& folders,
                              CollectionState& state, const TrackCopied& copied)
{
    ExtractedTracks tracks;
    for (TrackLevel level : TrackLevels)
        state.Names(level).clear();
    for (const std::string& path : packs) {
        OpenedPack pack = OpenPack(path);
        for (TrackLevel level : TrackLevels) {
            const std::vector<TrackEntry>& entries = pack.Header.EntriesOf(level);
            const std::vector<BlockExtent>& extents = pack.Extents[LevelIndex(level)];
            std::vector<std::string>& names = state.Names(level);
            std::vector<int64_t>& sizes = tracks.Sizes[LevelIndex(level)];
            for (size_t i = 0; i < entries.size(); ++i) {
                const int64_t number = static_cast<int64_t>(sizes.size()) + 1;
                OutputFile work(folders.WorkFile(level, number));
                CopyRange(pack.File, extents[i].Begin, extents[i].Size(), work);
                work.Close();
                names.push_back(entries[i].Name);
                sizes.push_back(extents[i].Size());
                if (copied)
                    copied();
            }
        }
        pack.File.Close();
    }
    return tracks;
}

MergedLayout::MergedLayout(const CollectionState& state, const ExtractedTracks& tracks)
{
    int64_t headerLength = 12;
    for (TrackLevel level : TrackLevels) {
        const std::vector<std::string>& names = state.Names(level);
        if (names.size() != tracks.Sizes[LevelIndex(level)].size())
            throw std::invalid_argument("the names and work files of a merge disagree");
        for (const std::string& name : names)
            headerLength += 5 + static_cast<int64_t>(name.size());
    }
    if (headerLength > LargestPackLength)
        throw IoError(IoCode::PackTooLarge, state.OutputPath);

    // Each offset is the header plus every block before it, kept as a running
    // sum rather than measured again for every track.
    int64_t position = headerLength;
    for (TrackLevel level : TrackLevels) {
        const std::vector<int64_t>& sizes = tracks.Sizes[LevelIndex(level)];
        std::vector<int32_t>& offsets = m_offsets[LevelIndex(level)];
        offsets.reserve(sizes.size());
        for (int64_t size : sizes) {
            offsets.push_back(static_cast<int32_t>(position));
            position += size;
            if (position > LargestPackLength)
                throw IoError(IoCode::PackTooLarge, state.OutputPath);
        }
    }
    m_headerLength = headerLength;
    m_length = position;
}

int32_t MergedLayout::TrackDataOffset(TrackLevel level, size_t number) const
{
    return m_offsets[LevelIndex(level)].at(number - 1);
}

void WriteMergedPack(const ExtractedTracks& tracks, const WorkFolders& folders,
                     const CollectionState& state, const TrackCopied& copied)
{
    const MergedLayout layout(state, tracks);
    const std::string& output = state.OutputPath;
    const std::optional<uint32_t> permissions = FilePermissions(output);

    RemoveAbandonedPendingFiles(output);
    PendingFile pending(output);
    try {
        OutputFile& pack = pending.File();
        if (permissions)
            SetFilePermissions(pack, *permissions); // a replaced pack keeps its mode
        for (TrackLevel level : TrackLevels) {
            const std::vector<std::string>& names = state.Names(level);
            WriteInt32BE(pack, static_cast<int32_t>(names.size()));
            for (size_t n = 1; n <= names.size(); ++n) {
                WriteInt32BE(pack, layout.TrackDataOffset(level, n));
                const std::string& name = names[n - 1];
                pack.Write(reinterpret_cast<const std::byte*>(name.data()), name.size());
                pack.WriteByte(0);
            }
        }
        for (TrackLevel level : TrackLevels) {
            const std::vector<int64_t>& sizes = tracks.Sizes[LevelIndex(level)];
            for (size_t n = 1; n <= sizes.size(); ++n) {
                InputFile work(folders.WorkFile(level, static_cast<int64_t>(n)));
                CopyRange(work, 0, sizes[n - 1], pack);
                work.Close();
                if (copied)
                    copied();
            }
        }
        pack.Sync();
        pack.Close();
    } catch (const IoError& error) {
        // The user knows the output by its own name, not by the pending one.
        if (error.Path() != pending.Path())
            throw;
        throw IoError(error.Code(), error.Text(), output);
    }
    pending.Replace();
    DeleteWorkFiles(tracks, folders);
}

void BuildMergedPack(const std::vector<std::string>& packs, const WorkFolders& folders,
                     CollectionState& state, const MergeProgress& progress, std::stop_token stop)
{
    // Prepared again here: a long-running program may find its folders
    // removed by a cleaner of the temporary directory, or opened to others.
    PrepareWorkFolders(folders);
    const std::optional<FileLock> lock = FileLock::TryLock(folders.LockFile());
    if (!lock)
        throw IoError(IoCode::MergeBusy, folders.WorkRoot);

    const int64_t expected = SurveyPacks(packs, state.OutputPath);
    int64_t copies = 0;
    const auto report = [&] {
        if (!progress)
            return;
        const int64_t done = copies / 2;
        progress(done, std::max(expected, done));
    };
    const TrackCopied copied = [&] {
        if (stop.stop_requested())
            throw MergeStopped();
        ++copies;
        report();
    };
    report();

    const ExtractedTracks tracks = ExtractTracks(packs, folders, state, copied);
    WriteMergedPack(tracks, folders, state, copied);
}

} // namespace trackmint

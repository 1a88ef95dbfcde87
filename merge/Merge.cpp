#include "merge/Merge.h"

#include "merge/TrackChoice.h"
#include "runtime/FileLock.h"
#include "runtime/Folders.h"
#include "runtime/OutputPath.h"
#include "runtime/Permissions.h"
#include "state/CollectionState.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <random>

namespace trackmint {

// A plan costs a few bytes per track beside the names its packs' headers hold.
static_assert(sizeof(PlannedTrack) <= 28);

namespace {

std::string FileNamePart(const std::string& path)
{
#ifdef _WIN32
    const size_t cut = path.find_last_of("\\/");
#else
    const size_t cut = path.find_last_of('/');
#endif
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A pending file is named "." + NAME + "." + 16 hex digits + ".tmp" after its
// target, NAME cut short where the whole would pass the 255 bytes that file
// systems allow a name.
constexpr size_t PendingSuffixLength = 16;
constexpr size_t LongestFileName = 255;
constexpr size_t PendingExtraLength = 1 + 1 + PendingSuffixLength + 4;

std::string PendingPrefix(const std::string& targetName)
{
    size_t keep = std::min(targetName.size(), LongestFileName - PendingExtraLength);
    // Never inside a UTF-8 sequence: Windows takes names as UTF-8.
    while (keep > 0 && keep < targetName.size() &&
           (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    std::string prefix = ".";
    prefix.append(targetName, 0, keep);
    prefix += '.';
    return prefix;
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
// of the user's whose lock can be taken has no writer left and is deleted; a
// locked one belongs to a merge still running. Only clean-up: whatever fails
// here is let go, and the merge goes on.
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
// called; otherwise it is removed when the object goes. It stays locked until
// it has replaced target, so that no other merge takes it for abandoned.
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
                m_file.emplace(m_path, OutputFile::Mode::CreateNewPrivate);
            } catch (const IoError& error) {
                if (attempt < 8 && FileExists(m_path))
                    continue; // the name is taken: draw another
                throw IoError(error.Code(), error.Text(), m_target);
            }
            bool held;
            try {
                held = LockedAndStillHere();
            } catch (const IoError& error) {
                m_file.reset(); // no destructor runs for a constructor that throws
                DeleteFileQuietly(m_path);
                throw IoError(error.Code(), error.Text(), m_target);
            }
            if (held || attempt >= 8)
                return;
            // Another merge's clean-up opened the file between its creation
            // and this lock, and deletes it or has: draw another name.
            m_file.reset();
            DeleteFileQuietly(m_path);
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

    // Puts the complete file on the disk and in target's place, with
    // permissions (when given) set through the handle just before. beforeRename
    // is the last chance to back out: whatever it throws leaves target as it
    // was.
    void Replace(std::optional<uint32_t> permissions, const std::function<void()>& beforeRename)
    {
        m_file->Sync();
        if (beforeRename)
            beforeRename();
        if (permissions)
            SetFilePermissions(*m_file, *permissions);
#ifdef _WIN32
        // Windows renames no file that is open without sharing.
        m_file->Close();
        RenameFile(m_path, m_target);
        m_replaced = true;
#else
        // Renamed while still open and locked: no clean-up can take it first.
        RenameFile(m_path, m_target);
        m_replaced = true;
        // The data are on the disk already; a failing close cannot lose them.
        try {
            m_file->Close();
        } catch (const IoError&) {
        }
#endif
        // This makes the rename survive a power cut too. The output is
        // replaced by now, so a failure here must not report a merge that left
        // it as it was: it is let go.
        try {
            SyncFolder(ParentFolder(m_target));
        } catch (const IoError&) {
        }
    }

private:
    // False when another holds the lock or the file is no longer at its
    // path. A file system that cannot lock is written unlocked: a clean-up
    // there cannot take the lock either, and so never deletes the file.
    bool LockedAndStillHere()
    {
        try {
            if (!TryLockOpenFile(m_file->Handle(), m_path))
                return false;
        } catch (const IoError&) {
        }
        return IsStillAt(m_file->Handle(), m_path);
    }

    std::string m_target;
    std::string m_path;
    std::optional<OutputFile> m_file;
    bool m_replaced = false;
};

std::string TrackText(TrackLevel level, uint32_t index)
{
    return std::string(LevelName(level)) + " track " + std::to_string(uint64_t{index} + 1);
}

PlannedPack ReadPlannedPack(const std::string& path, int64_t& headerLength)
{
    InputFile file(path);
    // Taken first: a change while the header is read shows as a new stamp.
    const FileStamp stamp = file.Stamp();
    PackHeader header = ReadPackHeader(file);
    headerLength = file.Position();
    if (file.Stamp() != stamp)
        throw IoError(IoCode::PackChanged, path);
    file.Close();
    return PlannedPack{path, std::move(header), stamp};
}

void WriteMergedHeader(const MergePlan& plan, OutputFile& pack)
{
    PerLevel<size_t> counts{};
    for (TrackLevel level : TrackLevels)
        counts[LevelIndex(level)] = plan.Tracks[LevelIndex(level)].size();
    WritePackHeader(pack, counts, [&plan](TrackLevel level, size_t index) {
        const PlannedTrack& track = plan.Tracks[LevelIndex(level)][index];
        return TrackEntryView{track.Offset, plan.Name(track)};
    });
}

void ThrowIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw MergeStopped();
}

// Replaces plan.OutputPath with what write puts into a new file beside it,
// once that file is complete and synced; on any failure, or a stop, the
// output stays as it was and the new file goes.
void ReplaceOutput(const MergePlan& plan, const std::stop_token& stop,
                   const std::function<void(OutputFile&)>& write)
{
    // Resolved once: a link is written through, never replaced, and nothing
    // in /dev or /proc is.
    const std::string output = ResolveOutputPath(plan.OutputPath);
    if (IsOtherThanRegularFile(output))
        throw IoError(IoCode::OutputNotAFile, output);
    // A replaced pack keeps its mode, a new one gets what a create gives;
    // until just before the rename the new file is its owner's alone.
    std::optional<uint32_t> permissions = FilePermissions(output);
    if (!permissions)
        permissions = NewFilePermissions();
    // A missing folder or a full disk at the output fails here, before
    // anything is copied.
    RemoveAbandonedPendingFiles(output);
    PendingFile pending(output);
    try {
        write(pending.File());
        // A stop asked for while the new pack was synced still counts: the
        // rename is the point of no return.
        pending.Replace(permissions, [&stop] { ThrowIfStopped(stop); });
    } catch (const IoError& error) {
        // The user knows the output by its own name, not by the pending one.
        if (error.Path() != pending.Path())
            throw;
        throw IoError(error.Code(), error.Text(), output);
    }
}

// Raises "Pack changed while it was being merged" in place of an error of
// the open pack itself when the pack is no longer as planned: a pack cut
// short under a copy says so, not "Read beyond end of file".
[[noreturn]] void RethrowForPack(const PlannedPack& pack, const InputFile& file)
{
    try {
        throw;
    } catch (const IoError& error) {
        if (file.IsOpen() && error.Path() == pack.Path && error.Code() != IoCode::PackChanged)
            pack.CheckUnchanged(file);
        throw;
    }
}

// Copies the blocks of tracks[first, end), all of one pack, to the end of
// out, and tells landed how many more are whole in out as they land.
void CopyRun(const MergePlan& plan, const std::vector<PlannedTrack>& tracks, size_t first,
             size_t end, OutputFile& out, const std::stop_token& stop,
             const std::function<void(size_t)>& landed)
{
    const PlannedPack& pack = plan.Packs[tracks[first].Pack];
    // Opened only for its run, and closed before the next: Windows replaces
    // no file that is open, and the output may be one of the packs.
    InputFile file = pack.Open();
    try {
        for (size_t next = first; next < end;) {
            // Blocks that lie next to each other in the pack go in one copy,
            // as they do in the merged pack; an empty block joins any.
            const int64_t begin = tracks[next].SourceBegin;
            int64_t length = tracks[next].Size;
            size_t last = next + 1;
            for (; last < end; ++last) {
                if (tracks[last].Size != 0 && tracks[last].SourceBegin != begin + length)
                    break;
                length += tracks[last].Size;
            }
            const int64_t start = out.Position();
            size_t counted = next;
            const auto countLanded = [&](size_t upTo) {
                const int64_t copied = out.Position() - start;
                size_t now = counted;
                while (now < upTo &&
                       int64_t{tracks[now].Offset} + tracks[now].Size - tracks[next].Offset <=
                           copied)
                    ++now;
                if (now != counted) {
                    landed(now - counted);
                    counted = now;
                }
            };
            CopyRange(file, begin, length, out, [&] {
                ThrowIfStopped(stop);
                countLanded(last);
                out.StartWriteback();
            });
            out.StartWriteback();
            // Whatever the arithmetic above says, the copy is whole now.
            if (counted != last)
                landed(last - counted);
            next = last;
            ThrowIfStopped(stop);
        }
        pack.CheckUnchanged(file);
        file.Close();
    } catch (const IoError&) {
        RethrowForPack(pack, file);
    }
}

// Lays the tracks of a plan out in the merged pack: the header, then the
// blocks in order without gaps. Offsets past 2 GiB are left for CheckPlan to
// refuse.
void LayOut(MergePlan& plan)
{
    int64_t headerLength = EmptyPackHeaderLength;
    for (const std::vector<PlannedTrack>& tracks : plan.Tracks)
        for (const PlannedTrack& track : tracks)
            headerLength += HeaderEntryLength(plan.Name(track).size());
    int64_t position = headerLength;
    for (std::vector<PlannedTrack>& tracks : plan.Tracks)
        for (PlannedTrack& track : tracks) {
            track.Offset = static_cast<int32_t>(std::min(position, LargestPackLength));
            position += track.Size;
        }
    plan.HeaderLength = headerLength;
    plan.Length = position;
}

} // namespace

InputFile PlannedPack::Open() const
{
    InputFile file(Path);
    CheckUnchanged(file);
    return file;
}

void PlannedPack::CheckUnchanged(const InputFile& file) const
{
    if (file.Stamp() != Stamp)
        throw IoError(IoCode::PackChanged, Path);
}

std::string_view MergePlan::Name(const PlannedTrack& track) const
{
    if (track.NewName != 0)
        return NewNames[track.NewName - 1];
    return Packs[track.Pack].Header.Entry(track.Level, track.Index).Name;
}

int64_t MergePlan::TrackCount() const
{
    int64_t count = 0;
    for (const std::vector<PlannedTrack>& tracks : Tracks)
        count += static_cast<int64_t>(tracks.size());
    return count;
}

MergePlan PlanMerge(const std::vector<std::string>& packs, const std::string& outputPath)
{
    MergePlan plan;
    plan.OutputPath = outputPath;
    plan.Packs.reserve(packs.size());
    for (const std::string& path : packs) {
        try {
            int64_t headerLength = 0;
            PlannedPack pack = ReadPlannedPack(path, headerLength);
            const uint32_t number = static_cast<uint32_t>(plan.Packs.size());
            const int64_t fileSize = pack.Stamp.Size;
            for (TrackLevel level : TrackLevels) {
                for (size_t i = 0; i < pack.Header.EntryCount(level); ++i) {
                    const BlockExtent extent = pack.Header.Extent(level, i, fileSize);
                    PlannedTrack track{number, static_cast<uint32_t>(i), 0, 0, 0, level};
                    if (!extent.IsValid(fileSize))
                        track.Flaw = TrackFlaw::LeavesFile;
                    else if (extent.Begin < headerLength)
                        track.Flaw = TrackFlaw::InHeader;
                    else if (extent.Size() > LargestPackLength)
                        track.Flaw = TrackFlaw::TooLarge;
                    else {
                        track.SourceBegin = static_cast<int32_t>(extent.Begin);
                        track.Size = static_cast<int32_t>(extent.Size());
                    }
                    plan.Tracks[LevelIndex(level)].push_back(track);
                }
            }
            plan.Packs.push_back(std::move(pack));
        } catch (const std::bad_alloc&) {
            // The pack whose reading ran out is the one to name.
            throw IoError(IoCode::OutOfMemory, path);
        }
    }
    LayOut(plan);
    return plan;
}

void KeepTracks(MergePlan& plan, const std::function<bool(const PlannedTrack&)>& keep)
{
    for (std::vector<PlannedTrack>& tracks : plan.Tracks)
        std::erase_if(tracks, [&keep](const PlannedTrack& track) { return !keep(track); });
    LayOut(plan);
}

void CheckFlaws(const MergePlan& plan)
{
    for (const std::vector<PlannedTrack>& tracks : plan.Tracks)
        for (const PlannedTrack& track : tracks) {
            const std::string& path = plan.Packs[track.Pack].Path;
            const std::string which = " (" + TrackText(track.Level, track.Index) + ")";
            switch (track.Flaw) {
            case TrackFlaw::None:
                break;
            case TrackFlaw::LeavesFile:
                throw IoError(IoCode::ReadBeyondEnd, std::string(IoText::ReadBeyondEnd) + which,
                              path);
            case TrackFlaw::InHeader:
                throw IoError(IoCode::BlockInHeader, std::string(IoText::BlockInHeader) + which,
                              path);
            case TrackFlaw::TooLarge:
                throw IoError(IoCode::PackTooLarge, plan.OutputPath);
            }
        }
}

void CheckPlan(const MergePlan& plan)
{
    CheckFlaws(plan);
    if (plan.HeaderLength > LargestPackLength || plan.Length > LargestPackLength)
        throw IoError(IoCode::PackTooLarge, plan.OutputPath);
}

void ExtractTracks(const MergePlan& plan, WorkFiles& work, const TrackCopied& copied,
                   const std::function<void()>& betweenPieces)
{
    // The work files of a level are numbered in merged order, so each turn
    // takes the pack with the lowest place among the tracks next in line and
    // copies, level by level, its tracks that come next. When every level is
    // in list order, as without an arrangement, that is pack by pack, each
    // opened once and read front to back.
    PerLevel<size_t> next{};
    for (;;) {
        std::optional<uint32_t> lowest;
        for (TrackLevel level : TrackLevels) {
            const std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
            const size_t i = next[LevelIndex(level)];
            if (i < tracks.size() && (!lowest || tracks[i].Pack < *lowest))
                lowest = tracks[i].Pack;
        }
        if (!lowest)
            break;
        const uint32_t number = *lowest;
        const PlannedPack& pack = plan.Packs[number];
        // Opened only for its turn, and closed before the next: Windows
        // replaces no file that is open, and the output may be one of the packs.
        InputFile file = pack.Open();
        try {
            for (TrackLevel level : TrackLevels) {
                const std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
                size_t& i = next[LevelIndex(level)];
                for (; i < tracks.size() && tracks[i].Pack == number; ++i) {
                    OutputFile out = work.CreateNext(level);
                    CopyRange(file, tracks[i].SourceBegin, tracks[i].Size, out, betweenPieces);
                    out.Close();
                    if (copied)
                        copied();
                }
            }
            pack.CheckUnchanged(file);
            file.Close();
        } catch (const IoError&) {
            RethrowForPack(pack, file);
        }
    }
}

void WriteMergedPack(const MergePlan& plan, WorkFiles& work, OutputFile& pack,
                     const TrackCopied& copied, const std::function<void()>& betweenPieces)
{
    WriteMergedHeader(plan, pack);
    for (TrackLevel level : TrackLevels) {
        const std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
        for (size_t n = 1; n <= tracks.size(); ++n) {
            const int64_t number = static_cast<int64_t>(n);
            InputFile file = work.Open(level, number);
            CopyRange(file, 0, tracks[n - 1].Size, pack, betweenPieces);
            file.Close();
            work.DeleteUpTo(level, number);
            if (copied)
                copied();
        }
    }
}

void CopyMergedPack(const MergePlan& plan, OutputFile& pack, const MergeProgress& progress,
                    const std::stop_token& stop)
{
    const int64_t total = plan.TrackCount();
    int64_t done = 0;
    // One report per track, as the bar has always moved, also for the
    // tracks of one copy.
    const auto landed = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            ++done;
            if (progress)
                progress(done, total);
        }
    };
    if (progress)
        progress(0, total);
    ThrowIfStopped(stop);
    WriteMergedHeader(plan, pack);
    for (const std::vector<PlannedTrack>& tracks : plan.Tracks)
        for (size_t first = 0; first < tracks.size();) {
            size_t end = first + 1;
            while (end < tracks.size() && tracks[end].Pack == tracks[first].Pack)
                ++end;
            CopyRun(plan, tracks, first, end, pack, stop, landed);
            first = end;
        }
}

void RunMergePlan(const MergePlan& plan, const MergeProgress& progress, std::stop_token stop)
{
    CheckPlan(plan);
    ThrowIfStopped(stop);
    ReplaceOutput(plan, stop,
                  [&](OutputFile& pack) { CopyMergedPack(plan, pack, progress, stop); });
}

void RunMergePlan(const MergePlan& plan, const WorkFolders& /*folders*/,
                  const MergeProgress& progress, std::stop_token stop, const LockWait& /*wait*/)
{
    RunMergePlan(plan, progress, std::move(stop));
}

void RunWorkFileMerge(const MergePlan& plan, const WorkFolders& folders,
                      const MergeProgress& progress, std::stop_token stop, const LockWait& wait)
{
    CheckPlan(plan);
    // Opened again here: a long-running program may find its folders removed
    // by a cleaner of the temporary directory, or opened to others.
    const OpenWorkFolders open = OpenWorkFoldersOf(folders);
    const std::optional<FileLock> lock =
        wait.Wait ? FileLock::WaitLockIn(open.Root, "lock", stop, wait.Waiting)
                  : FileLock::TryLockIn(open.Root, "lock");
    if (!lock && wait.Wait)
        throw MergeStopped(); // stopped while it waited
    if (!lock)
        throw IoError(IoCode::MergeBusy, folders.WorkRoot);
    RemoveLeftoverWorkFiles(open);

    ReplaceOutput(plan, stop, [&](OutputFile& pack) {
        const int64_t total = plan.TrackCount();
        int64_t copies = 0;
        const auto report = [&] {
            if (progress)
                progress(copies / 2, total);
        };
        const auto checkStop = [&stop] { ThrowIfStopped(stop); };
        const TrackCopied copied = [&] {
            checkStop();
            ++copies;
            report();
        };
        report();
        checkStop();
        WorkFiles work(open);
        ExtractTracks(plan, work, copied, checkStop);
        WriteMergedPack(plan, work, pack, copied, checkStop);
    });
}

void WritePackFile(const std::string& output, const PackWriter& write, std::stop_token stop)
{
    // Resolved once, as a merge resolves its output.
    const std::string resolved = ResolveOutputPath(output);
    if (IsOtherThanRegularFile(resolved))
        throw IoError(IoCode::OutputNotAFile, resolved);
    std::optional<uint32_t> permissions = FilePermissions(resolved);
    if (!permissions)
        permissions = NewFilePermissions();
    RemoveAbandonedPendingFiles(resolved);
    PendingFile pending(resolved);
    const auto checkStop = [&stop] {
        if (stop.stop_requested())
            throw MergeStopped();
    };
    try {
        checkStop();
        write(pending.File(), checkStop);
        pending.Replace(permissions, checkStop);
    } catch (const IoError& error) {
        if (error.Path() != pending.Path())
            throw;
        throw IoError(error.Code(), error.Text(), resolved);
    }
}

void BuildMergedPack(const std::vector<std::string>& packs, const WorkFolders& /*folders*/,
                     CollectionState& state, const MergeProgress& progress, std::stop_token stop,
                     const TrackChoice& choice, const LockWait& /*wait*/)
{
    MergePlan plan = PlanMerge(packs, state.OutputPath);
    ChooseTracks(plan, choice);
    RunMergePlan(plan, progress, std::move(stop));
}

} // namespace trackmint

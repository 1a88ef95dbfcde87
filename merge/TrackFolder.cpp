/*
 * Converts between a pack and a folder of track files, in both directions. ExtractPack plans a
 * merge of the one pack, filters and checks the plan, then copies each planned block into a file
 * of its level's folder and writes the manifest last; ExtractUndo records each step beforehand, so
 * any exception or stop removes what was written. CreatePack reads the manifest, or failing that
 * lists the level folders (BareTracks). It fixes every offset and checks the size bound, then lets
 * WritePackFile write the header and copy each file, comparing file stamps around every copy.
 * Names pass between bytes and text through a CodePage, either named or detected from the pack's
 * own names.
 */
#include "merge/TrackFolder.h"

#include "format/PackFolder.h"
#include "format/PackHeader.h"
#include "merge/Manifest.h"
#include "runtime/ByteFile.h"
#include "runtime/CodePage.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/TreeFolder.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <optional>

namespace trackmint {

namespace {

// The most a name takes of a file name, in bytes: with the number and
// ".track" the whole stays well within the 255 bytes of Linux and the 255
// UTF-16 units of Windows, and leaves room in the 260 of a Windows path.
constexpr size_t LongestNamePart = 120;

// Decodes one UTF-8 sequence of the given length, as found by Utf8SequenceLength; the lead byte
// keeps its low 7-length bits (mask 0x3F shifted right by length-1). For "é", C3 A9 with length 2:
// 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
char32_t CodePointAt(std::string_view text, size_t at, size_t length)
{
    // Read as unsigned so bytes 0x80 to 0xFF mask and shift without sign extension.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    if (length == 1)
        return byte(0);
    char32_t c = byte(0) & (0x3Fu >> (length - 1));
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (byte(i) & 0x3Fu);
    return c;
}

// What no file name may hold on one of the systems, or what would make it
// read other than it is: control characters, the characters Windows forbids
// and the marks that turn text around.
bool IsUnsafeInFileName(char32_t c)
{
    constexpr std::u32string_view forbidden = U"/\\:*?\"<>|";
    // C0 controls, DEL and C1 controls, the Windows-forbidden set, LRM/RLM, the embedding and
    // override marks, and the isolate marks.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || forbidden.find(c) != std::u32string_view::npos ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Walks the text one UTF-8 sequence at a time. An invalid byte or an unsafe code point becomes one
// '_'; anything else is copied whole, so a sequence is never split. "a:b" gives "a_b".
std::string SafeFileText(std::string_view text)
{
    std::string safe;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        const bool unsafe = length == 0 || IsUnsafeInFileName(CodePointAt(text, at, length));
        // A length of 0 marks an invalid byte; stepping over just that byte gives one '_' per bad
        // byte.
        const size_t step = std::max<size_t>(length, 1);
        // Checked before appending, so the result never exceeds LongestNamePart bytes: a 3-byte
        // character arriving at 119 bytes ends the name at 119.
        if (safe.size() + (unsafe ? 1 : step) > LongestNamePart)
            break;
        if (unsafe)
            safe += '_';
        else
            safe.append(text.substr(at, step));
        at += step;
    }
    return safe;
}

bool IsAuto(std::string_view encoding)
{
    // OR-ing 0x20 lowercases ASCII letters, and only 'A' or 'a' can OR to 'a', so "AUTO" and
    // "Auto" match but nothing else of length 4 does.
    return encoding.size() == 4 && std::equal(encoding.begin(), encoding.end(), "auto",
                                              [](char c, char a) { return (c | 0x20) == a; });
}

CodePage FindPage(const std::string& name, const std::string& path)
{
    // An unknown name throws, with path given only as the error's context.
    std::optional<CodePage> page = CodePage::Find(name);
    if (!page)
        throw IoError(IoCode::System, "No such encoding: " + name, path);
    return std::move(*page);
}

CodePage PageOfNames(const std::string& encoding, const PackHeader& header, const std::string& pack)
{
    // With "auto", detection sees every entry of every level in the header, including tracks a
    // Keep filter later leaves out; an unknown detected name fails like a typed one.
    if (!IsAuto(encoding))
        return FindPage(encoding, pack);
    std::vector<std::string_view> names;
    for (TrackLevel level : TrackLevels)
        for (size_t i = 0; i < header.EntryCount(level); ++i)
            names.push_back(header.Entry(level, i).Name);
    return FindPage(std::string(CodePage::Detect(names)), pack);
}

// Removes what an extract wrote unless it is kept: the files, then the level
// folders, the manifest and the folder itself when the extract made it.
class ExtractUndo
{
public:
    // root is held by reference, so it must outlive this object. fileName must give, for each
    // (level, i), the name used when that file was written.
    ExtractUndo(const TreeFolder& root, std::string path, bool created,
                std::function<std::string(TrackLevel, size_t)> fileName)
        : m_root(root), m_path(std::move(path)), m_created(created), m_fileName(std::move(fileName))
    {
    }

    // Runs in dependency order: files first, so the level folders are empty when removed, then the
    // manifest, then the folder itself only when it was created here.
    ~ExtractUndo()
    {
        if (m_kept)
            return;
        for (TrackLevel level : TrackLevels) {
            // Levels that MakeLevel never reached are left alone.
            if (!m_levelsMade[LevelIndex(level)])
                continue;
            // When CreateFolder threw, the mark is set but no folder is held, so only the folder
            // delete is tried.
            if (const std::optional<TreeFolder>& folder = m_levels[LevelIndex(level)])
                for (size_t i = 0; i < m_files[LevelIndex(level)]; ++i)
                    folder->DeleteFileQuietly(m_fileName(level, i));
            m_root.DeleteFolderQuietly(std::string(LevelName(level)));
        }
        if (m_manifest)
            m_root.DeleteFileQuietly(std::string(ManifestFileName));
        if (m_created)
            TreeFolder::DeleteEmptyFolderQuietly(m_path);
    }

    ExtractUndo(const ExtractUndo&) = delete;
    ExtractUndo& operator=(const ExtractUndo&) = delete;

    const TreeFolder& MakeLevel(TrackLevel level)
    {
        // Marked first: a folder made and then not opened goes too.
        m_levelsMade[LevelIndex(level)] = true;
        std::optional<TreeFolder>& folder = m_levels[LevelIndex(level)];
        folder.emplace(m_root.CreateFolder(std::string(LevelName(level))));
        return *folder;
    }
    // Called just before the file is created: one that cannot be made is
    // deleted too, which removes nothing that another put there, since every
    // file is created new.
    void AboutToWrite(TrackLevel level) { ++m_files[LevelIndex(level)]; }
    void AboutToWriteManifest() { m_manifest = true; }
    void Keep() { m_kept = true; }

private:
    const TreeFolder& m_root;
    std::string m_path;
    bool m_created;
    std::function<std::string(TrackLevel, size_t)> m_fileName;
    PerLevel<bool> m_levelsMade{};
    PerLevel<std::optional<TreeFolder>> m_levels;
    PerLevel<size_t> m_files{};
    bool m_manifest = false;
    bool m_kept = false;
};

// Resolves a manifest path one '/'-separated part at a time through OpenFolder, starting at root,
// then opens the last part as a file. "easy/01 A.track" opens folder "easy", then file "01
// A.track"; a path without '/' opens straight in root.
InputFile OpenTrackFile(const TreeFolder& root, const std::string& file)
{
    std::optional<TreeFolder> folder;
    size_t begin = 0;
    for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', begin)) {
        // The next folder's handle is made from the current one before emplace replaces it,
        // because the argument exists before the call runs.
        folder.emplace((folder ? *folder : root).OpenFolder(file.substr(begin, slash - begin)));
        begin = slash + 1;
    }
    return (folder ? *folder : root).OpenFile(file.substr(begin));
}

// The tracks of a folder without a manifest.
Manifest BareTracks(const TreeFolder& root, const CodePage& page, const std::string& encoding)
{
    Manifest tracks;
    bool any = false;
    for (TrackLevel level : TrackLevels) {
        const std::string levelName(LevelName(level));
        // A missing level folder is skipped, but at least one must exist (any).
        if (root.KindOf(levelName) == EntryKind::Missing)
            continue;
        any = true;
        const TreeFolder folder = root.OpenFolder(levelName);
        std::vector<std::string> names = folder.Entries();
        // Dot-names are dropped and subfolders silently ignored. Links and other special entries
        // are handed to OpenFile, so its refusal ends the listing with its reason rather than
        // skipping them.
        std::erase_if(names, [&](const std::string& name) {
            if (name.starts_with('.'))
                return true;
            const EntryKind kind = folder.KindOf(name);
            if (kind == EntryKind::Link || kind == EntryKind::Other)
                folder.OpenFile(name); // refused, with the reason
            return kind != EntryKind::File;
        });
        // Natural order puts "2.track" before "10.track".
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
        for (const std::string& name : names) {
            // The name comes from the file name without its number and extension; nullopt means
            // the page has no bytes for some character.
            std::optional<std::string> bytes = page.EncodeDecoded(TrackNameOfFile(name));
            if (!bytes)
                throw IoError(IoCode::System,
                              "The name has a character that " + encoding + " cannot write",
                              folder.PathOf(name));
            if (bytes->find('\0') != std::string::npos)
                throw IoError(IoCode::System, std::string(TrackFolderText::NulInName),
                              folder.PathOf(name));
            // Stored as "level/name", the form OpenTrackFile splits.
            std::string file = levelName;
            file += '/';
            file += name;
            tracks[LevelIndex(level)].push_back({std::move(file), std::move(*bytes)});
        }
    }
    if (!any)
        throw IoError(IoCode::System, std::string(TrackFolderText::NoTracks), root.Path());
    return tracks;
}

Manifest TracksOf(const TreeFolder& root, const CodePage& page, const std::string& encoding)
{
    const std::string manifestName(ManifestFileName);
    // Any manifest entry at all, whatever its kind, takes precedence over listing the folders.
    if (root.KindOf(manifestName) == EntryKind::Missing)
        return BareTracks(root, page, encoding);
    InputFile file = root.OpenFile(manifestName);
    Manifest tracks = ReadManifest(file, page, encoding);
    file.Close();
    return tracks;
}

} // namespace

// The width comes from the larger of count and number, so width never falls below the digit count.
// Number 7 of 12 gives "07"; number 12 of count 9 gives width 2 and "12".
std::string TrackFileName(size_t number, size_t count, std::string_view name)
{
    std::string digits = std::to_string(number);
    const size_t width = std::to_string(std::max(count, number)).size();
    std::string fileName(width - digits.size(), '0');
    fileName += digits;
    if (!name.empty()) {
        fileName += ' ';
        fileName += SafeFileText(name);
    }
    fileName += TrackFileExtension;
    return fileName;
}

// The extension is cut at the last dot only when that dot is not first, so ".x" stays whole. Then
// come the leading digits, then one separator only if something follows. "07 Forest.track" gives
// "Forest"; "07.track" and "2048.track" give an empty name.
std::string TrackNameOfFile(std::string_view fileName)
{
    std::string_view name = fileName;
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    size_t start = 0;
    while (start < name.size() && name[start] >= '0' && name[start] <= '9')
        ++start;
    if (start > 0 && start < name.size() &&
        (name[start] == ' ' || name[start] == '-' || name[start] == '_'))
        ++start;
    return std::string(name.substr(start));
}

// On Windows both separators end the directory part; elsewhere only '/'. A pack name of over 4
// bytes loses its last 4 ("a.lvk" gives "a"), while ".lvk" alone gives ".lvk.tracks" rather than
// an empty name.
std::string DefaultTrackFolder(const std::string& pack)
{
#ifdef _WIN32
    const size_t cut = pack.find_last_of("\\/");
#else
    const size_t cut = pack.find_last_of('/');
#endif
    const std::string_view name =
        std::string_view(pack).substr(cut == std::string::npos ? 0 : cut + 1);
    if (IsPackFileName(name) && name.size() > 4)
        return pack.substr(0, pack.size() - 4);
    return pack + ".tracks";
}

void ExtractPack(const std::string& pack, const std::string& folder, const ExtractOptions& options)
{
    const auto checkStop = [&options] {
        if (options.Stop.stop_requested())
            throw MergeStopped();
    };
    // The blocks a merge of this pack alone would write.
    MergePlan plan = PlanMerge({pack}, pack);
    // Filtering before CheckFlaws lets a damaged track that was left out pass.
    if (options.Keep)
        KeepTracks(plan, [&options](const PlannedTrack& track) {
            return options.Keep(track.Level, track.Index);
        });
    CheckFlaws(plan);
    const PlannedPack& source = plan.Packs.front();
    const CodePage page = PageOfNames(options.Encoding, source.Header, pack);
    const auto nameOf = [&](const PlannedTrack& track) {
        return source.Header.Entry(track.Level, track.Index).Name;
    };
    // Numbers use the track's pack index and its level's full count, so keeping only index 6 of 12
    // still writes "07 …". ExtractUndo calls this same lambda to find files to delete.
    const auto fileName = [&](TrackLevel level, size_t i) {
        const PlannedTrack& track = plan.Tracks[LevelIndex(level)][i];
        return TrackFileName(track.Index + 1, source.Header.EntryCount(level),
                             page.Decode(nameOf(track)));
    };
    // Used twice, once for the file and once for ManifestCopy, so both get identical text: the
    // path in OpenTrackFile's form, the decoded name and the raw name bytes.
    const auto writeManifest = [&](const ManifestWriter::Sink& sink) {
        ManifestWriter writer(sink);
        for (TrackLevel level : TrackLevels) {
            writer.BeginLevel(level);
            const std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
            for (size_t i = 0; i < tracks.size(); ++i)
                writer.Track(std::string(LevelName(level)) + "/" + fileName(level, i),
                             page.Decode(nameOf(tracks[i])), nameOf(tracks[i]));
        }
        writer.End();
    };
    // A stop here comes before the folder is opened, so nothing needs undoing.
    checkStop();

    bool created = false;
    const TreeFolder root = TreeFolder::OpenEmpty(folder, created);
    // Declared after root, so it is destroyed first and its reference to root stays valid while it
    // deletes.
    ExtractUndo undo(root, folder, created, fileName);
    const int64_t total = plan.TrackCount();
    int64_t done = 0;
    if (options.Progress)
        options.Progress(done, total);
    InputFile file = source.Open();
    for (TrackLevel level : TrackLevels) {
        // Every level folder is made, even one with no tracks.
        const TreeFolder& levelFolder = undo.MakeLevel(level);
        const std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
        for (size_t i = 0; i < tracks.size(); ++i) {
            checkStop();
            // Counted before NewFile, so a file that fails half-made is still deleted.
            undo.AboutToWrite(level);
            OutputFile out = levelFolder.NewFile(fileName(level, i));
            // checkStop is also passed to CopyRange, so a stop can end a long copy part-way.
            CopyRange(file, tracks[i].SourceBegin, tracks[i].Size, out, checkStop);
            out.Close();
            if (options.Progress)
                options.Progress(++done, total);
        }
    }
    // The pack is checked once, after all copies and before the manifest.
    source.CheckUnchanged(file);
    file.Close();

    undo.AboutToWriteManifest();
    OutputFile manifest = root.NewFile(std::string(ManifestFileName));
    writeManifest([&manifest](std::string_view piece) {
        manifest.Write(reinterpret_cast<const std::byte*>(piece.data()), piece.size());
    });
    manifest.Close();
    // A stop arriving while the manifest is written still undoes everything.
    checkStop();
    // Kept only once the manifest is closed. A throw from ManifestCopy after this leaves the
    // folder in place.
    undo.Keep();
    if (options.ManifestCopy)
        writeManifest(options.ManifestCopy);
}

void CreatePack(const std::string& folder, const std::string& output, const std::string& encoding,
                const MergeProgress& progress, std::stop_token stop)
{
    const CodePage page = FindPage(encoding, folder);
    const TreeFolder root = TreeFolder::OpenNamed(folder);
    const Manifest tracks = TracksOf(root, page, encoding);

    // Every size is known, and the bound checked, before anything is written.
    PerLevel<std::vector<FileStamp>> stamps;
    // Offsets start past the whole header, whose length is known from the name sizes alone.
    int64_t length = EmptyPackHeaderLength;
    for (const std::vector<ManifestTrack>& level : tracks)
        for (const ManifestTrack& track : level)
            length += HeaderEntryLength(track.Name.size());
    PerLevel<std::vector<int32_t>> offsets;
    for (TrackLevel level : TrackLevels)
        for (const ManifestTrack& track : tracks[LevelIndex(level)]) {
            InputFile file = OpenTrackFile(root, track.File);
            // The stamp taken now fixes the size copied later and is what the file must still
            // match then.
            const FileStamp stamp = file.Stamp();
            file.Close();
            // Clamped before narrowing to int32 so the cast cannot overflow; once length passes
            // the bound the pack is refused below, so no clamped offset is ever written.
            offsets[LevelIndex(level)].push_back(
                static_cast<int32_t>(std::min(length, LargestPackLength)));
            stamps[LevelIndex(level)].push_back(stamp);
            length += stamp.Size;
        }
    if (length > LargestPackLength)
        throw IoError(IoCode::PackTooLarge, output);

    int64_t total = 0;
    for (const std::vector<ManifestTrack>& level : tracks)
        total += static_cast<int64_t>(level.size());
    WritePackFile(
        output,
        [&](OutputFile& pack, const std::function<void()>& checkStop) {
            PerLevel<size_t> counts{};
            for (TrackLevel level : TrackLevels)
                counts[LevelIndex(level)] = tracks[LevelIndex(level)].size();
            WritePackHeader(pack, counts, [&](TrackLevel level, size_t i) {
                return TrackEntryView{offsets[LevelIndex(level)][i],
                                      tracks[LevelIndex(level)][i].Name};
            });
            int64_t done = 0;
            if (progress)
                progress(done, total);
            for (TrackLevel level : TrackLevels)
                for (size_t i = 0; i < tracks[LevelIndex(level)].size(); ++i) {
                    checkStop();
                    // Each file is opened again; its stamp is compared before the copy, after it,
                    // and on a failure inside it.
                    InputFile file = OpenTrackFile(root, tracks[LevelIndex(level)][i].File);
                    const FileStamp& stamp = stamps[LevelIndex(level)][i];
                    const auto checkSame = [&] {
                        if (file.Stamp() != stamp)
                            throw IoError(IoCode::System,
                                          std::string(TrackFolderText::TrackChanged), file.Path());
                    };
                    checkSame();
                    try {
                        CopyRange(file, 0, stamp.Size, pack, checkStop);
                    } catch (const IoError& error) {
                        // Cut short under the copy: say so.
                        if (error.Path() == file.Path())
                            checkSame();
                        throw;
                    }
                    checkSame();
                    file.Close();
                    if (progress)
                        progress(++done, total);
                }
        },
        std::move(stop));
}

} // namespace trackmint

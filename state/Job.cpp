/*
 * Saves and loads job files, which are JSON documents naming the packs of a collection with their
 * paths, file stamps, per-level track counts, left-out ranges and code pages, plus the
 * leave-out-repeats flag, an optional arrangement with renames, and the output path. JobText
 * writes a Job, and SaveJob puts that text in place through a pending file. ReadJob and ParseJob
 * bound the file's size, nesting and pack count before JobReader checks every member and names
 * where a fault lies. JobOf takes a Job from a CollectionState, and LoadJobPacks then ListJob read
 * a job's packs back into one. Jobs count packs, tracks and range ends from 1, while Arrangement
 * and TrackKeep count from 0; ArrangementOf, JobArrangementOf, LeftOutRanges and KeepWithout
 * convert between the two.
 */
#include "state/Job.h"

#include "runtime/CodePage.h"
#include "runtime/Folders.h"
#include "runtime/Hex.h"
#include "runtime/IoError.h"
#include "runtime/Utf8.h"
#include "state/CollectionState.h"

#ifdef _WIN32
#include "runtime/Utf16.h"
#endif

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

namespace trackmint {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Deeper than any job goes: a file nested further is refused as it is read,
// before it can cost anything.
constexpr int DeepestJson = 16;

// Starts every message Fail raises, which tells a member that is wrong apart from a file that is
// no job at all.
constexpr std::string_view Damaged = "Damaged job: ";

// Shared by the count during parsing and the one in Read, so both give the same message.
JobError TooManyPacks(const std::string& jobPath)
{
    return JobError(jobPath, "Job lists more than " + std::to_string(MostJobPacks) +
                                 " packs, the most a job holds");
}

// Paths are UTF-8 within Trackmint; std::filesystem takes them in the
// system's own form.
fs::path FsPath(const std::string& path)
{
#ifdef _WIN32
    return fs::path(Widen(path));
#else
    return fs::path(path);
#endif
}

// generic gives '/' separators, the form relative paths are saved in; otherwise the system's own
// form, as for absolute paths.
std::string PathString(const fs::path& path, bool generic)
{
#ifdef _WIN32
    return Narrow(generic ? path.generic_wstring() : path.wstring());
#else
    return generic ? path.generic_string() : path.string();
#endif
}

// The folder that saved relative paths are taken from and opened against.
std::string JobFolder(const std::string& jobPath)
{
    return ParentFolder(jobPath);
}

// path as the job keeps it: relative to the job's folder, in '/' form, when
// both lie under one root; as it is otherwise (another drive, say).
std::string SavedPath(const std::string& path, const std::string& jobPath)
{
    // When making either path absolute fails, the path is saved exactly as given.
    std::error_code error;
    const fs::path absolute = fs::absolute(FsPath(path), error).lexically_normal();
    const fs::path folder = fs::absolute(FsPath(JobFolder(jobPath)), error).lexically_normal();
    if (error)
        return path;
    // lexically_relative is empty when the two paths share no root, as on two drives; the pack's
    // absolute path is saved then. Example: a job at /a/b/x.job and a pack at /a/c/p.pak save
    // "../c/p.pak".
    const fs::path relative = absolute.lexically_relative(folder);
    if (relative.empty())
        return PathString(absolute, false);
    return PathString(relative, true);
}

// A saved path as it is opened: relative ones from the job's folder.
std::string OpenedPath(const std::string& saved, const std::string& jobPath)
{
    // Absolute paths are normalised as they stand; relative ones are joined to the job's folder
    // first, so "../c/p.pak" in /a/b/x.job opens /a/c/p.pak.
    const fs::path path = FsPath(saved);
    if (path.is_absolute())
        return PathString(path.lexically_normal(), false);
    return PathString((FsPath(JobFolder(jobPath)) / path).lexically_normal(), false);
}

// A text member, and its exact bytes beside it when they are no UTF-8 and
// so would not read back.
void AddText(Json& object, const std::string& name, const std::string& bytes)
{
    // nlohmann's dump refuses strings that are no UTF-8, so such bytes leave the plain member
    // empty and go into NAME_hex; Text on reading prefers the hex form, so the exact bytes come
    // back.
    object[name] = IsUtf8(bytes) ? bytes : std::string();
    if (!IsUtf8(bytes))
        object[name + "_hex"] = HexOf(bytes);
}

// An empty namesIn stands for the system's page, looked up by its name; nothing when CodePage does
// not know the page.
std::optional<CodePage> PageOf(const std::string& namesIn)
{
    return CodePage::Find(namesIn.empty() ? CodePage::SystemName() : namesIn);
}

// The stamp in the job: every member FileStamp has, written and read here
// only.
Json StampToJson(const FileStamp& stamp)
{
    // Stamp reads these members back: size from 0, both times over all of int64, device and inode
    // as unsigned numbers.
    return Json{{"size", stamp.Size},
                {"modified", stamp.Modified},
                {"changed", stamp.Changed},
                {"device", stamp.Device},
                {"inode", stamp.Inode}};
}

// pack and index stay from 1, as JobTrack holds them; the level is written by its name.
Json TrackToJson(const JobTrack& track)
{
    return Json{{"pack", track.Pack}, {"level", LevelName(track.Level)}, {"index", track.Index}};
}

// Reads a parsed job, every member checked, naming where a fault lies.
class JobReader
{
public:
    // Keeps only a reference to jobPath, so a reader must not outlive the caller's string;
    // ParseJob makes one and uses it within a single expression.
    explicit JobReader(const std::string& jobPath) : m_jobPath(jobPath) {}

    // Example message: "Damaged job: packs[0].stamp.size is out of range", after the job's path.
    [[noreturn]] void Fail(const std::string& where, std::string_view what) const
    {
        throw JobError(m_jobPath, std::string(Damaged) + where + " " + std::string(what));
    }

    // where names the object: empty for the document itself.
    static std::string Within(const std::string& where, const std::string& name)
    {
        // Within("packs[2]", "path") gives "packs[2].path"; Within("", "packs") gives "packs".
        if (where.empty())
            return name;
        std::string path = where;
        path += '.';
        path += name;
        return path;
    }

    // A missing member fails under its full place; the reference returned points into object.
    const Json& Member(const Json& object, const std::string& where, const char* name) const
    {
        const auto found = object.find(name);
        if (found == object.end())
            Fail(Within(where, name), "is missing");
        return *found;
    }

    const Json& Object(const Json& value, const std::string& where) const
    {
        if (!value.is_object())
            Fail(where, "must be an object");
        return value;
    }

    const Json& Array(const Json& value, const std::string& where) const
    {
        if (!value.is_array())
            Fail(where, "must be a list");
        return value;
    }

    std::string String(const Json& value, const std::string& where) const
    {
        if (!value.is_string())
            Fail(where, "must be a string");
        return value.get<std::string>();
    }

    bool Bool(const Json& value, const std::string& where) const
    {
        if (!value.is_boolean())
            Fail(where, "must be true or false");
        return value.get<bool>();
    }

    // The parser keeps non-negative whole numbers as unsigned, so those are checked against most
    // before the cast; 2^63 would otherwise wrap to a negative number and pass. Signed values are
    // then held to least and most.
    int64_t Integer(const Json& value, const std::string& where, int64_t least,
                    int64_t most = std::numeric_limits<int64_t>::max()) const
    {
        if (!value.is_number_integer())
            Fail(where, "must be a whole number");
        int64_t number = 0;
        if (value.is_number_unsigned()) {
            const uint64_t unsigned_ = value.get<uint64_t>();
            if (unsigned_ > static_cast<uint64_t>(most))
                Fail(where, "is out of range");
            number = static_cast<int64_t>(unsigned_);
        } else {
            number = value.get<int64_t>();
        }
        if (number < least || number > most)
            Fail(where, "is out of range");
        return number;
    }

    // A negative number is stored as signed, so it fails here; 0 and above pass.
    uint64_t Unsigned(const Json& value, const std::string& where) const
    {
        if (!value.is_number_unsigned())
            Fail(where, "must be a whole number, 0 or more");
        return value.get<uint64_t>();
    }

    // "NAME" as text, or "NAME_hex" as its exact bytes when present.
    std::string Text(const Json& object, const std::string& where, const char* name) const
    {
        // When NAME_hex is present it wins, even beside a plain NAME, and must be a string of hex
        // pairs.
        const std::string hexName = std::string(name) + "_hex";
        if (const auto hex = object.find(hexName); hex != object.end()) {
            std::optional<std::string> bytes = BytesOfHex(String(*hex, Within(where, hexName)));
            if (!bytes)
                Fail(Within(where, hexName), "must be pairs of hexadecimal digits");
            return std::move(*bytes);
        }
        return String(Member(object, where, name), Within(where, name));
    }

    TrackLevel Level(const Json& value, const std::string& where) const
    {
        const std::string name = String(value, where);
        // Fail never returns, so no value is needed after the loop.
        for (TrackLevel level : TrackLevels)
            if (LevelName(level) == name)
                return level;
        Fail(where, "must be easy, medium or hard");
    }

    FileStamp Stamp(const Json& value, const std::string& where) const
    {
        Object(value, where);
        FileStamp stamp;
        // size must be 0 or more; the times take any int64.
        stamp.Size = Integer(Member(value, where, "size"), where + ".size", 0);
        stamp.Modified = Integer(Member(value, where, "modified"), where + ".modified",
                                 std::numeric_limits<int64_t>::min());
        stamp.Changed = Integer(Member(value, where, "changed"), where + ".changed",
                                std::numeric_limits<int64_t>::min());
        stamp.Device = Unsigned(Member(value, where, "device"), where + ".device");
        stamp.Inode = Unsigned(Member(value, where, "inode"), where + ".inode");
        return stamp;
    }

    // The counts are read before left_out, as each level's ranges are bounded by its count. The
    // path must not be empty and is turned into the path it is opened by, relative to the job's
    // folder.
    JobPack Pack(const Json& value, const std::string& where) const
    {
        Object(value, where);
        JobPack pack;
        const std::string saved = Text(value, where, "path");
        if (saved.empty())
            Fail(where + ".path", "is empty");
        pack.Path = OpenedPath(saved, m_jobPath);
        pack.Stamp = Stamp(Member(value, where, "stamp"), where + ".stamp");
        const std::string tracksWhere = where + ".tracks";
        const Json& tracks = Object(Member(value, where, "tracks"), tracksWhere);
        for (TrackLevel level : TrackLevels) {
            const std::string name(LevelName(level));
            pack.Tracks[LevelIndex(level)] = static_cast<size_t>(
                Integer(Member(tracks, tracksWhere, name.c_str()), Within(tracksWhere, name), 0,
                        std::numeric_limits<int32_t>::max()));
        }
        // left_out and each of its levels may be absent; an absent level leaves out nothing.
        if (const auto leftOut = value.find("left_out"); leftOut != value.end()) {
            const std::string leftWhere = where + ".left_out";
            Object(*leftOut, leftWhere);
            for (TrackLevel level : TrackLevels) {
                const std::string name(LevelName(level));
                const auto ranges = leftOut->find(name);
                if (ranges == leftOut->end())
                    continue;
                const size_t count = pack.Tracks[LevelIndex(level)];
                pack.LeftOut[LevelIndex(level)] = Ranges(*ranges, Within(leftWhere, name), count);
            }
        }
        // names_in may be absent or empty, meaning the system's page; otherwise it must be a known
        // page and is kept in its canonical spelling.
        if (const auto page = value.find("names_in"); page != value.end()) {
            pack.NamesIn = String(*page, where + ".names_in");
            if (!pack.NamesIn.empty()) {
                const std::optional<std::string_view> canonical = CodePage::Canonical(pack.NamesIn);
                if (!canonical)
                    Fail(where + ".names_in", "is no known code page");
                pack.NamesIn = *canonical;
            }
        }
        return pack;
    }

    // [[FIRST, LAST], N, ...]: ascending and apart, within count tracks.
    std::vector<JobRange> Ranges(const Json& value, const std::string& where, size_t count) const
    {
        Array(value, where);
        std::vector<JobRange> ranges;
        // Range ends must lie within 1 to count, so with a count of 0 any entry fails.
        const auto most = static_cast<int64_t>(count);
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const Json& item = value[i];
            JobRange range;
            if (item.is_array()) {
                if (item.size() != 2)
                    Fail(at, "must be a track number or [FIRST, LAST]");
                range.First = static_cast<size_t>(Integer(item[0], at + "[0]", 1, most));
                range.Last = static_cast<size_t>(Integer(item[1], at + "[1]", 1, most));
            } else {
                range.First = range.Last = static_cast<size_t>(Integer(item, at, 1, most));
            }
            // Each range must run upwards and start after the last one ends: [[1,3],4] passes,
            // [[1,3],3] fails. Adjacent ranges are accepted, though LeftOutRanges never writes
            // them.
            if (range.Last < range.First || (!ranges.empty() && range.First <= ranges.back().Last))
                Fail(at, "must come after the range before it and run upwards");
            ranges.push_back(range);
        }
        return ranges;
    }

    // pack is a number from 1 within the packs read so far, and index a number from 1 within that
    // pack's count at the level, so packs must be read before any track.
    JobTrack Track(const Json& value, const std::string& where,
                   const std::vector<JobPack>& packs) const
    {
        Object(value, where);
        JobTrack track;
        track.Pack = static_cast<size_t>(Integer(Member(value, where, "pack"), where + ".pack", 1,
                                                 static_cast<int64_t>(packs.size())));
        track.Level = Level(Member(value, where, "level"), where + ".level");
        // The range check above keeps Pack - 1 within packs.
        const size_t count = packs[track.Pack - 1].Tracks[LevelIndex(track.Level)];
        track.Index = static_cast<size_t>(Integer(Member(value, where, "index"), where + ".index",
                                                  1, static_cast<int64_t>(count)));
        return track;
    }

    // Each level and the renames may be absent; a level absent holds no tracks.
    JobArrangement Arrangement(const Json& value, const std::string& where,
                               const std::vector<JobPack>& packs) const
    {
        Object(value, where);
        JobArrangement arrangement;
        for (TrackLevel level : TrackLevels) {
            const std::string name(LevelName(level));
            const auto tracks = value.find(name);
            if (tracks == value.end())
                continue;
            const std::string levelWhere = Within(where, name);
            Array(*tracks, levelWhere);
            for (size_t i = 0; i < tracks->size(); ++i)
                arrangement.Levels[LevelIndex(level)].push_back(
                    Track((*tracks)[i], levelWhere + "[" + std::to_string(i) + "]", packs));
        }
        if (const auto renames = value.find("renames"); renames != value.end()) {
            const std::string renamesWhere = where + ".renames";
            Array(*renames, renamesWhere);
            for (size_t i = 0; i < renames->size(); ++i) {
                const std::string at = renamesWhere + "[" + std::to_string(i) + "]";
                JobRename rename;
                rename.Track = Track((*renames)[i], at, packs);
                // The bytes are what counts: "name" beside them is for people.
                const std::string hex =
                    String(Member((*renames)[i], at, "name_hex"), at + ".name_hex");
                // Each byte takes two digits, so an overlong name is refused by its length before
                // it is decoded.
                if (hex.size() > 2 * LongestJobName)
                    Fail(at + ".name_hex",
                         "is longer than " + std::to_string(LongestJobName) + " bytes");
                std::optional<std::string> name = BytesOfHex(hex);
                if (!name)
                    Fail(at + ".name_hex", "must be pairs of hexadecimal digits");
                // A name with a 0 byte is refused.
                if (name->find('\0') != std::string::npos)
                    Fail(at + ".name_hex", "holds a 0 byte, which no name can");
                rename.Name = std::move(*name);
                // A track may be renamed only once, and only when some level of the arrangement
                // holds it.
                if (std::any_of(arrangement.Renames.begin(), arrangement.Renames.end(),
                                [&](const JobRename& r) { return r.Track == rename.Track; }))
                    Fail(at, "renames a track renamed before");
                if (std::none_of(arrangement.Levels.begin(), arrangement.Levels.end(),
                                 [&](const std::vector<JobTrack>& tracks) {
                                     return std::find(tracks.begin(), tracks.end(), rename.Track) !=
                                            tracks.end();
                                 }))
                    Fail(at, "renames a track the arrangement does not hold");
                arrangement.Renames.push_back(std::move(rename));
            }
        }
        return arrangement;
    }

    // A document without "trackmint_job" is no job; one whose version is no number of 1 or more is
    // damaged; a version other than JobVersion is refused with both versions named.
    Job Read(const Json& document) const
    {
        if (!document.is_object() || !document.contains("trackmint_job"))
            throw JobError(m_jobPath, "Not a job file: it has no \"trackmint_job\" version");
        const Json& version = document["trackmint_job"];
        if (!version.is_number_integer() || version.get<int64_t>() < 1)
            Fail("trackmint_job", "must be a version number");
        if (version.get<int64_t>() != JobVersion)
            throw JobError(m_jobPath, "Job version " + version.dump() +
                                          " is not known; this program reads version " +
                                          std::to_string(JobVersion));
        Job job;
        const Json& packs = Array(Member(document, "", "packs"), "packs");
        // Checked again here, as the count during parsing counts only objects at that depth.
        if (packs.size() > MostJobPacks)
            throw TooManyPacks(m_jobPath);
        for (size_t i = 0; i < packs.size(); ++i)
            job.Packs.push_back(Pack(packs[i], "packs[" + std::to_string(i) + "]"));
        // leave_out_repeats is optional; when present it must be true or false.
        if (const auto unique = document.find("leave_out_repeats"); unique != document.end())
            job.LeaveOutRepeats = Bool(*unique, "leave_out_repeats");
        // An absent or null arrangement leaves the job without one.
        if (const auto arrangement = document.find("arrangement");
            arrangement != document.end() && !arrangement->is_null())
            job.Arrangement = Arrangement(*arrangement, "arrangement", job.Packs);
        // The output may be given as text or as hex bytes; an empty one leaves no output path.
        if (document.contains("output") || document.contains("output_hex")) {
            const std::string saved = Text(document, "", "output");
            if (!saved.empty())
                job.Output = OpenedPath(saved, m_jobPath);
        }
        return job;
    }

private:
    const std::string& m_jobPath;
};

// A file name beside path that no other save uses at the same time.
std::string PendingPath(const std::string& path)
{
    // Eight bytes from random_device, each the low byte of one draw, become 16 hex digits, so
    // "x.job" gets "x.job.<16 digits>.tmp".
    std::random_device seed;
    std::string digits(8, '\0');
    for (char& c : digits)
        c = static_cast<char>(seed());
    return path + "." + HexOf(digits) + ".tmp";
}

} // namespace

// what() holds "path: text", and the path and text are also kept apart.
JobError::JobError(std::string path, std::string text)
    : std::runtime_error(path + ": " + text), m_path(std::move(path)), m_text(std::move(text))
{
}

// ordered_json keeps the order members are set in: version, packs, leave_out_repeats, arrangement,
// output. left_out appears only for levels with ranges, names_in and leave_out_repeats always, and
// every level is written in an arrangement, even an empty one.
std::string JobText(const Job& job, const std::string& jobPath)
{
    Json document;
    document["trackmint_job"] = JobVersion;
    Json& packs = document["packs"] = Json::array();
    for (const JobPack& pack : job.Packs) {
        Json item;
        AddText(item, "path", SavedPath(pack.Path, jobPath));
        item["stamp"] = StampToJson(pack.Stamp);
        Json& tracks = item["tracks"] = Json::object();
        Json leftOut = Json::object();
        for (TrackLevel level : TrackLevels) {
            const std::string name(LevelName(level));
            tracks[name] = pack.Tracks[LevelIndex(level)];
            const std::vector<JobRange>& ranges = pack.LeftOut[LevelIndex(level)];
            if (ranges.empty())
                continue;
            Json& list = leftOut[name] = Json::array();
            for (const JobRange& range : ranges) {
                // A one-track range is written as its number and a longer one as [FIRST, LAST],
                // the two forms Ranges reads.
                if (range.First == range.Last)
                    list.push_back(range.First);
                else
                    list.push_back(Json::array({range.First, range.Last}));
            }
        }
        if (!leftOut.empty())
            item["left_out"] = std::move(leftOut);
        item["names_in"] = pack.NamesIn;
        packs.push_back(std::move(item));
    }
    document["leave_out_repeats"] = job.LeaveOutRepeats;
    if (job.Arrangement) {
        Json& arrangement = document["arrangement"] = Json::object();
        for (TrackLevel level : TrackLevels) {
            Json& list = arrangement[std::string(LevelName(level))] = Json::array();
            for (const JobTrack& track : job.Arrangement->Levels[LevelIndex(level)])
                list.push_back(TrackToJson(track));
        }
        Json& renames = arrangement["renames"] = Json::array();
        for (const JobRename& rename : job.Arrangement->Renames) {
            Json item = TrackToJson(rename.Track);
            // The name as its pack's page shows it, for people; the bytes are
            // what is written.
            std::string text = rename.Name;
            // The text is decoded by the page of the rename's pack only when that pack number is
            // one of the job's and CodePage knows its page; otherwise the raw bytes stand, and
            // "name" is empty when they are no UTF-8.
            if (rename.Track.Pack >= 1 && rename.Track.Pack <= job.Packs.size())
                if (const std::optional<CodePage> page =
                        PageOf(job.Packs[rename.Track.Pack - 1].NamesIn))
                    text = page->Decode(rename.Name);
            item["name"] = IsUtf8(text) ? text : std::string();
            item["name_hex"] = HexOf(rename.Name);
            renames.push_back(std::move(item));
        }
    }
    if (!job.Output.empty())
        AddText(document, "output", SavedPath(job.Output, jobPath));
    // Indented by two spaces, with a newline at the end.
    return document.dump(2) + "\n";
}

Job ParseJob(std::string_view text, const std::string& jobPath)
{
    // Checked before parsing; LargestJobFile / (1024 * 1024) is whole MiB in the message.
    if (text.size() > static_cast<size_t>(LargestJobFile))
        throw JobError(jobPath, "Job file is larger than " +
                                    std::to_string(LargestJobFile / (1024 * 1024)) +
                                    " MiB, more than any job needs");
    Json document;
    try {
        // The packs are counted as they are read (objects two deep are
        // nothing else), so that a job of too many costs no more than a few.
        size_t packs = 0;
        // The callback throws JobError during the parse itself; it derives from
        // std::runtime_error, not from the library's exceptions, so the catches below let it
        // through.
        document = Json::parse(text, [&](int depth, Json::parse_event_t event, Json&) {
            if (depth > DeepestJson)
                throw JobError(jobPath, "Not a job file: its JSON is nested deeper than a job's");
            // ++packs is counted only for objects at depth 2, where the top level is 0 and the
            // packs list 1, so each pack object is counted as its parse begins.
            if (event == Json::parse_event_t::object_start && depth == 2 && ++packs > MostJobPacks)
                throw TooManyPacks(jobPath);
            return true;
        });
    } catch (const Json::parse_error& error) {
        throw JobError(jobPath, "Not a job file: it is no JSON (at byte " +
                                    std::to_string(error.byte) + ")");
    } catch (const Json::out_of_range&) {
        throw JobError(jobPath, "Not a job file: it holds a number too large for any job");
    }
    // The reader keeps a reference to jobPath, which outlives this expression.
    return JobReader(jobPath).Read(document);
}

Job ReadJob(const std::string& path)
{
    // A folder or device is refused before it is opened.
    if (IsOtherThanRegularFile(path))
        throw JobError(path, "Not a job file: it is no regular file");
    InputFile file(path);
    const int64_t size = file.Size();
    // The size is checked before the buffer is made.
    if (size > LargestJobFile)
        throw JobError(path, "Job file is larger than " +
                                 std::to_string(LargestJobFile / (1024 * 1024)) +
                                 " MiB, more than any job needs");
    // ReadSome may return less than asked, so reading goes on until size bytes are in or a read
    // returns 0; a file that shrank gives shorter text, which the parse then judges.
    std::string text(static_cast<size_t>(size), '\0');
    // A file that grew since it was measured is read no further.
    text.resize(file.ReadSome(reinterpret_cast<std::byte*>(text.data()), text.size()));
    while (text.size() < static_cast<size_t>(size)) {
        const size_t read = file.ReadSome(reinterpret_cast<std::byte*>(text.data()) + text.size(),
                                          static_cast<size_t>(size) - text.size());
        if (read == 0)
            break;
        text.resize(text.size() + read);
    }
    return ParseJob(text, path);
}

void SaveJob(const Job& job, const std::string& path)
{
    // The text is built before any file is touched, so a failure there leaves no pending file.
    const std::string text = JobText(job, path);
    const std::string pending = PendingPath(path);
    // path is touched only by the rename, once the new text is written, synced and closed; on any
    // failure the pending file is deleted and the exception goes on.
    try {
        OutputFile file(pending, OutputFile::Mode::CreateNew);
        file.Write(reinterpret_cast<const std::byte*>(text.data()), text.size());
        file.Sync();
        file.Close();
        RenameFile(pending, path);
    } catch (...) {
        DeleteFileQuietly(pending);
        throw;
    }
}

// Turns the job's numbers from 1 into places from 0. Each occurrence of a track takes the name of
// every matching rename in turn, so the last one wins; Read refuses repeated renames.
Arrangement ArrangementOf(const JobArrangement& arrangement)
{
    Arrangement order;
    for (TrackLevel level : TrackLevels)
        for (const JobTrack& track : arrangement.Levels[LevelIndex(level)]) {
            ArrangedTrack& arranged = order.Levels[LevelIndex(level)].emplace_back();
            arranged.Pack = static_cast<uint32_t>(track.Pack - 1);
            arranged.Level = track.Level;
            arranged.Index = static_cast<uint32_t>(track.Index - 1);
            for (const JobRename& rename : arrangement.Renames)
                if (rename.Track == track)
                    arranged.Name = rename.Name;
        }
    return order;
}

// A track laid out more than once gets one rename, from its first occurrence with a name.
JobArrangement JobArrangementOf(const Arrangement& arrangement)
{
    JobArrangement job;
    for (TrackLevel level : TrackLevels)
        for (const ArrangedTrack& arranged : arrangement.Levels[LevelIndex(level)]) {
            const JobTrack track{size_t{arranged.Pack} + 1, arranged.Level,
                                 size_t{arranged.Index} + 1};
            job.Levels[LevelIndex(level)].push_back(track);
            if (arranged.Name &&
                std::none_of(job.Renames.begin(), job.Renames.end(),
                             [&](const JobRename& rename) { return rename.Track == track; }))
                job.Renames.push_back({track, *arranged.Name});
        }
    return job;
}

// Runs of tracks not kept become ranges from 1. Example: kept [T,F,F,T,F] gives i=1 → {2,2}; i=2
// extends to {2,3}, as Last equals i; i=4 starts {5,5}.
PerLevel<std::vector<JobRange>> LeftOutRanges(const TrackKeep& keep)
{
    PerLevel<std::vector<JobRange>> ranges;
    for (TrackLevel level : TrackLevels) {
        const std::vector<bool>& kept = keep[LevelIndex(level)];
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i])
                continue;
            std::vector<JobRange>& list = ranges[LevelIndex(level)];
            if (!list.empty() && list.back().Last == i)
                list.back().Last = i + 1;
            else
                list.push_back({i + 1, i + 1});
        }
    }
    return ranges;
}

// Starts with every track kept and clears the ranges, clipped to the header's counts, so ends
// beyond a level's entries are passed over.
TrackKeep KeepWithout(const PackHeader& header, const PerLevel<std::vector<JobRange>>& leftOut)
{
    TrackKeep keep = KeepAll(header);
    for (TrackLevel level : TrackLevels) {
        std::vector<bool>& kept = keep[LevelIndex(level)];
        for (const JobRange& range : leftOut[LevelIndex(level)])
            for (size_t i = range.First; i <= range.Last && i <= kept.size(); ++i)
                if (i >= 1)
                    kept[i - 1] = false;
    }
    return keep;
}

// Uses the path each pack is opened by, not the one shown, and its stamp and counts as last read;
// the arrangement comes in already in job form.
Job JobOf(const CollectionState& state, std::optional<JobArrangement> arrangement)
{
    Job job;
    for (size_t i = 0; i < state.Count(); ++i) {
        const ListedPack& listed = state.Pack(i);
        JobPack& pack = job.Packs.emplace_back();
        pack.Path = listed.Tracks->Path;
        pack.Stamp = listed.Tracks->Stamp;
        for (TrackLevel level : TrackLevels)
            pack.Tracks[LevelIndex(level)] = listed.Tracks->Header.EntryCount(level);
        pack.LeftOut = LeftOutRanges(listed.Keep);
        pack.NamesIn = listed.NamesIn;
    }
    job.LeaveOutRepeats = state.LeaveOutRepeats();
    job.Arrangement = std::move(arrangement);
    job.Output = state.OutputPath;
    return job;
}

// Every path is checked first, so one that is no regular file fails the whole job before any pack
// is read. Then each pack is read in turn: IoError and bad_alloc become that pack's Error, other
// exceptions propagate, and Changed is set when its stamp differs from the saved one.
std::vector<LoadedPack> LoadJobPacks(const Job& job, const std::string& jobPath)
{
    for (size_t i = 0; i < job.Packs.size(); ++i)
        if (IsOtherThanRegularFile(job.Packs[i].Path))
            throw JobError(jobPath, "Job names " + job.Packs[i].Path + " as pack " +
                                        std::to_string(i + 1) +
                                        ", and it is no regular file (a folder or a device)");
    std::vector<LoadedPack> loaded;
    loaded.reserve(job.Packs.size());
    for (const JobPack& pack : job.Packs) {
        LoadedPack& each = loaded.emplace_back();
        try {
            each.Tracks = ReadPackTracks(pack.Path);
            each.Changed = !(each.Tracks->Stamp == pack.Stamp);
        } catch (const IoError& error) {
            each.Error = error.Text();
        } catch (const std::bad_alloc&) {
            each.Error = std::string(IoText::OutOfMemory);
        }
    }
    return loaded;
}

// Lists each pack that loaded, in the job's order; one that did not is reported under Missing with
// its error. A saved choice is restored only when all three counts still match the saved ones,
// otherwise every track is kept. A page SetNamesIn does not know is refused by it, leaving the
// pack's detected page.
ListedJob ListJob(const Job& job, std::vector<LoadedPack> loaded, CollectionState& state)
{
    ListedJob listed;
    // Per pack of the job, its number among the packs listed (from 1), or 0.
    std::vector<size_t> listedAs(job.Packs.size(), 0);
    // Per pack of the job, whether its choice still fits.
    std::vector<bool> fits(job.Packs.size(), false);
    for (size_t i = 0; i < job.Packs.size() && i < loaded.size(); ++i) {
        const JobPack& pack = job.Packs[i];
        if (!loaded[i].Tracks) {
            listed.Missing.push_back({pack.Path, loaded[i].Error});
            continue;
        }
        PackTracks& tracks = *loaded[i].Tracks;
        fits[i] = std::all_of(TrackLevels.begin(), TrackLevels.end(), [&](TrackLevel level) {
            return tracks.Header.EntryCount(level) == pack.Tracks[LevelIndex(level)];
        });
        // keep is made from the same header the pack is listed with, so SetChoice takes it.
        TrackKeep keep =
            fits[i] ? KeepWithout(tracks.Header, pack.LeftOut) : KeepAll(tracks.Header);
        state.Add(std::move(tracks));
        // Add appends, so the new pack stands last.
        const size_t place = state.Count() - 1;
        state.SetChoice(place, std::move(keep));
        state.SetNamesIn(place, pack.NamesIn);
        if (loaded[i].Changed)
            listed.Changed.push_back(place);
        listedAs[i] = place + 1;
    }
    state.SetLeaveOutRepeats(job.LeaveOutRepeats);
    state.OutputPath = job.Output;

    if (job.Arrangement) {
        // A track of a pack not listed, or of one whose shape changed, no
        // longer says what it did.
        const auto renumber = [&](const JobTrack& track) -> std::optional<JobTrack> {
            const size_t i = track.Pack - 1;
            if (i >= listedAs.size() || listedAs[i] == 0 || !fits[i])
                return std::nullopt;
            return JobTrack{listedAs[i], track.Level, track.Index};
        };
        JobArrangement& arrangement = listed.Arrangement.emplace();
        for (TrackLevel level : TrackLevels)
            for (const JobTrack& track : job.Arrangement->Levels[LevelIndex(level)])
                if (const std::optional<JobTrack> kept = renumber(track))
                    arrangement.Levels[LevelIndex(level)].push_back(*kept);
        // A rename is kept only when its track, renumbered, is still in the arrangement.
        for (const JobRename& rename : job.Arrangement->Renames)
            if (const std::optional<JobTrack> kept = renumber(rename.Track))
                if (std::any_of(arrangement.Levels.begin(), arrangement.Levels.end(),
                                [&](const std::vector<JobTrack>& tracks) {
                                    return std::find(tracks.begin(), tracks.end(), *kept) !=
                                           tracks.end();
                                }))
                    arrangement.Renames.push_back({*kept, rename.Name});
    }
    return listed;
}

} // namespace trackmint

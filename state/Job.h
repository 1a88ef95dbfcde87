#pragma once

// A job: the listed packs, what is chosen of them and where the merge goes,
// kept in a file (.lvkjob, JSON) so that a list can be opened again later or
// merged from the command line. docs/job-format.md describes the file.

#include "format/TrackLevel.h"
#include "runtime/ByteFile.h"
#include "state/Arrangement.h"
#include "state/PackTracks.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

class CollectionState;

inline constexpr int JobVersion = 1;
inline constexpr std::string_view JobSuffix = ".lvkjob";
// Bounds on what a job may hold, so that a hostile file costs little: it is
// refused before it is parsed when larger, and after when it lists more.
inline constexpr int64_t LargestJobFile = 16 * 1024 * 1024;
inline constexpr size_t MostJobPacks = 10000;
inline constexpr size_t LongestJobName = 4096;

// A job that cannot be used: its path and what is wrong with it. what()
// reads "PATH: TEXT".
class JobError : public std::runtime_error
{
public:
    JobError(std::string path, std::string text);

    const std::string& Path() const noexcept { return m_path; }
    const std::string& Text() const noexcept { return m_text; }

private:
    std::string m_path;
    std::string m_text;
};

// Track numbers from 1, both ends included, as the command line writes them.
struct JobRange
{
    size_t First = 0;
    size_t Last = 0;

    bool operator==(const JobRange&) const = default;
};

// A track of a listed pack: the pack's place in the job and the track's in
// its level, both from 1.
struct JobTrack
{
    size_t Pack = 0;
    TrackLevel Level = TrackLevel::Easy;
    size_t Index = 0;

    bool operator==(const JobTrack&) const = default;
};

// A track written under a new name: the name's bytes, as the header takes them.
struct JobRename
{
    JobTrack Track;
    std::string Name;

    bool operator==(const JobRename&) const = default;
};

// The merged pack laid out by hand: per output level the tracks it holds in
// order (a track may stand twice), and the new names.
struct JobArrangement
{
    PerLevel<std::vector<JobTrack>> Levels;
    std::vector<JobRename> Renames;

    bool operator==(const JobArrangement&) const = default;
};

// The arrangement a merge lays a plan out by: each new name given wherever
// its track stands.
Arrangement ArrangementOf(const JobArrangement& arrangement);
// And back: a track's first new name stands for all its places.
JobArrangement JobArrangementOf(const Arrangement& arrangement);

struct JobPack
{
    std::string Path; // as it is opened by: relative ones to the working folder
    FileStamp Stamp;  // when the job was made
    // The entries per level the choice was made for; it fits the pack again
    // only while these stay the same.
    PerLevel<size_t> Tracks{};
    PerLevel<std::vector<JobRange>> LeftOut; // sorted, apart
    std::string NamesIn;                     // a code page's name, or empty for the system's

    bool operator==(const JobPack&) const = default;
};

struct Job
{
    std::vector<JobPack> Packs;
    bool LeaveOutRepeats = false;
    std::optional<JobArrangement> Arrangement;
    std::string Output; // empty when none was chosen

    bool operator==(const Job&) const = default;
};

// The job as a file at jobPath: the paths of its packs and output relative
// to the job's folder where they can be.
std::string JobText(const Job& job, const std::string& jobPath);
// Reads a job's text back, its relative paths taken from the job's folder.
// Raises JobError naming jobPath for anything that is not a whole job of
// this version within the bounds above.
Job ParseJob(std::string_view text, const std::string& jobPath);

// Reads the job at path: IoError when it cannot be read, JobError when it is
// no regular file, is larger than LargestJobFile or does not parse.
Job ReadJob(const std::string& path);
// Writes the job to path through a file beside it that replaces it once
// complete. Raises IoError.
void SaveJob(const Job& job, const std::string& path);

// Per level, the runs of tracks that keep leaves out, from 1.
PerLevel<std::vector<JobRange>> LeftOutRanges(const TrackKeep& keep);
// Keeps every track of header but those in leftOut; tracks past the header's
// end are ignored.
TrackKeep KeepWithout(const PackHeader& header, const PerLevel<std::vector<JobRange>>& leftOut);

// The job of a list: its packs, their choices and pages, whether repeats are
// left out, and its output. arrangement, when given, is kept as it is.
Job JobOf(const CollectionState& state, std::optional<JobArrangement> arrangement = {});

// A job's pack as read again, off the window's thread.
struct LoadedPack
{
    std::optional<PackTracks> Tracks; // nothing when it could not be read
    std::string Error;                // why, then
    bool Changed = false;             // read, but no longer as the job saw it
};

// Reads every pack of the job. A folder, a device or anything else that is
// no regular file is a JobError naming jobPath, and nothing is read; a pack
// missing or unreadable is reported in its place and the rest read.
std::vector<LoadedPack> LoadJobPacks(const Job& job, const std::string& jobPath);

// What listing a job came to.
struct ListedJob
{
    struct Missing
    {
        std::string Path;
        std::string Error;
    };
    std::vector<Missing> Missing; // the packs that could not be read, in job order
    std::vector<size_t> Changed;  // the places in the list of the packs that changed
    // The arrangement over the packs listed, renumbered: what named a pack
    // not listed, or a track its file no longer has, is left out of it.
    std::optional<JobArrangement> Arrangement;
};

// Lists at the end of state the packs loaded, each with its choice where it
// still fits (all kept otherwise) and its page; sets whether repeats are left
// out and the output. Reads no file.
ListedJob ListJob(const Job& job, std::vector<LoadedPack> loaded, CollectionState& state);

} // namespace trackmint

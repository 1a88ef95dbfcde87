/*
 * Converts between the window's pack list and a saved job: it builds the job from the list, writes
 * it, reads a job file into packs and errors on any thread, and replaces the list with what was
 * read. Arrangements cross between the two forms by turning pack ids into list positions counted
 * from one and back, and the zero-based track indices are shifted by one the same way. OpenListJob
 * is the only function here that changes the view's state, and it takes the ReadListJob that
 * ReadJobFile produced.
 */
#include "view/JobView.h"

#include "runtime/IoError.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <numeric>
#include <utility>

namespace trackmint {

namespace {

// The word -o is given while no output has been chosen.
constexpr std::string_view OutputWord = "OUTPUT";

// Returns nothing when the list keeps its own order, so the job then carries no arrangement.
// Entries whose pack is no longer listed are skipped, and a rename is kept only for the first
// entry naming a given track. Example: the pack at row 0 with index 2 becomes JobTrack{1, level,
// 3}.
std::optional<JobArrangement> ArrangementOfList(const CollectionState& state)
{
    const TrackArrangement& arrangement = state.Arrangement();
    if (arrangement.IsListOrder())
        return std::nullopt;
    JobArrangement laid;
    for (TrackLevel level : TrackLevels)
        for (const ArrangementEntry& entry : arrangement.Tracks(level)) {
            const std::optional<size_t> pack = state.IndexOf(entry.Pack);
            if (!pack)
                continue;
            const JobTrack at{*pack + 1, entry.Level, size_t{entry.Index} + 1};
            laid.Levels[LevelIndex(level)].push_back(at);
            if (entry.Name &&
                std::none_of(laid.Renames.begin(), laid.Renames.end(),
                             [&](const JobRename& rename) { return rename.Track == at; }))
                laid.Renames.push_back({at, *entry.Name});
        }
    return laid;
}

// The job's arrangement over the listed packs, by their ids.
TrackArrangement::Levels LevelsOf(const JobArrangement& arrangement, const CollectionState& state)
{
    TrackArrangement::Levels levels;
    for (TrackLevel level : TrackLevels)
        for (const JobTrack& track : arrangement.Levels[LevelIndex(level)]) {
            ArrangementEntry entry;
            // Reverses ArrangementOfList's numbering, so track.Pack is taken to name a listed pack
            // counted from one.
            entry.Pack = state.Pack(track.Pack - 1).Id;
            entry.Level = track.Level;
            entry.Index = static_cast<uint32_t>(track.Index - 1);
            // When several renames name the same track, the last one wins.
            for (const JobRename& rename : arrangement.Renames)
                if (rename.Track == track)
                    entry.Name = rename.Name;
            levels[LevelIndex(level)].push_back(std::move(entry));
        }
    return levels;
}

ViewMessage NotOpened(const Translator& tr, std::string detail)
{
    return {ViewMessage::Kind::Error, tr.Translate(Texts::JobNotOpened), std::move(detail)};
}

} // namespace

bool IsJobName(std::string_view path)
{
    if (path.size() < JobSuffix.size())
        return false;
    const std::string_view end = path.substr(path.size() - JobSuffix.size());
    // Each character of the path is lowered before comparing with JobSuffix, so "A.LVKJOB" counts
    // as a job name.
    return std::equal(end.begin(), end.end(), JobSuffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::string WithJobSuffix(std::string path)
{
    if (!IsJobName(path))
        path += JobSuffix;
    return path;
}

Job JobOfList(const PacksView& view)
{
    return JobOf(view.State(), ArrangementOfList(view.State()));
}

void SaveListJob(const PacksView& view, const std::string& path)
{
    SaveJob(JobOfList(view), path);
}

ReadListJob ReadJobFile(const std::string& path, const Translator& tr)
{
    ReadListJob read;
    read.Path = path;
    try {
        // The job is moved into Read only after its packs have loaded, so any caught error leaves
        // Read empty and OpenListJob keeps the list.
        Job job = ReadJob(path);
        read.Packs = LoadJobPacks(job, path);
        read.Read = std::move(job);
    } catch (const JobError& error) {
        read.Error = NotOpened(tr, ShownPathOf(error.Path()) + ": " + error.Text());
    } catch (const IoError& error) {
        read.Error = NotOpened(tr, ShownPathOf(error.Path()) + ": " + IoErrorText(tr, error));
    } catch (const std::bad_alloc&) {
        read.Error = NotOpened(tr, ShownPathOf(path) + ": " + tr.Translate(Texts::OutOfMemory));
    }
    return read;
}

JobOpenReport OpenListJob(PacksView& view, ReadListJob read)
{
    const Translator& tr = view.Texts();
    JobOpenReport report;
    if (!read.Read) {
        report.Error = read.Error ? *read.Error : NotOpened(tr, ShownPathOf(read.Path));
        return report;
    }
    // Every row is deleted through the view's own Delete before the job's packs are listed.
    std::vector<size_t> all(view.RowCount());
    std::iota(all.begin(), all.end(), size_t{0});
    view.Delete(all);
    CollectionState& state = view.State();
    state.ResetArrangement();
    const ListedJob listed = ListJob(*read.Read, std::move(read.Packs), state);
    if (listed.Arrangement)
        state.LayArrangement(LevelsOf(*listed.Arrangement, state));
    view.Relisted(listed.Changed);
    report.Opened = true;
    report.Changed = listed.Changed;
    // Each unreadable pack gives one line of detail, and the heading's plural follows their count.
    if (!listed.Missing.empty()) {
        std::string detail;
        for (const auto& missing : listed.Missing) {
            if (!detail.empty())
                detail += '\n';
            detail += FormatText(tr.Translate(Texts::DamagedTrackLine),
                                 {ShownPathOf(missing.Path), missing.Error});
        }
        report.Missing = ViewMessage{
            ViewMessage::Kind::Error,
            tr.Plural(Texts::JobPacksMissing, static_cast<int64_t>(listed.Missing.size())),
            std::move(detail)};
    }
    return report;
}

CommandShell NativeShell()
{
#ifdef _WIN32
    return CommandShell::Windows;
#else
    return CommandShell::Posix;
#endif
}

ShownCommand CommandLineOf(const PacksView& view, CommandShell shell)
{
    Job job = JobOfList(view);
    ShownCommand shown;
    if (job.Output.empty()) {
        job.Output = OutputWord;
        shown.Note = view.Texts().Translate(Texts::OutputPlaceholder);
    } else {
        shown.Note =
            FormatText(view.Texts().Translate(Texts::OutputLastSaved), {ShownPathOf(job.Output)});
    }
    shown.Line = JobCommandLine(job, shell);
    return shown;
}

} // namespace trackmint

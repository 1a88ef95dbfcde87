/*
 * Reads packs named by Add orders and job files on one worker thread, handing results back in
 * batches to whoever calls Take. Add and OpenJob queue orders under the mutex and wake the worker;
 * Work takes one order at a time and passes its batches to Hand, which appends them to m_results
 * and calls ready only when that queue was empty. Take drains results up to about most packs and
 * calls ready again while any are left. The destructor sets the stopping flag, requests stop and
 * wakes the worker; m_thread, declared last, joins before the other members go.
 */
#include "view/PackReader.h"

#include "format/PackFolder.h"
#include "runtime/Folders.h"
#include "runtime/Memory.h"
#include "runtime/ShownText.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace trackmint {

namespace {

// Long enough for the window to take a batch and paint between two, where
// listing rows is slow too (as under wine).
constexpr std::chrono::milliseconds BatchTime{100};
// Few enough for the window to list them between two paints.
constexpr size_t BatchPacks = 128;

// Why adding a folder left one of its entries out, as the window tells it.
const Text& SkipReasonText(std::string_view reason)
{
    // Any reason not matched here is shown as not a file.
    if (reason == SkipText::LinkOutside)
        return Texts::LinkOutside;
    if (reason == SkipText::LinkNowhere)
        return Texts::LinkNowhere;
    if (reason == SkipText::LinkLoop)
        return Texts::LinkLoop;
    return Texts::NotAFile;
}

} // namespace

AddRead ReadAddPaths(const std::vector<std::string>& paths, AddFrom from,
                     const std::vector<std::string>& refused, const Translator& tr,
                     const std::function<void(PackTracks)>& take, const std::stop_token& stop)
{
    // What could not be read, folders among them, is told in one box.
    AddRead read;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (stop.stop_requested())
            return read;
        // A folder is expanded to its packs; one that cannot be read adds a single failure, and
        // the paths after it are still read. A folder with neither packs nor skipped entries is
        // listed as ignored.
        if (FolderExists(path)) {
            FolderPacks inside;
            try {
                inside = ReadPackFolder(path);
            } catch (const IoError& error) {
                read.Failed.push_back(ShownPathOf(path) + ": " + IoErrorText(tr, error));
                read.Only = error;
                continue;
            }
            if (inside.Packs.empty() && inside.Skipped.empty())
                read.Ignored.push_back(ShownPathOf(path));
            for (const SkippedEntry& entry : inside.Skipped)
                read.Ignored.push_back(FormatText(tr.Translate(Texts::SkippedLine),
                                                  {ShownPathOf(JoinPath(path, entry.Name)),
                                                   tr.Translate(SkipReasonText(entry.Reason))}));
            files.insert(files.end(), inside.Packs.begin(), inside.Packs.end());
        } else if (from != AddFrom::Dropped || IsPackFileName(FileNameOf(path))) {
            files.push_back(path);
        } else {
            read.Ignored.push_back(ShownPathOf(path));
        }
    }
    read.Ignored.insert(read.Ignored.end(), refused.begin(), refused.end());
    // Chosen files are ordered by file name in natural order, then by full path when names tie,
    // and stable_sort keeps the given order of paths equal both ways. Example: b/track2 sorts
    // before a/track10.
    if (from == AddFrom::Chosen)
        std::stable_sort(files.begin(), files.end(),
                         [](const std::string& a, const std::string& b) {
                             const std::string nameA = FileNameOf(a);
                             const std::string nameB = FileNameOf(b);
                             if (NaturalLess(nameA, nameB))
                                 return true;
                             if (NaturalLess(nameB, nameA))
                                 return false;
                             return NaturalLess(a, b);
                         });

    for (const std::string& path : files) {
        if (stop.stop_requested())
            return read;
        // Read before listing: a pack that cannot be read is never listed
        // uncounted.
        try {
            take(ReadPackTracks(path));
        } catch (const IoError& error) {
            read.Failed.push_back(ShownPathOf(path) + ": " + IoErrorText(tr, error));
            // Only holds the latest IoError, and any other exception resets it; TellAdd uses it
            // only when exactly one failure was met.
            read.Only = error;
        } catch (const std::exception& error) {
            read.Failed.push_back(ShownPathOf(path) + ": " + error.what());
            read.Only.reset();
        }
    }
    return read;
}

void TellAdd(const AddRead& read, const Translator& tr, AddReport& report)
{
    const std::vector<std::string>& failed = read.Failed;
    // A single IoError shows its own text with the path as detail, a single other failure shows
    // its line, and more give a counted heading with every line as detail.
    if (failed.size() == 1 && read.Only)
        report.Error = ViewMessage{ViewMessage::Kind::Error, IoErrorText(tr, *read.Only),
                                   ShownPathOf(read.Only->Path())};
    else if (failed.size() == 1)
        report.Error = ViewMessage{ViewMessage::Kind::Error, failed.front(), {}};
    else if (!failed.empty())
        report.Error =
            ViewMessage{ViewMessage::Kind::Error,
                        tr.Plural(Texts::PacksNotAdded, static_cast<int64_t>(failed.size())),
                        JoinLines(failed)};
    if (!read.Ignored.empty())
        report.Notice = ViewMessage{ViewMessage::Kind::Notice, tr.Translate(Texts::OnlyPacks),
                                    tr.Translate(Texts::NotAdded) + JoinLines(read.Ignored)};
}

PackReader::PackReader(const Translator& tr, std::function<void()> ready)
    : m_tr(tr), m_ready(std::move(ready))
{
    m_thread = std::jthread([this](const std::stop_token& stop) { Work(stop); });
}

PackReader::~PackReader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_thread.request_stop();
    m_wake.notify_all();
}

void PackReader::Add(std::vector<std::string> paths, AddFrom from, std::vector<std::string> refused)
{
    {
        const std::lock_guard lock(m_mutex);
        m_orders.push_back(Order{std::nullopt, std::move(paths), from, std::move(refused)});
    }
    m_wake.notify_all();
}

void PackReader::OpenJob(std::string path)
{
    {
        const std::lock_guard lock(m_mutex);
        m_orders.push_back(Order{std::move(path), {}, AddFrom::Named, {}});
    }
    m_wake.notify_all();
}

std::deque<PacksRead> PackReader::Take(size_t most)
{
    std::deque<PacksRead> taken;
    bool left = false;
    {
        const std::lock_guard lock(m_mutex);
        size_t packs = 0;
        // The count is checked before each batch, so the last batch taken can go past most: with
        // most 100 and batches of 60, two are taken, 120 packs. A job result counts no packs, so
        // several can be taken at once.
        while (!m_results.empty() && packs < most) {
            packs += m_results.front().Packs.size();
            taken.push_back(std::move(m_results.front()));
            m_results.pop_front();
        }
        left = !m_results.empty();
    }
    if (left && m_ready)
        m_ready();
    return taken;
}

void PackReader::Hand(PacksRead read)
{
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        // ready fires only when results go from none to some; later batches wait for Take, which
        // calls ready again while any are left.
        first = m_results.empty();
        m_results.push_back(std::move(read));
    }
    // One call for results the window has not taken yet is enough.
    if (first && m_ready)
        m_ready();
}

void PackReader::Work(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        Order order;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_orders.empty(); });
            if (m_stopping)
                return;
            order = std::move(m_orders.front());
            m_orders.pop_front();
        }
        if (order.Job) {
            PacksRead read;
            read.Job = ReadJobFile(*order.Job, m_tr);
            if (stop.stop_requested())
                return;
            Hand(std::move(read));
            continue;
        }
        PacksRead batch;
        auto handed = std::chrono::steady_clock::now();
        // Each pack read joins the batch, which is handed on once 100 ms have passed since the
        // last hand-off or 128 packs have gathered. Time is checked only when a pack arrives, so
        // one slow pack delays the hand-off.
        const auto take = [&](PackTracks tracks) {
            batch.Packs.push_back(std::move(tracks));
            const auto now = std::chrono::steady_clock::now();
            if (now - handed >= BatchTime || batch.Packs.size() >= BatchPacks) {
                Hand(std::exchange(batch, {}));
                handed = now;
            }
        };
        AddRead read = ReadAddPaths(order.Paths, order.From, order.Refused, m_tr, take, stop);
        if (stop.stop_requested())
            return;
        // The last batch carries the Add's AddRead, so the taker learns the order has ended even
        // when that batch holds no packs.
        batch.Ended = std::move(read);
        Hand(std::move(batch));
        // What the reading freed on this thread stays in its pool otherwise.
        ReturnFreeMemory();
    }
}

} // namespace trackmint

#pragma once

#include "runtime/CodePage.h"
#include "state/PackTracks.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace trackmint {

// The decoded names of NamesPerBatch tracks (fewer in the last batch), in
// track order, level after level, each with its case folded for Find.
// Never changed once made, so both threads may read it.
struct TrackNames
{
    // Where every name of the batch reads as its own bytes, as ASCII names
    // do, Text and TextEnds stay empty and the names are the header's.
    std::string Text;
    std::string Folded;
    std::vector<uint32_t> TextEnds; // where each name ends in Text
    std::vector<uint32_t> FoldedEnds;

    size_t Count() const { return FoldedEnds.size(); }
    // The name at, raw being its bytes in the header.
    std::string_view Name(size_t at, std::string_view raw) const;
    std::string_view FoldedName(size_t at) const;
};

inline constexpr size_t NamesPerBatch = 1 << 16;

// The page of a name CodePage knows, the system's for an empty one.
CodePage PageNamed(const std::string& page);
// Decodes the names of the tracks of pack from page, track from to track to.
TrackNames DecodeNames(const PackTracks& pack, const CodePage& page, size_t from, size_t to);
// The tracks, first counting from first, of names whose names hold the
// folded text (FoldCase); every one for an empty text. False, with rows as
// they stand, when stopped asks it to stop.
bool FindIn(const TrackNames& names, size_t first, const std::string& folded,
            std::vector<uint32_t>& rows, const std::function<bool()>& stopped = {});

// What the reader hands back, in the order it did the work.
struct TrackNamesResult
{
    uint64_t Generation = 0;                 // of the request it worked for
    std::shared_ptr<const TrackNames> Names; // the next batch decoded, or
    bool Found = false;                      // a Find over every batch so far
    std::vector<uint32_t> Rows;              // of the batch, or of the Find
};

// The worker behind a TracksView: decodes the names batch after batch, and
// runs the latest Find over what it has whenever one is asked.
class TrackNamesReader
{
public:
    TrackNamesReader(std::shared_ptr<const PackTracks> pack, size_t count,
                     std::function<void()> ready);
    ~TrackNamesReader();
    TrackNamesReader(const TrackNamesReader&) = delete;
    TrackNamesReader& operator=(const TrackNamesReader&) = delete;

    // The names from page, and rows holding text; a newer request replaces
    // an older one, and stops its Find.
    void Ask(uint64_t generation, std::string page, std::string text);
    std::deque<TrackNamesResult> Take();

private:
    struct Request
    {
        uint64_t Generation = 0;
        std::string Page;
        std::string Text;
    };

    void Work(const std::stop_token& stop);
    void Hand(TrackNamesResult result);
    bool Newer(uint64_t generation);

    std::shared_ptr<const PackTracks> m_pack;
    size_t m_count;
    std::function<void()> m_ready;
    std::mutex m_mutex;
    // A plain condition and a flag, not a wait on the stop token: that wait's
    // stop callback can miss its wake-up in the MinGW run time, and the
    // destructor then waits for good.
    std::condition_variable m_wake;
    bool m_stopping = false;
    Request m_request;
    bool m_asked = false;
    std::deque<TrackNamesResult> m_results;
    std::jthread m_thread;
};

} // namespace trackmint

#pragma once

#include "view/JobView.h"
#include "view/PacksView.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace trackmint {

// What reading the paths of one Add found besides the packs it read.
struct AddRead
{
    std::vector<std::string> Failed; // "path: why", in the order met
    std::optional<IoError> Only;     // the error itself, while it is the only one
    std::vector<std::string> Ignored;
};

// Reads what Add lists, in the order Add lists it: folders give the packs
// directly inside them, chosen files are taken in natural order. Each pack
// read is handed to take; it stops between two packs once stop is requested.
AddRead ReadAddPaths(const std::vector<std::string>& paths, AddFrom from,
                     const std::vector<std::string>& refused, const Translator& tr,
                     const std::function<void(PackTracks)>& take, const std::stop_token& stop = {});
// The error box and the notice that tell of read.
void TellAdd(const AddRead& read, const Translator& tr, AddReport& report);

// A part of an order, as the reader hands it back.
struct PacksRead
{
    std::vector<PackTracks> Packs;  // read, in list order
    std::optional<AddRead> Ended;   // the Add is done: what else it found
    std::optional<ReadListJob> Job; // a job read whole, packs and all
};

// The worker behind a PacksView's AddLater and OpenJobLater: takes the
// orders one after the other and hands back what it read in batches of a
// few dozen milliseconds' reading or a hundred packs. ready is called on the
// worker's thread when results wait and the last call's have been taken, and
// by Take on the taker's thread when it leaves some.
class PackReader
{
public:
    PackReader(const Translator& tr, std::function<void()> ready);
    ~PackReader();
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;

    void Add(std::vector<std::string> paths, AddFrom from, std::vector<std::string> refused);
    void OpenJob(std::string path);
    // What was handed back, up to about most packs; ready is called again
    // when more is left.
    std::deque<PacksRead> Take(size_t most);

private:
    struct Order
    {
        std::optional<std::string> Job;
        std::vector<std::string> Paths;
        AddFrom From = AddFrom::Named;
        std::vector<std::string> Refused;
    };

    void Work(const std::stop_token& stop);
    void Hand(PacksRead read);

    const Translator& m_tr;
    std::function<void()> m_ready;
    std::mutex m_mutex;
    // A plain condition and a flag, not a wait on the stop token: that wait's
    // stop callback can miss its wake-up in the MinGW run time, and the
    // destructor then waits for good.
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<Order> m_orders;
    std::deque<PacksRead> m_results;
    // Last: stopped and joined before anything it uses goes.
    std::jthread m_thread;
};

} // namespace trackmint

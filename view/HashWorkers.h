#pragma once

#include "state/CollectionState.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace trackmint {

// Hashes the blocks of listed packs on a few threads of its own. Each result
// goes to done on the worker's thread; the shell hands it on to its window
// thread, where PacksView::TakeHashes takes it (or drops it when the pack is
// gone or has been read again). A failure gives nothing as hashes.
class HashWorkers
{
public:
    using Done =
        std::function<void(PackId pack, FileStamp stamp, std::optional<BlockHashes> hashes)>;

    explicit HashWorkers(Done done, size_t threads = 2);
    // Stops the work under way and waits for the threads.
    ~HashWorkers();
    HashWorkers(const HashWorkers&) = delete;
    HashWorkers& operator=(const HashWorkers&) = delete;

    void Start(std::vector<HashRequest> requests);
    // Whether no request waits or runs.
    bool Idle() const;

private:
    void Work(const std::stop_token& stop);

    Done m_done;
    mutable std::mutex m_mutex;
    // A plain condition and a flag, not a wait on the stop token: that wait's
    // stop callback can miss its wake-up in the MinGW run time, and the
    // destructor then waits for good.
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<HashRequest> m_queue;
    size_t m_busy = 0;
    std::vector<std::jthread> m_threads;
};

} // namespace trackmint

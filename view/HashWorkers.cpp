/*
 * Runs a pool of worker threads that take hash requests from one queue under a shared mutex, hash
 * each pack's blocks and pass the result to the done callback on the worker's own thread. Start
 * appends requests and wakes the workers. m_busy counts requests taken but not yet reported, so
 * Idle is true only when the queue is empty and no worker is between taking and finishing a
 * request.
 */
#include "view/HashWorkers.h"

#include "runtime/Memory.h"

#include <exception>
#include <utility>

namespace trackmint {

HashWorkers::HashWorkers(Done done, size_t threads) : m_done(std::move(done))
{
    // A thread count of zero still starts one worker, so queued requests always have a thread to
    // take them.
    for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i)
        m_threads.emplace_back([this](const std::stop_token& stop) { Work(stop); });
}

HashWorkers::~HashWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    for (std::jthread& thread : m_threads)
        thread.request_stop();
    m_wake.notify_all();
    // Clearing the vector destroys each jthread, which joins it; the flag set under the lock makes
    // every wait return, and queued requests are then dropped.
    m_threads.clear();
}

void HashWorkers::Start(std::vector<HashRequest> requests)
{
    if (requests.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        for (HashRequest& request : requests)
            m_queue.push_back(std::move(request));
    }
    m_wake.notify_all();
}

bool HashWorkers::Idle() const
{
    const std::lock_guard lock(m_mutex);
    return m_queue.empty() && m_busy == 0;
}

void HashWorkers::Work(const std::stop_token& stop)
{
    for (;;) {
        HashRequest request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_busy;
        }
        std::optional<BlockHashes> hashes;
        try {
            hashes = HashBlocks(request.Path, request.Tracks->Header, request.Stamp, stop);
        } catch (const std::exception&) {
            // A pack that cannot be read through counts no repeats.
        }
        // A stop drops the result: nobody waits for it any more.
        if (!stop.stop_requested())
            m_done(request.Pack, request.Stamp, std::move(hashes));
        bool idle = false;
        {
            const std::lock_guard lock(m_mutex);
            --m_busy;
            idle = m_queue.empty();
        }
        // What the hashing freed on this thread stays in its pool otherwise.
        if (idle)
            ReturnFreeMemory();
    }
}

} // namespace trackmint

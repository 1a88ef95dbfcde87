#pragma once

#include <chrono>
#include <cstdint>

namespace trackmint {

// Lets the first report through, and the first that reaches the total, and
// otherwise one in every Interval at most: a merge of many small tracks
// would flood a window's thread with reports it cannot show anyway.
class ProgressThrottle
{
public:
    bool Due(int64_t done, int64_t total)
    {
        const Clock::time_point now = Clock::now();
        const bool end = done >= total && !m_endPassed;
        if (m_passed && !end && now - m_last < Interval)
            return false;
        m_passed = true;
        m_endPassed = m_endPassed || done >= total;
        m_last = now;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Interval{33};

    bool m_passed = false;
    bool m_endPassed = false;
    Clock::time_point m_last;
};

} // namespace trackmint

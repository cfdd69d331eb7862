// Korrin::Util::SteadyTime: a point of the monotonic clock, for durations that wall-clock changes must not bend (the
// length of a take, the player's clock without sound). Callable from any thread.
#pragma once

#include <chrono>

namespace Korrin {
namespace Util {

class SteadyTime
{
public:
    using Clock = std::chrono::steady_clock;

    class Duration
    {
    public:
        Duration() = default;
        explicit Duration(Clock::duration value)
            : m_value(value)
        { }
        // Whole units, truncated toward zero.
        long long Milliseconds() const;
        long long Microseconds() const;
        Clock::duration Value() const { return m_value; }

    private:
        Clock::duration m_value {};
    };

    SteadyTime() = default; // the clock's epoch; every Now() is later
    static SteadyTime Now();

    Duration operator-(const SteadyTime& earlier) const { return Duration(m_point - earlier.m_point); }
    SteadyTime operator+(const Duration& duration) const { return SteadyTime(m_point + duration.Value()); }
    bool operator<(const SteadyTime& other) const { return m_point < other.m_point; }
    bool operator==(const SteadyTime& other) const { return m_point == other.m_point; }
    Clock::time_point Value() const { return m_point; }

private:
    explicit SteadyTime(Clock::time_point point)
        : m_point(point)
    { }

    Clock::time_point m_point {};
};

} // namespace Util
} // namespace Korrin

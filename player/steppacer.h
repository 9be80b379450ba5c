#pragma once

#include <chrono>

// Paces the frame delay's count on the monotonic clock, so that a count step
// takes the same time on any machine and a preempted count catches up instead
// of dragging the frame out.
class StepPacer
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::nanoseconds StepTime{2000};

    void begin() { m_deadline = Clock::now(); }
    void step()
    {
        m_deadline += StepTime;
        while (Clock::now() < m_deadline) {
        }
    }

private:
    Clock::time_point m_deadline;
};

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

    void begin() { deadline = Clock::now(); }
    void step()
    {
        deadline += StepTime;
        while (Clock::now() < deadline) {
        }
    }

private:
    Clock::time_point deadline;
};

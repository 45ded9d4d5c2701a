#pragma once

#include <chrono>
#include <optional>

namespace platform
{

/// The calendar time of the device. The engine's clocks measure play time; dates the player sees
/// or the game stores (first start, last start, the second-day check) come from here.
class WallClock
{
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    /// Pins Now() to `time` (tests, bots); nothing: the system clock again.
    static void Force(std::optional<TimePoint> time);
};

} // namespace platform

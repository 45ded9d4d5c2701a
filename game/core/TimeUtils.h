#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

/// Conversions between local date-times and millisecond counts.
class TimeUtils
{
  public:
    /// 100-nanosecond ticks, the resolution of the game's date-times.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    /// A wall-clock time in the device's local time zone. Coarser local times (milliseconds, seconds)
    /// convert to it implicitly.
    using DateTime = std::chrono::local_time<Ticks>;

    /// Milliseconds from the epoch, taken in local time, to `dt` (a local time), truncated toward zero.
    static std::int64_t DateTimeToLong(DateTime dt);
    /// The local time `d` milliseconds after the epoch taken in local time.
    static DateTime LongToDateTime(std::int64_t d);
    /// The epoch (1970-01-01 00:00 UTC) as a local time, with the zone's offset at that moment.
    static DateTime LocalEpoch();
    /// The local time now.
    static DateTime Now();
};

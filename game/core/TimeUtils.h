#pragma once

#include <chrono>
#include <cstdint>

/// Conversions between local date-times and millisecond counts.
class TimeUtils
{
  public:
    /// A wall-clock time in the device's local time zone, to the millisecond.
    using DateTime = std::chrono::local_time<std::chrono::milliseconds>;

    /// Milliseconds from the epoch, taken in local time, to `dt` (a local time).
    static std::int64_t DateTimeToLong(DateTime dt);
    /// The local time `d` milliseconds after the epoch taken in local time.
    static DateTime LongToDateTime(std::int64_t d);
    /// The epoch (1970-01-01 00:00 UTC) as a local time.
    static DateTime LocalEpoch();
    /// The local time now.
    static DateTime Now();
};

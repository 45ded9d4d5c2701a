#include "core/TimeUtils.h"

#include <ctime>

namespace
{

// The local time zone's offset from UTC at a given moment, in seconds.
std::int64_t OffsetAt(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return static_cast<std::int64_t>(timegm(&local)) - static_cast<std::int64_t>(moment);
}

} // namespace

TimeUtils::DateTime TimeUtils::LocalEpoch()
{
    return DateTime(std::chrono::seconds(OffsetAt(0)));
}

std::int64_t TimeUtils::DateTimeToLong(DateTime dt)
{
    // duration_cast truncates toward zero, also for times before the epoch.
    return std::chrono::duration_cast<std::chrono::milliseconds>(dt - LocalEpoch()).count();
}

TimeUtils::DateTime TimeUtils::LongToDateTime(std::int64_t d)
{
    return LocalEpoch() + std::chrono::milliseconds(d);
}

TimeUtils::DateTime TimeUtils::Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto sinceEpoch = std::chrono::duration_cast<Ticks>(now.time_since_epoch());
    return DateTime(sinceEpoch + std::chrono::seconds(OffsetAt(seconds)));
}

/*
 * Answers Now() from one process-wide slot behind a mutex: the pinned time while one is set,
 * otherwise the system clock.
 */
#include "platform/WallClock.h"

#include "engine/StaticReset.h"

#include <mutex>

namespace platform
{

namespace
{

struct Forced
{
    std::mutex mutex;
    std::optional<WallClock::TimePoint> time;
};

Forced &State()
{
    static Forced forced;
    // Runs once, on the first use of the slot, so that a static reset drops a pinned time.
    static const bool registered = engine::StaticReset::Register([] { WallClock::Force(std::nullopt); });
    (void)registered;
    return forced;
}

} // namespace

WallClock::TimePoint WallClock::Now()
{
    Forced &state = State();
    std::lock_guard lock(state.mutex);
    return state.time ? *state.time : std::chrono::system_clock::now();
}

void WallClock::Force(std::optional<TimePoint> time)
{
    Forced &state = State();
    std::lock_guard lock(state.mutex);
    state.time = time;
}

} // namespace platform

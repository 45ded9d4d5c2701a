#pragma once

#include "core/SingletonGetMono.h"

#include <cstdint>
#include <ctime>

/// The game's notion of a new day, taken from the game server's clock rather than the device's:
/// each new calendar day resets the day's counters once.
class BeijingTime : public SingletonGetMono<BeijingTime>
{
  public:
    /// The day-change rule for the server's Unix time `httptime` (seconds). Against the test server
    /// the device's clock stands in for it.
    void GetTime(std::int64_t httptime);
    /// Once ever: the second-day reports to the host.
    void Day2open();
    /// Resets the day's counters and gives the day's free lottery chance.
    void updateDay();

    /// The last server time received, local.
    std::tm time{};
};

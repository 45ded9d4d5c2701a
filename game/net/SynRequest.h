#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// The balance synchronisation: the reward position as `coin` and the balance as float text.
struct SynRequest
{
    std::string coin;
    std::string coin_today = "0";
    std::string money;
    std::string money_today = "0";
    std::int32_t rv_count = 0;

    /// The player's state now: reward position, balance and the rewarded-video and interstitial counts.
    static SynRequest Current();

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
};

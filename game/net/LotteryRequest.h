#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// The lottery state the game uploads: counters as decimal texts, fragments as float text.
struct LotteryRequest
{
    std::string lotteryNum;
    std::string allDebrisNum;
    std::string redmergaNum;
    std::string redmergalotteryNum;
    std::string showVideoNum;
    std::int32_t NextRedNum = 0;
    std::int32_t isOne = 0;
    std::int32_t aliShow = 0;

    /// The player's lottery state now.
    static LotteryRequest Current();

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
};

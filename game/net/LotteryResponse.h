#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// The lottery state as the server holds it; the counters arrive as texts and are parsed on use.
struct LotteryResponse
{
    std::string lotteryNum;
    std::string allDebrisNum;
    std::string redmergaNum;
    std::string showVideoNum;
    std::string redmergalotteryNum;
    std::int32_t NextRedNum = 0;
    std::int32_t isOne = 0;
    std::int32_t aliShow = 0;

    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static LotteryResponse FromJson(const base::JsonMapper::Json &json);
    /// True when every counter is 0 or absent: the state of an account that never held one.
    bool IsBlank() const;
};

#include "net/LotteryResponse.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

using base::JsonMapper;

LotteryResponse LotteryResponse::FromJson(const JsonMapper::Json &json)
{
    LotteryResponse record;
    JsonMapper::Read(json, "lotteryNum", record.lotteryNum);
    JsonMapper::Read(json, "allDebrisNum", record.allDebrisNum);
    JsonMapper::Read(json, "redmergaNum", record.redmergaNum);
    JsonMapper::Read(json, "showVideoNum", record.showVideoNum);
    JsonMapper::Read(json, "redmergalotteryNum", record.redmergalotteryNum);
    JsonMapper::Read(json, "NextRedNum", record.NextRedNum);
    JsonMapper::Read(json, "isOne", record.isOne);
    JsonMapper::Read(json, "aliShow", record.aliShow);
    return record;
}

bool LotteryResponse::IsBlank() const
{
    const auto zero = [](const std::string &text)
    {
        if (text.empty())
        {
            return true;
        }
        char *end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return end == text.c_str() + text.size() && value == 0.0;
    };
    return zero(lotteryNum) && zero(allDebrisNum) && zero(redmergaNum) && zero(showVideoNum) &&
           zero(redmergalotteryNum);
}

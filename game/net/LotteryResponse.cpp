#include "net/LotteryResponse.h"

#include <nlohmann/json.hpp>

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

#include "net/LotteryRequest.h"

#include "data/DataManager.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

LotteryRequest LotteryRequest::Current()
{
    LotteryRequest request;
    request.lotteryNum = std::to_string(DataManager::getCurrentLottery());
    // Fragments can be fractional, so they go through the float formatter instead of to_string.
    request.allDebrisNum = JsonMapper::Text(DataManager::getCurrentDebris());
    request.redmergaNum = std::to_string(DataManager::getMergaRedNum());
    request.redmergalotteryNum = std::to_string(DataManager::getRedMergaLotteryNum());
    request.showVideoNum = std::to_string(DataManager::getShowVideoNum());
    // `isOne` is not taken from DataManager and goes out as 0.
    request.NextRedNum = DataManager::getRedint();
    request.aliShow = DataManager::getShowAli();
    return request;
}

JsonMapper::Json LotteryRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["lotteryNum"] = lotteryNum;
    json["allDebrisNum"] = allDebrisNum;
    json["redmergaNum"] = redmergaNum;
    json["redmergalotteryNum"] = redmergalotteryNum;
    json["showVideoNum"] = showVideoNum;
    json["NextRedNum"] = NextRedNum;
    json["isOne"] = isOne;
    json["aliShow"] = aliShow;
    return json;
}

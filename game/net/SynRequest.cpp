#include "net/SynRequest.h"

#include "data/DataManager.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

SynRequest SynRequest::Current()
{
    SynRequest request;
    request.coin = std::to_string(DataManager::getRedint());
    request.money = JsonMapper::Text(DataManager::getCurrentMoney());
    // Sent as one sum: 3 videos and 2 interstitials give 5.
    request.rv_count = DataManager::getRvCount() + DataManager::getInterCount();
    return request;
}

JsonMapper::Json SynRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["coin"] = coin;
    json["coin_today"] = coin_today;
    json["money"] = money;
    json["money_today"] = money_today;
    json["rv_count"] = rv_count;
    return json;
}

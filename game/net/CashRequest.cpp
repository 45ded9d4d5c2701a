/*
 * Builds a withdrawal request from an amount and the stored user's id, and writes it out as a JSON
 * object.
 */
#include "net/CashRequest.h"

#include "data/HttpDataManager.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

CashRequest CashRequest::Of(float cash)
{
    CashRequest request;
    request.amount = JsonMapper::Text(cash);
    request.account = std::to_string(HttpDataManager::getUser().user_id);
    return request;
}

JsonMapper::Json CashRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["code"] = code;
    json["amount"] = amount;
    json["wd_type"] = wd_type;
    json["account"] = account;
    // Created as an array up front, so an empty `data` still goes out as [].
    json["data"] = JsonMapper::Json::array();
    for (const auto &item : data)
    {
        json["data"].push_back(item.ToJson());
    }
    return json;
}

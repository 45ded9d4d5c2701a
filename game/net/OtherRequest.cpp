#include "net/OtherRequest.h"

#include "base/Crypto.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

OtherRequest OtherRequest::Create(std::string accountId, std::string actionSetId, const std::string &imei,
                                  std::int64_t actionTime)
{
    OtherRequest request;
    request.account_id = std::move(accountId);
    request.user_action_set_id = std::move(actionSetId);
    ActionRequest action;
    action.action_time = actionTime;
    action.user_id.hash_imei = base::Crypto::Md5Hex(imei);
    request.actions.push_back(action);
    return request;
}

JsonMapper::Json OtherRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["account_id"] = account_id;
    json["user_action_set_id"] = user_action_set_id;
    // Set before the loop, so a request without actions still sends an empty array.
    json["actions"] = JsonMapper::Json::array();
    for (const ActionRequest &action : actions)
    {
        JsonMapper::Json entry = JsonMapper::Json::object();
        entry["action_time"] = action.action_time;
        entry["user_id"] = {{"hash_imei", action.user_id.hash_imei}};
        entry["action_type"] = action.action_type;
        entry["action_param"] = {{"length_of_stay", action.action_param.length_of_stay}};
        json["actions"].push_back(entry);
    }
    return json;
}

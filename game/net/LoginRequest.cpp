#include "net/LoginRequest.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

LoginRequest LoginRequest::SignIn(const std::string &deviceId)
{
    LoginRequest request;
    // 0 goes with the device sign-in, where the device identifier doubles as the open id; Bind
    // sends 1 with the WeChat id.
    request.platform = 0;
    request.openid = deviceId;
    request.device_id = deviceId;
    request.country = "CN";
    return request;
}

LoginRequest LoginRequest::Bind(const std::string &openId, const std::string &token, const std::string &deviceId)
{
    LoginRequest request;
    request.platform = 1;
    request.openid = openId;
    request.device_id = deviceId;
    request.token = token;
    return request;
}

JsonMapper::Json LoginRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["platform"] = platform;
    json["openid"] = openid;
    json["device_id"] = device_id;
    json["token"] = token;
    json["pl_name"] = pl_name;
    json["pl_avatar_url"] = pl_avatar_url;
    json["adid"] = adid;
    json["country"] = country;
    json["token_for_business"] = token_for_business;
    json["master_pk_name"] = master_pk_name;
    json["is_new"] = is_new;
    return json;
}

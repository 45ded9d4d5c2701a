#include "net/WithDrawResponseData.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

WithDrawResponseData WithDrawResponseData::FromJson(const JsonMapper::Json &json)
{
    WithDrawResponseData record;
    JsonMapper::Read(json, "status", record.status);
    return record;
}

JsonMapper::Json WithDrawResponseDataRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["status"] = status;
    return json;
}

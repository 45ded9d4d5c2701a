#include "net/HttpTime.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

HttpTime HttpTime::FromJson(const JsonMapper::Json &json)
{
    HttpTime record;
    JsonMapper::Read(json, "timestamp", record.timestamp);
    return record;
}

std::string HttpTime::OutOfRange() const
{
    return timestamp <= 0 ? "timestamp " + std::to_string(timestamp) + " is not positive" : "";
}

/*
 * Carries the active-day count to and from a one-field JSON object, and reports a negative count
 * as unusable; zero passes.
 */
#include "net/Days.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

JsonMapper::Json Days::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["days"] = days;
    return json;
}

Days Days::FromJson(const JsonMapper::Json &json)
{
    Days record;
    JsonMapper::Read(json, "days", record.days);
    return record;
}

std::string Days::OutOfRange() const
{
    return days < 0 ? "days " + std::to_string(days) + " is negative" : "";
}

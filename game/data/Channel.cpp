/*
 * Writes a Channel as a JSON object and reads it back under the same two keys, so a key renamed in
 * one method must change in both.
 */
#include "data/Channel.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

JsonMapper::Json Channel::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["channel"] = channel;
    json["composite_ball_number"] = composite_ball_number;
    return json;
}

Channel Channel::FromJson(const JsonMapper::Json &json)
{
    Channel record;
    JsonMapper::Read(json, "channel", record.channel);
    JsonMapper::Read(json, "composite_ball_number", record.composite_ball_number);
    return record;
}

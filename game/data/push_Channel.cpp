/*
 * Maps one channel's override to and from a JSON object. The two methods must use the same keys,
 * or a written record would not read back equal.
 */
#include "data/push_Channel.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

JsonMapper::Json push_Channel::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["push_channel"] = push_channel;
    json["push_composite_ball_number"] = push_composite_ball_number;
    return json;
}

push_Channel push_Channel::FromJson(const JsonMapper::Json &json)
{
    push_Channel record;
    JsonMapper::Read(json, "push_channel", record.push_channel);
    JsonMapper::Read(json, "push_composite_ball_number", record.push_composite_ball_number);
    return record;
}

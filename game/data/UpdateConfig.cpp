/*
 * Maps the update information to and from a JSON object with five text fields. Both directions
 * spell out the same keys, so a new field has to be added to each, or it is lost on a round trip.
 */
#include "data/UpdateConfig.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

JsonMapper::Json UpdateConfig::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["latest_version"] = latest_version;
    json["force_version"] = force_version;
    json["path"] = path;
    json["title"] = title;
    json["des"] = des;
    return json;
}

UpdateConfig UpdateConfig::FromJson(const JsonMapper::Json &json)
{
    UpdateConfig record;
    JsonMapper::Read(json, "latest_version", record.latest_version);
    JsonMapper::Read(json, "force_version", record.force_version);
    JsonMapper::Read(json, "path", record.path);
    JsonMapper::Read(json, "title", record.title);
    JsonMapper::Read(json, "des", record.des);
    return record;
}

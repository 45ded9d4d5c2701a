#include "data/SphereInfo.h"

#include <nlohmann/json.hpp>

using platform::JsonMapper;

JsonMapper::Json SphereInfo::ToJson() const
{
    JsonMapper::Json json;
    json["id"] = id;
    json["pos"] = JsonMapper::Json::array({pos[0], pos[1]});
    json["num"] = num;
    json["rig"] = nullptr;
    return json;
}

SphereInfo SphereInfo::FromJson(const JsonMapper::Json &json)
{
    SphereInfo info;
    JsonMapper::Read(json, "id", info.id);
    if (const JsonMapper::Json *pos = JsonMapper::Array(json, "pos"))
    {
        if (pos->size() != 2 || !(*pos)[0].is_number() || !(*pos)[1].is_number())
        {
            throw JsonMapper::Error("field \"pos\" is not two numbers");
        }
        info.pos = {(*pos)[0].get<double>(), (*pos)[1].get<double>()};
    }
    JsonMapper::Read(json, "num", info.num);
    return info;
}

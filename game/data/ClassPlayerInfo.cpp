#include "data/ClassPlayerInfo.h"

#include <nlohmann/json.hpp>

using platform::JsonMapper;

JsonMapper::Json ClassPlayerInfo::ToJson() const
{
    JsonMapper::Json json;
    json["level"] = level;
    json["exp"] = exp;
    json["maxScore"] = maxScore;
    json["levelScore"] = levelScore;
    json["score"] = score;
    json["listSphereInfo"] = JsonMapper::Json::array();
    for (const SphereInfo &sphere : listSphereInfo)
    {
        json["listSphereInfo"].push_back(sphere.ToJson());
    }
    return json;
}

std::string ClassPlayerInfo::ToLine() const
{
    return JsonMapper::Dump(ToJson());
}

ClassPlayerInfo ClassPlayerInfo::FromLine(const std::string &line)
{
    const JsonMapper::Json json = JsonMapper::Json::parse(line, nullptr, false);
    if (json.is_discarded())
    {
        throw JsonMapper::Error("not JSON");
    }
    if (!json.is_object())
    {
        throw JsonMapper::Error("not a JSON object");
    }
    ClassPlayerInfo info;
    JsonMapper::Read(json, "level", info.level);
    JsonMapper::Read(json, "exp", info.exp);
    JsonMapper::Read(json, "maxScore", info.maxScore);
    JsonMapper::Read(json, "levelScore", info.levelScore);
    JsonMapper::Read(json, "score", info.score);
    if (const JsonMapper::Json *list = JsonMapper::Array(json, "listSphereInfo"))
    {
        for (const JsonMapper::Json &item : *list)
        {
            info.listSphereInfo.push_back(SphereInfo::FromJson(item));
        }
    }
    return info;
}

#include "data/ClassPlayerInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

using base::JsonMapper;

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
        // One past the limit is enough to know the board is over it.
        const std::size_t count = std::min(list->size(), kMaxSpheres + 1);
        info.listSphereInfo.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            info.listSphereInfo.push_back(SphereInfo::FromJson((*list)[i]));
        }
    }
    return info;
}

std::vector<std::string> ClassPlayerInfo::KeepInRange()
{
    std::vector<std::string> outOfRange;
    const ClassPlayerInfo fresh;
    const auto hold =
        [&outOfRange](const char *name, std::int32_t &value, std::int32_t lo, std::int32_t hi, std::int32_t fallback)
    {
        if (value < lo || value > hi)
        {
            outOfRange.push_back(std::string(name) + " " + std::to_string(value));
            value = fallback;
        }
    };
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    hold("level", level, 1, kTop, fresh.level);
    hold("exp", exp, 0, kTop, fresh.exp);
    hold("maxScore", maxScore, 0, kTop, fresh.maxScore);
    hold("levelScore", levelScore, 0, kMaxLevelScore, fresh.levelScore);
    hold("score", score, 0, kTop, fresh.score);
    if (listSphereInfo.size() > kMaxSpheres)
    {
        outOfRange.push_back("a board of more than " + std::to_string(kMaxSpheres) + " spheres");
        listSphereInfo.clear();
    }
    const std::size_t stored = listSphereInfo.size();
    std::erase_if(listSphereInfo, [](const SphereInfo &sphere) { return !sphere.InRange(); });
    if (listSphereInfo.size() < stored)
    {
        outOfRange.push_back(std::to_string(stored - listSphereInfo.size()) + " of " + std::to_string(stored) +
                             " spheres");
    }
    return outOfRange;
}

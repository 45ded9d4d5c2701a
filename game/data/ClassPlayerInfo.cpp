/*
 * Stores the player record as one line of JSON and reads it back in two steps. FromLine checks the
 * form: it accepts only a JSON object and, when given a list, notes wrongly typed fields there
 * instead of throwing. KeepInRange then checks the values and drops what the game could not have
 * written, so a line from disk needs both calls, in that order.
 */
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

ClassPlayerInfo ClassPlayerInfo::FromLine(const std::string &line, std::vector<std::string> *wrongTyped)
{
    // Parsing with exceptions off gives a discarded value for bad text, so callers see
    // JsonMapper::Error and not the library's own exception.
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
    // A value of the wrong type counts as out of range: it keeps a new record's value and the rest is read.
    const auto read = [&](const char *key, std::int32_t &value)
    {
        try
        {
            JsonMapper::Read(json, key, value);
        }
        catch (const JsonMapper::Error &)
        {
            if (wrongTyped == nullptr)
            {
                throw;
            }
            constexpr std::size_t kShown = 40;
            // The offending value is quoted for the caller's message, cut after 40 bytes so that a
            // huge value cannot flood it.
            const std::string text = JsonMapper::Dump(json.at(key));
            wrongTyped->push_back(std::string(key) + " " +
                                  (text.size() <= kShown ? text : text.substr(0, kShown) + "..."));
        }
    };
    read("level", info.level);
    read("exp", info.exp);
    read("maxScore", info.maxScore);
    read("levelScore", info.levelScore);
    read("score", info.score);
    if (const JsonMapper::Json *list = JsonMapper::Array(json, "listSphereInfo"))
    {
        // One past the limit is enough to know the board is over it.
        const std::size_t count = std::min(list->size(), kMaxSpheres + 1);
        info.listSphereInfo.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            try
            {
                info.listSphereInfo.push_back(SphereInfo::FromJson((*list)[i]));
            }
            catch (const JsonMapper::Error &)
            {
                if (wrongTyped == nullptr)
                {
                    throw;
                }
                // A sphere with a value of the wrong type is a sphere out of range: KeepInRange drops it.
                SphereInfo wrong;
                wrong.num = 0.0;
                info.listSphereInfo.push_back(wrong);
            }
        }
    }
    return info;
}

std::vector<std::string> ClassPlayerInfo::KeepInRange()
{
    std::vector<std::string> outOfRange;
    // A default record supplies the fallbacks, so they follow the field defaults: a level of 0 is
    // reported as "level 0" and becomes 1.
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
    // Size is tested before single spheres are dropped. The other way round, a board of 257 with
    // one bad sphere would shrink to 256 and pass. After the clear, the steps below find nothing
    // more to report.
    if (listSphereInfo.size() > kMaxSpheres)
    {
        outOfRange.push_back("a board of more than " + std::to_string(kMaxSpheres) + " spheres");
        listSphereInfo.clear();
    }
    const std::size_t stored = listSphereInfo.size();
    std::erase_if(listSphereInfo, [](const SphereInfo &sphere) { return !sphere.InRange(); });
    if (listSphereInfo.size() < stored)
    {
        // With 12 spheres stored and 2 dropped this reads "2 of 12 spheres".
        outOfRange.push_back(std::to_string(stored - listSphereInfo.size()) + " of " + std::to_string(stored) +
                             " spheres");
    }
    return outOfRange;
}

/*
 * Converts a board sphere to and from JSON and checks its values. FromJson checks only the form,
 * so InRange has to be asked separately whether the values are usable.
 */
#include "data/SphereInfo.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using base::JsonMapper;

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
    // On a null result the position stays at 0, 0.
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

// The edges count as inside: x = 540 passes, 540.5 does not.
bool SphereInfo::InField() const
{
    return std::isfinite(pos[0]) && std::isfinite(pos[1]) && std::fabs(pos[0]) <= kFieldHalfWidth &&
           std::fabs(pos[1]) <= kFieldHalfHeight;
}

bool SphereInfo::InRange() const
{
    int exponent = 0;
    // frexp gives num = m * 2^exponent with m in [0.5, 1): a power of two has m exactly 0.5.
    const bool power =
        std::isfinite(num) && std::frexp(num, &exponent) == 0.5 && exponent - 1 >= kMinPow && exponent - 1 <= kMaxPow;
    return power && InField() && id != std::numeric_limits<std::int32_t>::min();
}

/*
 * Builds one reward row from a JSON object, all or nothing: the first field that is missing or of
 * the wrong kind rejects the row, so no caller sees a half-filled one.
 */
#include "data/RewardInfo.h"

#include <nlohmann/json.hpp>

namespace
{

template <class T> bool ReadField(const nlohmann::json &json, const char *key, T &out)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number())
    {
        return false;
    }
    if constexpr (std::is_integral_v<T>)
    {
        // Whole-number fields refuse a fraction form: an id of 3 passes, 3.0 does not. The double
        // fields take either.
        if (!it->is_number_integer())
        {
            return false;
        }
    }
    out = it->get<T>();
    return true;
}

} // namespace

std::optional<RewardInfo> RewardInfo::FromJson(const nlohmann::json &json)
{
    if (!json.is_object())
    {
        return std::nullopt;
    }
    RewardInfo row;
    if (!ReadField(json, "id", row.id) || !ReadField(json, "index", row.index) ||
        !ReadField(json, "reward", row.reward) || !ReadField(json, "money", row.money) ||
        !ReadField(json, "time", row.time) || !ReadField(json, "withdraw", row.withdraw))
    {
        return std::nullopt;
    }
    return row;
}

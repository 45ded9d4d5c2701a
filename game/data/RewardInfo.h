#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

/// One row of the reward table "File/number".
struct RewardInfo
{
    /// Row number; the sequence position after the first withdrawal.
    std::int32_t id = 0;
    std::int32_t index = 0;
    /// Yuan paid by the red packet.
    double reward = 0.0;
    /// Before the first withdrawal the row applies while the balance is below this.
    double money = 0.0;
    std::int32_t time = 0;
    /// Yuan paid when the row is used after the first withdrawal.
    double withdraw = 0.0;

    /// The row of a table entry, or nothing when a field is missing or of the wrong form.
    static std::optional<RewardInfo> FromJson(const nlohmann::json &json);
};

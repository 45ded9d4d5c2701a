#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// The account's balance and reward position as the server holds them; the game reads `coin`.
struct SynResponse
{
    std::string package_name;
    std::vector<std::string> extra;
    double money = 0.0;
    double money_today = 0.0;
    std::int32_t coin_today = 0;
    std::int32_t coin = 0;

    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static SynResponse FromJson(const base::JsonMapper::Json &json);
    /// "" when the values can be used; otherwise what is wrong with them.
    std::string OutOfRange() const;
};

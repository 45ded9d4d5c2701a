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

    /// Not on the wire: false when the reply's value was out of range and dropped (it reads 0).
    bool money_read = true;
    bool coin_read = true;

    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static SynResponse FromJson(const base::JsonMapper::Json &json);
    /// Drops a `money` or `coin` out of range (see money_read, coin_read); what was dropped, one text each.
    std::vector<std::string> DropOutOfRange();
};

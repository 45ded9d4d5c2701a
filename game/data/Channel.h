#pragma once

#include "platform/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// A per-channel override of the red-packet merge count.
struct Channel
{
    std::string channel;
    std::int32_t composite_ball_number = 0;

    /// Keys in the order above.
    platform::JsonMapper::Json ToJson() const;
    /// Missing or null fields keep their new-record value; throws platform::JsonMapper::Error on a
    /// field of the wrong form.
    static Channel FromJson(const platform::JsonMapper::Json &json);

    bool operator==(const Channel &) const = default;
};

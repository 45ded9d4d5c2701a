#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// A per-channel override of the red-packet merge count.
struct Channel
{
    std::string channel;
    std::int32_t composite_ball_number = 0;

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static Channel FromJson(const base::JsonMapper::Json &json);

    bool operator==(const Channel &) const = default;
};

#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// A per-channel override of the notification-prompt count.
struct push_Channel
{
    std::string push_channel;
    std::int32_t push_composite_ball_number = 0;

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static push_Channel FromJson(const base::JsonMapper::Json &json);

    bool operator==(const push_Channel &) const = default;
};

#pragma once

#include "platform/JsonMapper.h"

#include <cstdint>
#include <string>

/// Consecutive active days, both ways.
struct Days
{
    std::int32_t days = 0;

    platform::JsonMapper::Json ToJson() const;
    /// Throws platform::JsonMapper::Error on a field of the wrong form.
    static Days FromJson(const platform::JsonMapper::Json &json);
    /// "" when the count can be used; otherwise what is wrong with it.
    std::string OutOfRange() const;
};

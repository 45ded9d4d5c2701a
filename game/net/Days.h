#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// Consecutive active days, both ways.
struct Days
{
    std::int32_t days = 0;

    base::JsonMapper::Json ToJson() const;
    /// Throws base::JsonMapper::Error on a field of the wrong form.
    static Days FromJson(const base::JsonMapper::Json &json);
    /// "" when the count can be used; otherwise what is wrong with it.
    std::string OutOfRange() const;
};

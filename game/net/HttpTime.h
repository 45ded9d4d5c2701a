#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// The server's clock: seconds since 1970-01-01 00:00 UTC.
struct HttpTime
{
    std::int32_t timestamp = 0;

    /// Throws base::JsonMapper::Error on a field of the wrong form.
    static HttpTime FromJson(const base::JsonMapper::Json &json);
    /// "" when the time can be used; otherwise what is wrong with it.
    std::string OutOfRange() const;
};

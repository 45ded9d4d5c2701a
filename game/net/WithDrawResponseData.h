#pragma once

#include "platform/JsonMapper.h"

#include <cstdint>

/// One withdrawal of the account's record; only the length of the record is used.
struct WithDrawResponseData
{
    std::int32_t status = 0;

    /// Throws platform::JsonMapper::Error on a field of the wrong form.
    static WithDrawResponseData FromJson(const platform::JsonMapper::Json &json);
};

/// The same record inside a withdrawal request.
struct WithDrawResponseDataRequest
{
    std::int32_t status = 0;

    platform::JsonMapper::Json ToJson() const;
};

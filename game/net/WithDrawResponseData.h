#pragma once

#include "base/JsonMapper.h"

#include <cstdint>

/// One withdrawal of the account's record; only the length of the record is used.
struct WithDrawResponseData
{
    std::int32_t status = 0;

    /// Throws base::JsonMapper::Error on a field of the wrong form.
    static WithDrawResponseData FromJson(const base::JsonMapper::Json &json);
};

/// The same record inside a withdrawal request.
struct WithDrawResponseDataRequest
{
    std::int32_t status = 0;

    base::JsonMapper::Json ToJson() const;
};

#pragma once

#include "base/JsonMapper.h"

/// Whether the account is a lucky one.
struct LuckyResponse
{
    bool is_lucky_dog = false;

    /// Throws base::JsonMapper::Error on a field of the wrong form.
    static LuckyResponse FromJson(const base::JsonMapper::Json &json);
};

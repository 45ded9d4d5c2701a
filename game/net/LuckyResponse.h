#pragma once

#include "platform/JsonMapper.h"

/// Whether the account is a lucky one.
struct LuckyResponse
{
    bool is_lucky_dog = false;

    /// Throws platform::JsonMapper::Error on a field of the wrong form.
    static LuckyResponse FromJson(const platform::JsonMapper::Json &json);
};

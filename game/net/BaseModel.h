#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// The game server's reply envelope: `code` 200 is success, `data` the payload.
template <class T> struct BaseModel
{
    std::string msg;
    std::int32_t code = 0;
    T data{};
};

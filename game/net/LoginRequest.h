#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// The body of a sign-in and of a WeChat binding.
struct LoginRequest
{
    std::int32_t platform = 0;
    std::string openid;
    std::string device_id;
    std::string token;
    std::string pl_name;
    std::string pl_avatar_url;
    std::string adid;
    std::string country;
    std::string token_for_business;
    std::string master_pk_name;
    bool is_new = false;

    /// The sign-in with the device's identifier.
    static LoginRequest SignIn(const std::string &deviceId);
    /// The binding of the WeChat account `openId` to the device's account.
    static LoginRequest Bind(const std::string &openId, const std::string &token, const std::string &deviceId);

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
};

#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>

/// WeChat's reply to the exchange of a sign-in code: plain JSON, no envelope. The game reads only
/// `openid` and `access_token`.
struct WxModel
{
    std::int32_t errcode = 0;
    std::string errmsg;
    std::string access_token;
    std::string refresh_token;
    std::string openid;
    std::string scope;
    std::string unionid;
    std::int32_t expires_in = 0;

    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static WxModel FromJson(const base::JsonMapper::Json &json);
};

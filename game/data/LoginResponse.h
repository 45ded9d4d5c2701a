#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// The sign-in record the game server sends; the game reads `money`, `user_id` and `is_bind_wechat`.
struct LoginResponse
{
    std::string package_name;
    std::int32_t create_version = 0;
    std::int32_t pk_id = 0;
    double money = 0.0;
    std::int64_t create_time = 0;
    std::int32_t be_invited = 0;
    double share_monty_total = 0.0;
    std::int32_t user_id = 0;
    std::vector<std::string> extra;
    std::string invite_code;
    std::int32_t m2s = 0;
    double money_today = 0.0;
    std::int32_t update_version = 0;
    std::int64_t login_time = 0;
    std::int32_t status = 0;
    std::int32_t rv_count = 0;
    std::string adid;
    std::int32_t coin_today = 0;
    std::int32_t cash_shared = 0;
    double ratio = 0.0;
    std::int32_t coin = 0;
    std::string device_id;
    std::string name;
    std::string country;
    std::int32_t share_wd_total = 0;
    std::int32_t share_invite_num = 0;
    std::string avatar_url;
    std::string token_for_business;
    std::string be_invited_code;
    std::int32_t is_bind_wechat = 0;
    std::int32_t wd_mode = 0;

    /// Not on the wire: false when the reply's `money` was out of range and dropped (it reads 0), so the
    /// balance must not be taken from it.
    bool money_read = true;

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static LoginResponse FromJson(const base::JsonMapper::Json &json);
    /// Drops a `money` out of range (it is not a balance; see money_read); what was dropped, one text each.
    std::vector<std::string> DropOutOfRange();
    /// "" when the record can be used; otherwise what is wrong with it: a sign-in needs its user id.
    std::string OutOfRange() const;

    bool operator==(const LoginResponse &) const = default;
};

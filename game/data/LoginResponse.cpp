/*
 * Converts the sign-in record to and from JSON and checks its balance and user id. ToJson and
 * FromJson cover the same keys, one line per field, so a new field needs a line in both or it is
 * lost on a save and reload. Range checks are separate from parsing: DropOutOfRange repairs a bad
 * balance in place, while OutOfRange only judges the record and changes nothing.
 */
#include "data/LoginResponse.h"

#include "data/Wallet.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

// money_read is not written, so a record read back starts with it true.
JsonMapper::Json LoginResponse::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["package_name"] = package_name;
    json["create_version"] = create_version;
    json["pk_id"] = pk_id;
    json["money"] = money;
    json["create_time"] = create_time;
    json["be_invited"] = be_invited;
    // FromJson uses the same spelling of this key; changing one side alone would lose the value on
    // reload.
    json["share_monty_total"] = share_monty_total;
    json["user_id"] = user_id;
    json["extra"] = extra;
    json["invite_code"] = invite_code;
    json["m2s"] = m2s;
    json["money_today"] = money_today;
    json["update_version"] = update_version;
    json["login_time"] = login_time;
    json["status"] = status;
    json["rv_count"] = rv_count;
    json["adid"] = adid;
    json["coin_today"] = coin_today;
    json["cash_shared"] = cash_shared;
    json["ratio"] = ratio;
    json["coin"] = coin;
    json["device_id"] = device_id;
    json["name"] = name;
    json["country"] = country;
    json["share_wd_total"] = share_wd_total;
    json["share_invite_num"] = share_invite_num;
    json["avatar_url"] = avatar_url;
    json["token_for_business"] = token_for_business;
    json["be_invited_code"] = be_invited_code;
    json["is_bind_wechat"] = is_bind_wechat;
    json["wd_mode"] = wd_mode;
    return json;
}

LoginResponse LoginResponse::FromJson(const JsonMapper::Json &json)
{
    // Each Read fills one field in place. An Error thrown part way discards the half-filled
    // record, so the caller never receives one.
    LoginResponse record;
    JsonMapper::Read(json, "package_name", record.package_name);
    JsonMapper::Read(json, "create_version", record.create_version);
    JsonMapper::Read(json, "pk_id", record.pk_id);
    JsonMapper::Read(json, "money", record.money);
    JsonMapper::Read(json, "create_time", record.create_time);
    JsonMapper::Read(json, "be_invited", record.be_invited);
    JsonMapper::Read(json, "share_monty_total", record.share_monty_total);
    JsonMapper::Read(json, "user_id", record.user_id);
    JsonMapper::Read(json, "extra", record.extra);
    JsonMapper::Read(json, "invite_code", record.invite_code);
    JsonMapper::Read(json, "m2s", record.m2s);
    JsonMapper::Read(json, "money_today", record.money_today);
    JsonMapper::Read(json, "update_version", record.update_version);
    JsonMapper::Read(json, "login_time", record.login_time);
    JsonMapper::Read(json, "status", record.status);
    JsonMapper::Read(json, "rv_count", record.rv_count);
    JsonMapper::Read(json, "adid", record.adid);
    JsonMapper::Read(json, "coin_today", record.coin_today);
    JsonMapper::Read(json, "cash_shared", record.cash_shared);
    JsonMapper::Read(json, "ratio", record.ratio);
    JsonMapper::Read(json, "coin", record.coin);
    JsonMapper::Read(json, "device_id", record.device_id);
    JsonMapper::Read(json, "name", record.name);
    JsonMapper::Read(json, "country", record.country);
    JsonMapper::Read(json, "share_wd_total", record.share_wd_total);
    JsonMapper::Read(json, "share_invite_num", record.share_invite_num);
    JsonMapper::Read(json, "avatar_url", record.avatar_url);
    JsonMapper::Read(json, "token_for_business", record.token_for_business);
    JsonMapper::Read(json, "be_invited_code", record.be_invited_code);
    JsonMapper::Read(json, "is_bind_wechat", record.is_bind_wechat);
    JsonMapper::Read(json, "wd_mode", record.wd_mode);
    return record;
}

std::vector<std::string> LoginResponse::DropOutOfRange()
{
    if (Wallet::IsBalance(money))
    {
        return {};
    }
    // The text is built before money is overwritten, because it quotes the rejected value.
    std::vector<std::string> dropped{"money " + JsonMapper::Text(money) + " is not a balance"};
    money = 0.0;
    // A reply can also carry a plain 0, so this flag is what tells a dropped amount from an empty
    // account.
    money_read = false;
    return dropped;
}

std::string LoginResponse::OutOfRange() const
{
    // A missing user_id leaves the default 0, so absent, zero and negative ids are refused alike,
    // while 1 already passes.
    return user_id > 0 ? "" : "no user id";
}

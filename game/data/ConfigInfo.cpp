/*
 * Converts the remote configuration to a JSON object and back. Both methods name each key by hand,
 * so a new field has to be added to the struct, ToJson and FromJson alike, or it is lost on the
 * way. The two channel lists hand each entry to its own type's ToJson and FromJson.
 */
#include "data/ConfigInfo.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

JsonMapper::Json ConfigInfo::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["composite_ball_number"] = composite_ball_number;
    json["fly_hongbao"] = fly_hongbao;
    json["upgrade_dialog_close_show_inter"] = upgrade_dialog_close_show_inter;
    json["fly_hongbao_show_time"] = fly_hongbao_show_time;
    json["fly_hongbao_close_time"] = fly_hongbao_close_time;
    json["hongbao_dialog_close_show_inter"] = hongbao_dialog_close_show_inter;
    json["lvmax"] = lvmax;
    json["active_Day"] = active_Day;
    json["active_Red"] = active_Red;
    json["tixian_ad_time_100"] = tixian_ad_time_100;
    json["tixian_everyday_time_100"] = tixian_everyday_time_100;
    json["tixian_ad_time_200"] = tixian_ad_time_200;
    json["tixian_everyday_time_200"] = tixian_everyday_time_200;
    // The array is made before the loop so that an empty list is still written, as [], and the key
    // is present.
    json["app_channel"] = JsonMapper::Json::array();
    for (const auto &item : app_channel)
    {
        json["app_channel"].push_back(item.ToJson());
    }
    json["push_channel"] = JsonMapper::Json::array();
    for (const auto &item : push_channel)
    {
        json["push_channel"].push_back(item.ToJson());
    }
    json["push_composite_ball_number"] = push_composite_ball_number;
    json["cash_out"] = cash_out;
    // The double underscore belongs to the stored key; text saved earlier is found only under this
    // exact spelling.
    json["taobao__icon_home"] = taobao__icon_home;
    json["taobao__dialog"] = taobao__dialog;
    json["taobao_appear_time"] = taobao_appear_time;
    return json;
}

ConfigInfo ConfigInfo::FromJson(const JsonMapper::Json &json)
{
    // Starting from a default record is what lets absent keys keep their defaults: without
    // "cash_out" the result still has cash_out true.
    ConfigInfo record;
    // This field is text, while the key of the same name inside a Channel entry is an integer.
    JsonMapper::Read(json, "composite_ball_number", record.composite_ball_number);
    JsonMapper::Read(json, "fly_hongbao", record.fly_hongbao);
    JsonMapper::Read(json, "upgrade_dialog_close_show_inter", record.upgrade_dialog_close_show_inter);
    JsonMapper::Read(json, "fly_hongbao_show_time", record.fly_hongbao_show_time);
    JsonMapper::Read(json, "fly_hongbao_close_time", record.fly_hongbao_close_time);
    JsonMapper::Read(json, "hongbao_dialog_close_show_inter", record.hongbao_dialog_close_show_inter);
    JsonMapper::Read(json, "lvmax", record.lvmax);
    JsonMapper::Read(json, "active_Day", record.active_Day);
    JsonMapper::Read(json, "active_Red", record.active_Red);
    JsonMapper::Read(json, "tixian_ad_time_100", record.tixian_ad_time_100);
    JsonMapper::Read(json, "tixian_everyday_time_100", record.tixian_everyday_time_100);
    JsonMapper::Read(json, "tixian_ad_time_200", record.tixian_ad_time_200);
    JsonMapper::Read(json, "tixian_everyday_time_200", record.tixian_everyday_time_200);
    // Without a list to read, app_channel stays as the new record has it, which is empty.
    if (const JsonMapper::Json *list = JsonMapper::Array(json, "app_channel"))
    {
        record.app_channel.clear();
        for (const JsonMapper::Json &item : *list)
        {
            // One entry of the wrong form throws out of the whole read; the half-filled record is
            // local, so the caller never sees it.
            record.app_channel.push_back(Channel::FromJson(item));
        }
    }
    if (const JsonMapper::Json *list = JsonMapper::Array(json, "push_channel"))
    {
        record.push_channel.clear();
        for (const JsonMapper::Json &item : *list)
        {
            record.push_channel.push_back(push_Channel::FromJson(item));
        }
    }
    JsonMapper::Read(json, "push_composite_ball_number", record.push_composite_ball_number);
    JsonMapper::Read(json, "cash_out", record.cash_out);
    JsonMapper::Read(json, "taobao__icon_home", record.taobao__icon_home);
    JsonMapper::Read(json, "taobao__dialog", record.taobao__dialog);
    JsonMapper::Read(json, "taobao_appear_time", record.taobao_appear_time);
    return record;
}

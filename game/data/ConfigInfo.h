#pragma once

#include "base/JsonMapper.h"
#include "data/Channel.h"
#include "data/push_Channel.h"

#include <cstdint>
#include <string>
#include <vector>

/// The remote configuration. The cash features are on in every new record, also in one read from
/// stored text that lacks `cash_out`; HttpDataManager gives the built-in configuration.
struct ConfigInfo
{
    std::string composite_ball_number;
    std::string fly_hongbao;
    std::string upgrade_dialog_close_show_inter;
    std::string fly_hongbao_show_time;
    std::string fly_hongbao_close_time;
    std::string hongbao_dialog_close_show_inter;
    std::int32_t lvmax = 0;
    std::int32_t active_Day = 0;
    std::int32_t active_Red = 0;
    std::int32_t tixian_ad_time_100 = 0;
    std::int32_t tixian_everyday_time_100 = 0;
    std::int32_t tixian_ad_time_200 = 0;
    std::int32_t tixian_everyday_time_200 = 0;
    std::vector<Channel> app_channel;
    std::vector<push_Channel> push_channel;
    std::int32_t push_composite_ball_number = 0;
    bool cash_out = true;
    bool taobao__icon_home = false;
    bool taobao__dialog = false;
    std::int32_t taobao_appear_time = 0;

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static ConfigInfo FromJson(const base::JsonMapper::Json &json);

    bool operator==(const ConfigInfo &) const = default;
};

#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// The body of the Tencent advertising user-action upload: one app start of this device.
struct OtherRequest
{
    struct User
    {
        /// MD5 text form of the host's "imei".
        std::string hash_imei;
    };
    struct ActionParams
    {
        std::int32_t length_of_stay = 1;
    };
    struct ActionRequest
    {
        /// UTC Unix time in seconds.
        std::int64_t action_time = 0;
        User user_id;
        std::string action_type = "START_APP";
        ActionParams action_param;
    };

    std::string account_id;
    std::string user_action_set_id;
    std::vector<ActionRequest> actions;

    /// One START_APP action at `actionTime` for the device with `imei`.
    static OtherRequest Create(std::string accountId, std::string actionSetId, const std::string &imei,
                               std::int64_t actionTime);
    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
};

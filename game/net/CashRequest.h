#pragma once

#include "base/JsonMapper.h"
#include "net/WithDrawResponseData.h"

#include <cstdint>
#include <string>
#include <vector>

/// A withdrawal request. It names no WeChat account: the server pays the one bound to `account`.
struct CashRequest
{
    std::int32_t code = 0;
    std::string amount;
    std::string wd_type = "1";
    std::string account;
    std::vector<WithDrawResponseDataRequest> data;

    /// The withdrawal of `cash` yuan from the signed-in account.
    static CashRequest Of(float cash);

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
};

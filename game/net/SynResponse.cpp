#include "net/SynResponse.h"

#include "data/Wallet.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

SynResponse SynResponse::FromJson(const JsonMapper::Json &json)
{
    SynResponse record;
    JsonMapper::Read(json, "package_name", record.package_name);
    JsonMapper::Read(json, "extra", record.extra);
    JsonMapper::Read(json, "money", record.money);
    JsonMapper::Read(json, "money_today", record.money_today);
    JsonMapper::Read(json, "coin_today", record.coin_today);
    JsonMapper::Read(json, "coin", record.coin);
    return record;
}

std::vector<std::string> SynResponse::DropOutOfRange()
{
    std::vector<std::string> dropped;
    if (!Wallet::IsBalance(money))
    {
        dropped.push_back("money " + JsonMapper::Text(money) + " is not a balance");
        money = 0.0;
        money_read = false;
    }
    if (coin < 0)
    {
        dropped.push_back("coin " + std::to_string(coin) + " is negative");
        coin = 0;
        coin_read = false;
    }
    return dropped;
}

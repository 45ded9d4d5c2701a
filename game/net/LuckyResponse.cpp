#include "net/LuckyResponse.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

LuckyResponse LuckyResponse::FromJson(const JsonMapper::Json &json)
{
    LuckyResponse record;
    JsonMapper::Read(json, "is_lucky_dog", record.is_lucky_dog);
    return record;
}

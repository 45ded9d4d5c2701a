#include "net/HttpReply.h"

#include "engine/Log.h"
#include "net/AesCbcUtil.h"

#include <nlohmann/json.hpp>

#include <cmath>

using base::JsonMapper;

std::optional<std::string> HttpReply::Open(std::string_view body, std::string &error)
{
    return AesCbcUtil::Decipher(body, error);
}

bool HttpReply::ReadEnvelope(std::string_view text, std::int32_t &code, std::string &msg, Json &envelope,
                             std::string &error)
{
    envelope = Json::parse(text, nullptr, false);
    if (envelope.is_discarded())
    {
        error = "not JSON";
        return false;
    }
    if (!envelope.is_object())
    {
        error = "not an envelope";
        return false;
    }
    try
    {
        JsonMapper::Read(envelope, "code", code);
        JsonMapper::Read(envelope, "msg", msg);
    }
    catch (const JsonMapper::Error &wrong)
    {
        error = std::string("not an envelope: ") + wrong.what();
        return false;
    }
    return true;
}

const JsonMapper::Json &HttpReply::Data(const Json &envelope)
{
    auto it = envelope.find("data");
    if (it == envelope.end() || it->is_null())
    {
        throw JsonMapper::Error("no \"data\"");
    }
    return *it;
}

bool HttpReply::IsBalance(double money)
{
    return std::isfinite(money) && money >= 0.0 && money <= 100000.0;
}

void HttpReply::LogDropped(const std::string &what)
{
    engine::Log::Warning("http>>>" + what + "; that value is dropped, the rest of the reply is used");
}

/*
 * Turns a reply body into a parsed envelope. Open deciphers an encrypted body; ReadEnvelope then
 * parses the text and fills code and msg. The Envelope keeps the parsed tree, from which Data and
 * DataItems hand out the payload.
 */
#include "net/HttpReply.h"

#include "engine/Log.h"
#include "net/AesCbcUtil.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

std::optional<std::string> HttpReply::Open(std::string_view body, std::string &error)
{
    return AesCbcUtil::Decipher(body, error);
}

HttpReply::Envelope::Envelope() = default;
HttpReply::Envelope::~Envelope() = default;

bool HttpReply::ReadEnvelope(std::string_view text, std::int32_t &code, std::string &msg, Envelope &holder,
                             std::string &error)
{
    // With exceptions switched off, malformed text yields a discarded value, tested below.
    holder.m_json = std::make_unique<Json>(Json::parse(text, nullptr, false));
    const Json &envelope = *holder.m_json;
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

const JsonMapper::Json &HttpReply::Envelope::Data() const
{
    // A null "data" counts as missing, and the throw becomes a refusal in Read.
    auto it = m_json->find("data");
    if (it == m_json->end() || it->is_null())
    {
        throw JsonMapper::Error("no \"data\"");
    }
    return *it;
}

std::vector<const JsonMapper::Json *> HttpReply::Envelope::DataItems() const
{
    std::vector<const Json *> items;
    if (const Json *list = JsonMapper::Array(*m_json, "data"))
    {
        for (const Json &item : *list)
        {
            // These pointers reach into m_json, so they are valid only while this envelope lives.
            items.push_back(&item);
        }
    }
    return items;
}

void HttpReply::LogDropped(const std::string &what)
{
    engine::Log::Warning("http>>>" + what + "; that value is dropped, the rest of the reply is used");
}

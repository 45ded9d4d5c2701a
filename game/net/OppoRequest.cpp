#include "net/OppoRequest.h"

#include "base/Crypto.h"

#include <nlohmann/json.hpp>

using base::Crypto;
using base::JsonMapper;

std::optional<OppoRequest> OppoRequest::Create(const std::string &imeiText, std::string key, std::string pkg,
                                               std::string salt, std::int64_t timestamp)
{
    const auto cipher = Crypto::AesEcbEncrypt(imeiText, key);
    if (!cipher)
    {
        return std::nullopt;
    }
    OppoRequest request;
    // The cipher is raw bytes, which JSON text cannot carry, hence Base64.
    request.imei = Crypto::Base64Encode(*cipher);
    request.pkg = std::move(pkg);
    request.timestamp = timestamp;
    request.salt = std::move(salt);
    // Moved only now, because the encryption above still needed the key.
    request.KEY = std::move(key);
    return request;
}

JsonMapper::Json OppoRequest::ToJson() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    json["appType"] = appType;
    json["dataType"] = dataType;
    json["channerl"] = channerl;
    json["imei"] = imei;
    // The key stays in the body with a null value while unset, instead of being dropped.
    json["android"] = android ? JsonMapper::Json(*android) : JsonMapper::Json(nullptr);
    json["oaid"] = oaid ? JsonMapper::Json(*oaid) : JsonMapper::Json(nullptr);
    json["pkg"] = pkg;
    json["timestamp"] = timestamp;
    json["salt"] = salt;
    return json;
}

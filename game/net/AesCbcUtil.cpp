#include "net/AesCbcUtil.h"

#include "platform/Crypto.h"
#include "platform/Settings.h"

std::string AesCbcUtil::KEY()
{
    return platform::Settings::Current().GetOr("cipher.key");
}

std::string AesCbcUtil::IV()
{
    return platform::Settings::Current().GetOr("cipher.iv");
}

std::optional<std::string> AesCbcUtil::Encrypt(std::string_view content)
{
    return platform::Crypto::EncryptBody(content, KEY(), IV());
}

std::optional<std::string> AesCbcUtil::Decipher(std::string_view content, std::string &error)
{
    const std::string key = KEY();
    const std::string iv = IV();
    if (key.empty() || iv.empty())
    {
        error = "no cipher key and IV in the settings";
        return std::nullopt;
    }
    const auto bytes = platform::Crypto::Base64Decode(content);
    if (!bytes)
    {
        error = "not Base64";
        return std::nullopt;
    }
    auto text = platform::Crypto::AesCbcDecrypt(*bytes, key, iv);
    if (!text)
    {
        error = "not AES under the configured key";
        return std::nullopt;
    }
    return text;
}

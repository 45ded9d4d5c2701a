#include "net/AesCbcUtil.h"

#include "base/Crypto.h"
#include "base/Settings.h"

namespace
{

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            return false;
        }
        if (text.size() - i < length)
        {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace

std::string AesCbcUtil::KEY()
{
    return base::Settings::Current().GetOr("cipher.key");
}

std::string AesCbcUtil::IV()
{
    return base::Settings::Current().GetOr("cipher.iv");
}

std::optional<std::string> AesCbcUtil::Encrypt(std::string_view content)
{
    return base::Crypto::EncryptBody(content, KEY(), IV());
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
    const auto bytes = base::Crypto::Base64Decode(content);
    if (!bytes)
    {
        error = "not Base64";
        return std::nullopt;
    }
    auto text = base::Crypto::AesCbcDecrypt(*bytes, key, iv);
    // Another key yields bytes whose padding still checks out about once in 256 replies; the server only ever
    // sends UTF-8 text, which those bytes practically never are, so they are not taken for a reply.
    if (!text || !IsUtf8(*text))
    {
        error = "not AES under the configured key";
        return std::nullopt;
    }
    return text;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The game server's body cipher: AES-128-CBC with PKCS#7 under the settings' key and IV
/// ("cipher.key", "cipher.iv"), carried as standard Base64.
class AesCbcUtil
{
  public:
    /// The settings' key text (16 characters); "" when unset.
    static std::string KEY();
    /// The settings' IV text (16 decimal digits); it also travels in the "iv" request header.
    static std::string IV();

    /// UTF-8 text → AES-CBC → Base64; nothing when the key or IV is not set.
    static std::optional<std::string> Encrypt(std::string_view content);
    /// Base64 → AES-CBC → text; nothing, with the reason in `error`, when the text is not Base64,
    /// does not decrypt under the key (whole blocks, valid padding) or the key is not set.
    static std::optional<std::string> Decipher(std::string_view content, std::string &error);
};

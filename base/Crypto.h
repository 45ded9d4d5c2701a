#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base
{

/// AES-128 (CBC and ECB, PKCS#7 padding), strict Base64 and MD5, all through OpenSSL's EVP
/// interface. Bytes travel in std::string. Keys and IVs are always passed in by the caller (they
/// are settings); every failure is an empty result, nothing throws.
class Crypto
{
  public:
    static constexpr std::size_t kAesBlock = 16;

    /// Standard Base64 with "=" padding, no line breaks.
    static std::string Base64Encode(std::string_view bytes);
    /// The bytes of a standard Base64 text, or nothing when the text has a character outside the
    /// alphabet (whitespace included), a length that is not a multiple of 4, misplaced or excess
    /// "=" padding, or non-zero bits in the unused part of the last character.
    static std::optional<std::string> Base64Decode(std::string_view text);

    /// AES-128-CBC with PKCS#7; nothing when the key or IV is not 16 bytes.
    static std::optional<std::string> AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
    /// Nothing also when the cipher text is not whole blocks or its padding is wrong.
    static std::optional<std::string> AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);
    /// AES-128-ECB with PKCS#7; nothing when the key is not 16 bytes.
    static std::optional<std::string> AesEcbEncrypt(std::string_view plain, std::string_view key);
    static std::optional<std::string> AesEcbDecrypt(std::string_view cipher, std::string_view key);

    /// The game server's body form: AES-128-CBC of the text, then Base64.
    static std::optional<std::string> EncryptBody(std::string_view text, std::string_view key, std::string_view iv);
    /// The reverse of EncryptBody: Base64, then AES-128-CBC; nothing when either step fails.
    static std::optional<std::string> DecryptBody(std::string_view base64, std::string_view key, std::string_view iv);

    /// MD5 of the bytes as 32 lower-case hexadecimal digits.
    static std::string Md5Hex(std::string_view bytes);
    /// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
    static std::string Sha256Hex(std::string_view bytes);
    /// HMAC-SHA256 of the bytes under `key`, as 64 lower-case hexadecimal digits.
    static std::string HmacSha256Hex(std::string_view key, std::string_view bytes);
    /// True when the texts are equal, in a time that depends only on their lengths.
    static bool SameText(std::string_view a, std::string_view b);
};

} // namespace base

/*
 * Wraps OpenSSL's cipher, digest, HMAC and block Base64 calls in functions that take byte strings
 * and return new ones. The AES functions only choose a cipher and a direction; one shared routine
 * checks the sizes before OpenSSL sees raw pointers and does the work. The body functions chain
 * that routine with Base64, in opposite orders. Ciphers and the decoder report failure as an empty
 * optional, digests as an empty string, so callers must test for both. Nothing is kept between
 * calls except constant tables.
 */
#include "base/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <memory>

namespace base
{

namespace
{

// Lets unique_ptr free the context on every early return of RunCipher.
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const
    {
        EVP_CIPHER_CTX_free(ctx);
    }
};

const unsigned char *Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

// Runs one whole message through a fresh context. ECB has an IV length of 0, so its callers pass
// an empty IV and the IV size test does not apply to them.
std::optional<std::string> RunCipher(const EVP_CIPHER *cipher, bool encrypt, std::string_view input,
                                     std::string_view key, std::string_view iv)
{
    if (key.size() != Crypto::kAesBlock || (EVP_CIPHER_get_iv_length(cipher) > 0 && iv.size() != Crypto::kAesBlock))
    {
        return std::nullopt;
    }
    // Empty cipher text is refused too: padding adds at least one byte, so even an empty plain
    // text encrypts to one block of 16.
    if (!encrypt && (input.empty() || input.size() % Crypto::kAesBlock != 0))
    {
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, Bytes(key), iv.empty() ? nullptr : Bytes(iv),
                                  encrypt ? 1 : 0) != 1)
    {
        return std::nullopt;
    }
    // The default padding of EVP is PKCS#7.
    std::string out(input.size() + Crypto::kAesBlock, '\0');
    // The extra block is room for the padding of 1 to 16 bytes: 5 bytes grow to 16, and 16 grow to
    // 32.
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int last = 0;
    // EVP takes lengths as int, so the size test must come first in this chain. The final call
    // writes the padded last block, or on decryption checks the padding and fails when it is
    // malformed.
    if (input.size() > static_cast<std::size_t>(INT32_MAX) ||
        EVP_CipherUpdate(ctx.get(), dst, &written, Bytes(input), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1)
    {
        return std::nullopt;
    }
    // Decrypting 32 bytes that hold 20 bytes of text gives 16 from the update and 4 from the final
    // call.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'A' gives 0, '/' gives 63, and characters outside it, '=' included,
// give -1.
constexpr std::array<signed char, 256> kSextets = []
{
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
    return table;
}();

// The cast keeps bytes above 0x7f from becoming negative indexes where char is signed.
int Sextet(char c)
{
    return kSextets[static_cast<unsigned char>(c)];
}

} // namespace

std::string Crypto::Base64Encode(std::string_view bytes)
{
    // Each started group of 3 bytes takes 4 characters, so 4 bytes need 8. The NUL that
    // EVP_EncodeBlock appends lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), Bytes(bytes), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Crypto::Base64Decode(std::string_view text)
{
    // EVP_DecodeBlock skips whitespace and is loose about padding, so the form is checked here first.
    if (text.size() % 4 != 0)
    {
        return std::nullopt;
    }
    // Counts two "=" at most; a third stays in the body and is refused there as outside the
    // alphabet.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
    {
        ++padding;
    }
    const std::string_view body = text.substr(0, text.size() - padding);
    for (char c : body)
    {
        if (Sextet(c) < 0)
        {
            return std::nullopt;
        }
    }
    // Padding implies at least 4 characters, so the body is not empty here. "QQ==" passes, as Q is
    // 16 and its low four bits are 0; "QR==" fails, as R is 17.
    if (padding > 0)
    {
        // The bits of the last character that fall outside the decoded bytes must be zero.
        const int unusedMask = padding == 1 ? 0x03 : 0x0f;
        if ((Sextet(body.back()) & unusedMask) != 0)
        {
            return std::nullopt;
        }
    }
    if (text.empty())
    {
        return std::string();
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()), Bytes(text), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size())
    {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts padding as zero bytes: "QQ==" yields 3, and cutting 2 leaves the
    // single real byte.
    out.resize(out.size() - padding);
    return out;
}

std::optional<std::string> Crypto::AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv)
{
    return RunCipher(EVP_aes_128_cbc(), true, plain, key, iv);
}

std::optional<std::string> Crypto::AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv)
{
    return RunCipher(EVP_aes_128_cbc(), false, cipher, key, iv);
}

std::optional<std::string> Crypto::AesEcbEncrypt(std::string_view plain, std::string_view key)
{
    return RunCipher(EVP_aes_128_ecb(), true, plain, key, {});
}

std::optional<std::string> Crypto::AesEcbDecrypt(std::string_view cipher, std::string_view key)
{
    return RunCipher(EVP_aes_128_ecb(), false, cipher, key, {});
}

std::optional<std::string> Crypto::EncryptBody(std::string_view text, std::string_view key, std::string_view iv)
{
    auto sealed = AesCbcEncrypt(text, key, iv);
    if (!sealed)
    {
        return std::nullopt;
    }
    return Base64Encode(*sealed);
}

// An empty text passes Base64 but then fails in the cipher, so an empty body is a failure and not
// an empty message.
std::optional<std::string> Crypto::DecryptBody(std::string_view base64, std::string_view key, std::string_view iv)
{
    const auto sealed = Base64Decode(base64);
    if (!sealed)
    {
        return std::nullopt;
    }
    return AesCbcDecrypt(*sealed, key, iv);
}

namespace
{

std::string Hex(const unsigned char *bytes, std::size_t size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i)
    {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0f]);
    }
    return out;
}

// The buffer fits the largest digest; `size` says how much was filled, 16 bytes for MD5 and 32 for
// SHA-256.
std::string DigestHex(std::string_view bytes, const EVP_MD *md)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, md, nullptr) != 1)
    {
        return {};
    }
    return Hex(digest.data(), size);
}

} // namespace

std::string Crypto::Md5Hex(std::string_view bytes)
{
    return DigestHex(bytes, EVP_md5());
}

std::string Crypto::Sha256Hex(std::string_view bytes)
{
    return DigestHex(bytes, EVP_sha256());
}

std::string Crypto::HmacSha256Hex(std::string_view key, std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), mac.data(), &size) == nullptr)
    {
        return {};
    }
    return Hex(mac.data(), size);
}

bool Crypto::SameText(std::string_view a, std::string_view b)
{
    // Always walks the longer text, so the time says nothing about where the texts differ.
    const std::size_t n = std::max(a.size(), b.size());
    // The length difference must count by itself: the shorter text is extended with zeros below,
    // so "a" and "a" plus a NUL would otherwise match.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

} // namespace base
